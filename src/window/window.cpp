// The window's children at their design places and its properties.
#include "window/window.h"

#include "base/text.h"
#include "shared/error_report.h"
#include "shared/procedure.h"
#include "window/design.h"

namespace qel {

using window_design::place;

const DatenZeile& fenster_zeile(const Module& module, int teil, int zeile) { return module.FensterDaten[teil][zeile]; }

// Creates all children hidden or visible at their design places, then connects the keys. The
// accessors used for the handlers dereference pointers set by m_keys.add_to, so the handlers come
// last. They capture this, so the window must stay at its address while the keys can fire.
Window::Window(Module& module, std::string name, int index)
    : MemberControlOf<PictureBox>(module, "Window", std::move(name), index), m_module(module) {
    // The design height is that of the title strip keys; the rows start below it at 510.
    set_placement(0, 0, 10830, 435);
    m_rows.add_to(*this);
    m_über_text = &place(add<Label>("ÜberText"), 525, 30, 7035, 405, true);
    m_über_text->set("Alignment", 2);
    apply_font(*m_über_text, Font{});
    m_keys.add_to(*this);
    m_wert2_pic = &place(add<PictureBox>("Wert2Pic"), 9450, 0, 1380, 435, false);
    m_wert2_pic->set("FrameWidth", 2);
    m_wert2_sym = &place(m_wert2_pic->add<Image>("Wert2Sym"), 120, 105, 330, 285, true);
    m_prod_verlauf = &place(add<qel::ProdVerlauf>(module), 210, 480, 570, 495, false);
    m_language = &add<LanguageSelect>(module.services.texts);

    TasteKleinGross().Click = [this] { TasteKleinGross_Click(); };
    TastePlus().Click = [this] { TastePlus_Click(); };
    TasteMinus().Click = [this] { TasteMinus_Click(); };
    NummerTaste().Click = [this] { NummerTaste_Click(); };
    ProzentTaste().Click = [this] { ProzentTaste_Click(); };
}

// DatenTeil 2 gives 2 * 10 + 100, so the key ends in ".120".
std::string Window::title_key() const {
    return "QEL_MainPicture.Effi." + std::to_string(to_int16(static_cast<double>(m_daten_teil()) * 10 + 100));
}

// ---- Properties ----

void Window::let_neue_schicht(Procedure& p, const Value& v) {
    p.step([&] { m_neue_schicht.keep(to_text(v)); });
    // Passes on the stored text rather than v, so the chart gets the converted value.
    p.step([&] { m_prod_verlauf->let("NeueSchicht", m_neue_schicht()); });
}

// Bottom edge of the last used row plus three pixels. At design places with 10 rows and 15 twips
// per pixel that is 4155 + 405 + 45 = 4605. With AnzahlZeilen 0 there is no such row: the step
// fails and the result stays 0.
Value Window::get_max_hoehe(Procedure& p) {
    int16_t result = 0;
    p.step([&] {
        const Label& last = BeschText(m_anzahl_zeilen());
        result = to_int16(last.top() + last.height() + 3 * m_module.screen.TwipsProPixelY);
    });
    return result;
}

Value Window::get_zeilen_hoehe(Procedure& p) {
    int16_t result = 0;
    p.step([&] { result = to_int16(BeschText(1).height()); });
    return result;
}

void Window::let_taste_enabled(Procedure& p, const Value& v) {
    const bool enabled = to_flag(v);
    if (enabled == m_taste_enabled()) return;
    // PfeileAnzeigen takes no arguments, so the new state has to be stored before it is called.
    m_taste_enabled.keep(enabled);
    p.step([&] { PfeileAnzeigen(); });
}

// Shared by PlusEnabled and MinusEnabled; m is the stored flag belonging to key. An unchanged
// value returns early and spares the redraw.
void Window::enable_key(Procedure& p, Key& key, MemberField<bool>& m, const Value& v) {
    const bool enabled = to_flag(v);
    if (enabled == m()) return;
    m.keep(enabled);
    p.step([&] { key.set("Operable", enabled); });
    p.step([&] { key.set("Redraw", true); });
}

void Window::let_plus_enabled(Procedure& p, const Value& v) { enable_key(p, TastePlus(), m_plus_enabled, v); }
void Window::let_minus_enabled(Procedure& p, const Value& v) { enable_key(p, TasteMinus(), m_minus_enabled, v); }

void Window::let_anzeige_status(Procedure& p, const Value& v) {
    const int16_t status = to_int16(v);
    // Compared before keep overwrites the old status. Before the window is built the status is
    // only stored.
    const bool relayout = m_built && status != m_anzeige_status();
    m_anzeige_status.keep(status);
    if (relayout) p.step([&] { HinterGrundErzeugen(); });
}

// The value is ignored: setting the property is itself the signal to show the data again.
void Window::let_neue_daten(Procedure& p, const Value&) {
    if (m_built) p.step([&] { WerteAnzeigen(); });
}

void Window::let_anzahl_zeilen(Procedure& p, const Value& v) {
    const int16_t rows = to_int16(v);
    if (rows == m_anzahl_zeilen()) return;
    m_anzahl_zeilen.keep(rows);
    if (m_built) p.step([&] { HinterGrundErzeugen(); });
}

void Window::let_init(Procedure& p, const Value& v) {
    const bool init = to_flag(v);
    m_init.keep(init);
    // Building scales the design places; a second build would scale them again.
    if (!init || m_built) return;
    // Set before build runs, so setting Init again cannot start a second build, even if a step of
    // the first one failed.
    m_built = true;
    build(p);
}

Value Window::get_init(Procedure&) {
    const bool init = m_init();
    // let_modus_geändert skips a mode equal to the last one applied; -1 matches neither 0 nor 1,
    // so the next call goes through.
    if (init) m_angewandter_modus = -1;
    return init;
}

void Window::let_über_font(Procedure& p, const Value& v) {
    const Font font = font_from_value(v);
    m_über_font.keep(font);
    p.step([&] { apply_font(*m_über_text, font); });
    p.step([&] { m_über_text->change("Caption", m_language->LanguageText(title_key())); });
}

void Window::let_text_font(Procedure& p, const Value& v) {
    const Font font = font_from_value(v);
    m_text_font.keep(font);
    // Covers all ten rows, not just the AnzahlZeilen in use. Font and text are separate steps, so
    // a failed text lookup does not cost the row its font.
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            for (Label* l : {&BeschText(r), &Wert1(r), &Wert2(r)}) apply_font(*l, font);
        });
        p.step([&] {
            BeschText(r).change("Caption", m_language->LanguageText(fenster_zeile(m_module, m_daten_teil(), r).Text));
        });
    }
}

// The value only triggers; the mode comes from the module. If 0 was applied last and ProzentModus
// is now 1, the percent key is latched and column 1 rewritten, while a second call with the same
// mode does nothing. Without MitProzent the mode is not recorded as applied either.
void Window::let_modus_geändert(Procedure& p, const Value& v) {
    const int16_t modus = m_module.ProzentModus;
    if (!(to_flag(v) && m_mit_prozent() && modus != m_angewandter_modus)) return;
    m_angewandter_modus = modus;
    m_keys.latch_mode(p, modus);
    p.step([&] { WerteAnzeigen(); });
}

void Window::let_none_anzeigen(Procedure& p, const Value&) { m_rows.blank(p); }

Value Window::get_web_height(Procedure& p) {
    int16_t result = 0;
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebHeight")); });
    return result;
}

Value Window::get_web_width(Procedure& p) {
    int16_t result = 0;
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebWidth")); });
    return result;
}

void Window::let_hilfe_angefordert(Procedure& p, const Value& v) {
    int16_t position = m_hilfe_position();
    // Top comes before Left here, and both are int16_t, so a swap would compile unnoticed. The
    // sections count in the local copy, which is stored once at the end.
    help_sections(p, static_cast<int16_t>(index()), to_int16(top()), to_int16(left()), position, to_text(v));
    m_hilfe_position.keep(position);
}

void Window::let_terminate(Procedure& p, const Value&) {
    // In a step of its own, so the window's own Terminate still runs if the chart fails to end.
    p.step([&] { m_prod_verlauf->let("Terminate", true); });
    Terminate();
}

void Window::Terminate() {
    ignore_failures([&] { FehlerAnzeigeSchliessen(m_module); });
}

}  // namespace qel
