// The window's children at their design places, its properties and their table.
#include "window/window.h"

#include "base/text.h"
#include "shared/error_report.h"
#include "shared/procedure.h"

namespace qel {

namespace {

// Creates the window's children, wires the keys to their handlers and registers the table through
// which properties are reached by name. A Let converts the incoming Value, keeps it in its Member
// and then refreshes what depends on it; the typed accessors read the same Member through pointers
// set at the end of construction. Layout changes and NeueDaten have no visible effect until
// let_init has set m_built, so the container can configure first and build afterwards. Work inside
// a step that fails is reported and the following steps still run.
constexpr int kRowPitch = 405;

// Returns the control with its concrete type, so the constructor can place a child and store its
// address in one expression.
template <class T>
T& place(T& c, double left, double top, double width, double height, bool visible) {
    c.set_placement(left, top, width, height);
    c.set("Visible", visible);
    return c;
}

}  // namespace

// Returns a reference into the module's table, not a copy. WerteAnzeigen keeps its address for a
// while, so the row must stay in place meanwhile.
const DatenZeile& fenster_zeile(const Module& module, int teil, int zeile) { return module.FensterDaten[teil][zeile]; }

// The order matters: the click handlers need the key pointers, and the Member pointers stay null
// until declare_window_members has run. No property accessor may be used before that last call.
Window::Window(Module& module, std::string name, int index)
    : MemberControlOf<PictureBox>(module, "Window", std::move(name), index), m_module(module) {
    set_placement(0, 0, 10830, 435);
    const Font design;
    for (int r = 1; r <= kRows; ++r) {
        // The pitch equals the label height, so rows touch without a gap: row 1 starts at 510, row
        // 2 at 915 and row 10 at 4155.
        const double top = 510 + kRowPitch * (r - 1);
        m_besch[r] = &place(add<Label>("BeschText", r), 30, top, 7530, 405, false);
        m_wert1[r] = &place(add<Label>("Wert1", r), 7665, top, 1710, 405, false);
        m_wert1[r]->set("Alignment", 2);
        // The bar starts with no width; WerteAnzeigen later sets it in proportion to the value.
        m_wert1_shape[r] = &place(add<Shape>("Wert1Shape", r), 0, 0, 0, 120, false);
        m_wert2[r] = &place(add<Label>("Wert2", r), 9480, top, 1305, 405, false);
        m_wert2[r]->set("Alignment", 2);
        // The default font used here is also the initial value of ÜberFont and TextFont, so labels
        // and properties agree from the start.
        for (Label* l : {m_besch[r], m_wert1[r], m_wert2[r]}) apply_font(*l, design);
    }
    m_über_text = &place(add<Label>("ÜberText"), 525, 30, 7035, 405, true);
    m_über_text->set("Alignment", 2);
    apply_font(*m_über_text, design);
    // The percent key lies beneath the number key, which a window without
    // percentages widens over both places.
    m_prozent_taste = &place(add<Key>("ProzentTaste"), 8520, 0, 885, 435, false);
    m_nummer_taste = &place(add<Key>("NummerTaste"), 7635, 0, 870, 435, false);
    m_taste_klein_gross = &place(add<Key>("TasteKleinGross"), 0, 0, 480, 435, true);
    m_taste_plus = &place(add<Key>("TastePlus"), 495, 0, 480, 435, true);
    m_taste_minus = &place(add<Key>("TasteMinus"), 990, 0, 480, 435, true);
    m_wert2_pic = &place(add<PictureBox>("Wert2Pic"), 9450, 0, 1380, 435, false);
    m_wert2_pic->set("FrameWidth", 2);
    m_wert2_sym = &place(m_wert2_pic->add<Image>("Wert2Sym"), 120, 105, 330, 285, true);
    m_prod_verlauf = &place(add<qel::ProdVerlauf>(module), 210, 480, 570, 495, false);
    m_language = &add<LanguageSelect>(module.services.texts);

    // The handlers hold a bare pointer to this window, so it must stay at its address for as long
    // as the keys can fire.
    m_taste_klein_gross->Click = [this] { TasteKleinGross_Click(); };
    m_taste_plus->Click = [this] { TastePlus_Click(); };
    m_taste_minus->Click = [this] { TasteMinus_Click(); };
    m_nummer_taste->Click = [this] { NummerTaste_Click(); };
    m_prozent_taste->Click = [this] { ProzentTaste_Click(); };
    declare_window_members();
}

// DatenTeil 3 gives the key ending in 130, and the initial 0 gives 100. The sum is formed as a
// double before the narrowing.
std::string Window::title_key() const {
    return "QEL_MainPicture.Effi." + std::to_string(to_int16(static_cast<double>(daten_teil()) * 10 + 100));
}

// ---- Properties ----

void Window::let_neue_schicht(Procedure& p, Member& m, const Value& v) {
    p.step([&] { keep(m, to_text(v)); });
    // The chart receives the kept text, not the raw argument. If the conversion above failed, this
    // step still runs and passes on the previous text.
    p.step([&] { m_prod_verlauf->let("NeueSchicht", m.value); });
}

// The height is the lower edge of the last used row plus three pixels. With five rows at their
// design places and 15 twips per pixel, that is 2130 + 405 + 45 = 2580. A row count of 0 or 11
// makes the row lookup fail, and the result stays 0.
Value Window::get_max_hoehe(Procedure& p, const Member&) {
    int16_t result = 0;
    p.step([&] {
        const Label& last = BeschText(anzahl_zeilen());
        result = to_int16(last.top() + last.height() + 3 * m_module.screen.TwipsProPixelY);
    });
    return result;
}

Value Window::get_zeilen_hoehe(Procedure& p, const Member&) {
    int16_t result = 0;
    // Row 1 stands for all rows, so they must be given equal heights.
    p.step([&] { result = to_int16(BeschText(1).height()); });
    return result;
}

void Window::let_taste_enabled(Procedure& p, Member& m, const Value& v) {
    // The conversion happens outside any step and before keep, so a value that cannot be converted
    // leaves the member as it was.
    const bool enabled = to_flag(v);
    if (enabled == taste_enabled()) return;
    keep(m, enabled);
    p.step([&] { PfeileAnzeigen(); });
}

// Shared by the plus and minus keys. The member is compared before it is overwritten, and an
// unchanged flag causes no redraw. Operable is set before Redraw so that the key is drawn in its
// new state.
void Window::enable_key(Procedure& p, Key& key, Member& m, const Value& v) {
    const bool enabled = to_flag(v);
    if (enabled == to_flag(m.value)) return;
    keep(m, enabled);
    p.step([&] { key.set("Operable", enabled); });
    p.step([&] { key.set("Redraw", true); });
}

void Window::let_plus_enabled(Procedure& p, Member& m, const Value& v) { enable_key(p, *m_taste_plus, m, v); }
void Window::let_minus_enabled(Procedure& p, Member& m, const Value& v) { enable_key(p, *m_taste_minus, m, v); }

void Window::let_anzeige_status(Procedure& p, Member& m, const Value& v) {
    const int16_t status = to_int16(v);
    // This must be decided before keep, because afterwards the old and new status would be equal.
    // Before the build the status is only stored.
    const bool relayout = m_built && status != anzeige_status();
    keep(m, status);
    if (relayout) p.step([&] { HinterGrundErzeugen(); });
}

// These three only store. DatenTeil, the column states and the reference values can therefore be
// set one after another, and one NeueDaten then shows them together.
void Window::let_int16(Procedure&, Member& m, const Value& v) { keep(m, to_int16(v)); }
void Window::let_int32(Procedure&, Member& m, const Value& v) { keep(m, to_int32(v)); }
void Window::let_flag(Procedure&, Member& m, const Value& v) { keep(m, to_flag(v)); }

// The value is ignored: setting NeueDaten to false refreshes the table just as true does.
void Window::let_neue_daten(Procedure& p, Member&, const Value&) {
    if (m_built) p.step([&] { WerteAnzeigen(); });
}

void Window::let_anzahl_zeilen(Procedure& p, Member& m, const Value& v) {
    const int16_t rows = to_int16(v);
    if (rows == anzahl_zeilen()) return;
    keep(m, rows);
    if (m_built) p.step([&] { HinterGrundErzeugen(); });
}

void Window::let_init(Procedure& p, Member& m, const Value& v) {
    const bool init = to_flag(v);
    keep(m, init);
    // Building scales the design places; a second build would scale them again.
    if (!init || m_built) return;
    // Set before build runs, so that a build which fails part way is not repeated over places it
    // has already scaled.
    m_built = true;
    build(p);
}

Value Window::get_init(Procedure&, const Member& m) {
    const bool init = to_flag(m.value);
    // The applied mode starts at 0, so with a ProzentModus of 0 let_modus_geändert would take the
    // mode as already applied and return. The value -1 makes the comparison differ for modes 0 and
    // 1 alike.
    if (init) m_angewandter_modus = -1;
    return init;
}

void Window::let_über_font(Procedure& p, Member& m, const Value& v) {
    const Font font = font_from_value(v);
    keep(m, font_value(font));
    p.step([&] { apply_font(*m_über_text, font); });
    // The title is looked up for the DatenTeil kept at this moment, so that property should be set
    // first.
    p.step([&] { m_über_text->change("Caption", m_language->LanguageText(title_key())); });
}

void Window::let_text_font(Procedure& p, Member& m, const Value& v) {
    const Font font = font_from_value(v);
    keep(m, font_value(font));
    // All ten rows get the font, not just the first AnzahlZeilen, so rows that come into use later
    // already have it. The captions need a DatenTeil from 1 to 5; with the initial 0 the fonts are
    // still applied, but each caption step fails and leaves its text alone.
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            for (Label* l : {&BeschText(r), &Wert1(r), &Wert2(r)}) apply_font(*l, font);
        });
        p.step([&] {
            BeschText(r).change("Caption", m_language->LanguageText(fenster_zeile(m_module, daten_teil(), r).Text));
        });
    }
}

void Window::let_modus_geändert(Procedure& p, Member&, const Value& v) {
    const int16_t modus = m_module.ProzentModus;
    // Work is done only for a true value, in a window with percentages, and when the mode differs
    // from the one last applied. Repeated notifications therefore cost nothing.
    if (!(to_flag(v) && mit_prozent() && modus != m_angewandter_modus)) return;
    m_angewandter_modus = modus;
    // The key of the mode in force is latched and not selectable; the other offers itself.
    auto latch = [&](Key& key, bool pressed) {
        p.step([&] {
            if (to_flag(key.get("Pressed")) == pressed) return;
            key.set("Pressed", pressed);
            key.set("Selectable", !pressed);
            key.set("Redraw", true);
        });
    };
    latch(*m_nummer_taste, modus == 0);
    latch(*m_prozent_taste, modus != 0);
    p.step([&] { WerteAnzeigen(); });
}

void Window::let_none_anzeigen(Procedure& p, Member&, const Value&) {
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            BeschText(r).change("Caption", "");
            Wert1(r).change("Caption", "");
            Wert2(r).change("Caption", "");
            Wert1Shape(r).change("Visible", false);
        });
        // The records must be cleared along with the labels. Otherwise fill_column would find the
        // same value and pattern as before, skip the write and leave the label blank.
        m_shown1[r] = {};
        m_shown2[r] = {};
    }
}

Value Window::get_web_height(Procedure& p, const Member&) {
    int16_t result = 0;
    // The chart holds the size; if it cannot be read or converted, the caller gets 0.
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebHeight")); });
    return result;
}

Value Window::get_web_width(Procedure& p, const Member&) {
    int16_t result = 0;
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebWidth")); });
    return result;
}

void Window::let_hilfe_angefordert(Procedure& p, Member&, const Value& v) {
    // The sections are counted in a local that starts from the kept number, and the result is kept
    // afterwards for the container to read. Index, top and left are converted before the call, so
    // a failure there comes before the file is opened.
    int16_t position = Get_HilfePosition();
    help_sections(p, static_cast<int16_t>(index()), to_int16(top()), to_int16(left()), position, to_text(v));
    keep(*m_hilfe_position, position);
}

void Window::let_terminate(Procedure& p, Member&, const Value&) {
    // The chart is always told true, whatever value arrived, and its step comes before the
    // window's own termination. A failure in the chart does not prevent the latter.
    p.step([&] { m_prod_verlauf->let("Terminate", true); });
    Terminate();
}

void Window::Terminate() {
    // Failures are swallowed because this also runs while the window is being destroyed, when
    // nothing could handle them.
    ignore_failures([&] { FehlerAnzeigeSchliessen(m_module); });
}

// ---- The table ----

void Window::declare_window_members() {
    // In the order of the window's interface. Three report names are the odd ones the
    // window has always used ("NeueSchicht Let", "Let HilfeAngefordert", "Terminate Let Win").
    using W = Window;
    // Each row gives the name, the report names for Let and Get, their functions and a flag. The
    // rows ending in false are those without an entry in the list of kept values below: they act
    // or calculate and hold nothing themselves.
    static constexpr Row<W> kMembers[] = {
        {"NeueSchicht", "NeueSchicht Let", "", &W::let_neue_schicht},
        {"MaxHoehe", "", "W Get MaxHoehe", nullptr, &W::get_max_hoehe, false},
        {"ZeilenHöhe", "", "W Get ZeilenHöhe", nullptr, &W::get_zeilen_hoehe, false},
        {"TasteEnabled", "W Let TasteEnabled", "W Get TasteEnabled", &W::let_taste_enabled},
        {"PlusEnabled", "W Let PlusEnabled", "W Get PlusEnabled", &W::let_plus_enabled},
        {"MinusEnabled", "W Let MinusEnabled", "W Get MinusEnabled", &W::let_minus_enabled},
        {"AnzeigeStatus", "W Let AnzeigeStatus", "W Get AnzeigeStatus", &W::let_anzeige_status},
        {"MaxZeilen", "W Let MaxZeilen", "W Get MaxZeilen", &W::let_int16},
        {"DatenTeil", "W Let DatenTeil", "W Get DatenTeil", &W::let_int16},
        {"NeueDaten", "W Let NeueDaten", "", &W::let_neue_daten, nullptr, false},
        {"MitProzent", "W Let MitProzent", "W Get MitProzent", &W::let_flag},
        {"MaxWertNummer", "W Let MaxWertNummer", "W Get MaxWertNummer", &W::let_int32},
        {"MaxWertZeit", "W Let MaxWertZeit", "W Get MaxWertZeit", &W::let_int32},
        {"SpaltenStatus1", "W Let SpaltenStatus1", "W Get SpaltenStatus1", &W::let_int16},
        {"SpaltenStatus2", "W Let SpaltenStatus2", "W Get SpaltenStatus2", &W::let_int16},
        {"AnzahlZeilen", "W Let AnzahlZeilen", "W Get AnzahlZeilen", &W::let_anzahl_zeilen},
        {"Init", "W Let Init", "W Get Init", &W::let_init, &W::get_init},
        {"ÜberFont", "W Let ÜberFont", "", &W::let_über_font},
        {"TextFont", "W Let TextFont", "", &W::let_text_font},
        {"ModusGeändert", "W Let ModusGeändert", "", &W::let_modus_geändert, nullptr, false},
        {"NoneAnzeigen", "W Let NoneAnzeigen", "", &W::let_none_anzeigen, nullptr, false},
        {"WebHeight", "", "W Get WebHeight", nullptr, &W::get_web_height, false},
        {"WebWidth", "", "W Get WebWidth", nullptr, &W::get_web_width, false},
        {"HilfePosition", "W Let HilfePosition", "W Get HilfePosition", &W::let_int16},
        {"HilfeAngefordert", "Let HilfeAngefordert", "", &W::let_hilfe_angefordert, nullptr, false},
        {"Terminate", "Terminate Let Win", "", &W::let_terminate, nullptr, false},
    };
    // Registration has to come first, since member_named below looks the members up in this table.
    declare_members(kMembers);
    // The design values: zero, false or empty, assigned and not counted.
    struct Kept {
        // A pointer to the field lets one loop set every Member pointer. A new kept property needs
        // an entry here as well as in the table above, or its field stays null and its typed
        // accessors dereference null.
        Member* Window::*field;
        const char* name;
        Value initial;
    };
    const Kept kept[] = {
        {&W::m_neue_schicht, "NeueSchicht", ""},
        {&W::m_taste_enabled, "TasteEnabled", false},
        {&W::m_plus_enabled, "PlusEnabled", false},
        {&W::m_minus_enabled, "MinusEnabled", false},
        {&W::m_anzeige_status, "AnzeigeStatus", 0},
        {&W::m_max_zeilen, "MaxZeilen", 0},
        {&W::m_daten_teil, "DatenTeil", 0},
        {&W::m_mit_prozent, "MitProzent", false},
        {&W::m_max_wert_nummer, "MaxWertNummer", 0},
        {&W::m_max_wert_zeit, "MaxWertZeit", 0},
        {&W::m_spalten_status1, "SpaltenStatus1", 0},
        {&W::m_spalten_status2, "SpaltenStatus2", 0},
        {&W::m_anzahl_zeilen, "AnzahlZeilen", 0},
        {&W::m_init, "Init", false},
        {&W::m_über_font, "ÜberFont", font_value(Font{})},
        {&W::m_text_font, "TextFont", font_value(Font{})},
        {&W::m_hilfe_position, "HilfePosition", 0},
    };
    for (const Kept& k : kept) {
        Member& m = member_named(k.name);
        m.value = k.initial;
        // The field stores the address of the table's own Member, so the table must not move its
        // entries after this.
        this->*k.field = &m;
    }
}

}  // namespace qel
