// The window's children at their design places, its properties and their table.
#include "window/window.h"

#include "base/text.h"
#include "shared/error_report.h"
#include "shared/procedure.h"

namespace qel {

namespace {

constexpr int kRowPitch = 405;

template <class T>
T& place(T& c, double left, double top, double width, double height, bool visible) {
    c.set_placement(left, top, width, height);
    c.set("Visible", visible);
    return c;
}

}  // namespace

const DatenZeile& fenster_zeile(const Module& module, int teil, int zeile) { return module.FensterDaten[teil][zeile]; }

Window::Window(Module& module, std::string name, int index)
    : MemberControlOf<PictureBox>(module, "Window", std::move(name), index), m_module(module) {
    set_placement(0, 0, 10830, 435);
    const Font design;
    for (int r = 1; r <= kRows; ++r) {
        const double top = 510 + kRowPitch * (r - 1);
        const size_t i = static_cast<size_t>(r);
        m_besch[i] = &place(add<Label>("BeschText", r), 30, top, 7530, 405, false);
        m_wert1[i] = &place(add<Label>("Wert1", r), 7665, top, 1710, 405, false);
        m_wert1[i]->set("Alignment", 2);
        m_wert1_shape[i] = &place(add<Shape>("Wert1Shape", r), 0, 0, 0, 120, false);
        m_wert2[i] = &place(add<Label>("Wert2", r), 9480, top, 1305, 405, false);
        m_wert2[i]->set("Alignment", 2);
        for (Label* l : {m_besch[i], m_wert1[i], m_wert2[i]}) apply_font(*l, design);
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

    m_taste_klein_gross->Click = [this] { TasteKleinGross_Click(); };
    m_taste_plus->Click = [this] { TastePlus_Click(); };
    m_taste_minus->Click = [this] { TasteMinus_Click(); };
    m_nummer_taste->Click = [this] { NummerTaste_Click(); };
    m_prozent_taste->Click = [this] { ProzentTaste_Click(); };
    declare_window_members();
}

namespace {
template <class T>
T& row_child(const std::array<T*, Window::kRows + 1>& children, int r) {
    if (r < 1 || r > Window::kRows) raise(err::Subscript);
    return *children[static_cast<size_t>(r)];
}
}  // namespace

Label& Window::BeschText(int r) const { return row_child(m_besch, r); }
Label& Window::Wert1(int r) const { return row_child(m_wert1, r); }
Shape& Window::Wert1Shape(int r) const { return row_child(m_wert1_shape, r); }
Label& Window::Wert2(int r) const { return row_child(m_wert2, r); }

std::string Window::title_key() const {
    return "QEL_MainPicture.Effi." + std::to_string(to_int16(static_cast<double>(m_daten_teil) * 10 + 100));
}

// ---- Properties ----

void Window::Let_NeueSchicht(std::string& address) {
    Procedure p(m_module, "NeueSchicht Let");
    p.step([&] { m_neue_schicht = address; });
    p.step([&] { m_prod_verlauf->let("NeueSchicht", m_neue_schicht); });
}

int16_t Window::Get_MaxHoehe() {
    Procedure p(m_module, "W Get MaxHoehe");
    int16_t result = 0;
    p.step([&] {
        const Label& last = BeschText(m_anzahl_zeilen);
        result = to_int16(last.top() + last.height() + 3 * m_module.screen.TwipsProPixelY);
    });
    return result;
}

int16_t Window::Get_ZeilenHöhe() {
    Procedure p(m_module, "W Get ZeilenHöhe");
    int16_t result = 0;
    p.step([&] { result = to_int16(BeschText(1).height()); });
    return result;
}

void Window::Let_TasteEnabled(bool v) {
    Procedure p(m_module, "W Let TasteEnabled");
    if (v == m_taste_enabled) return;
    m_taste_enabled = v;
    p.step([&] { PfeileAnzeigen(); });
}
bool Window::Get_TasteEnabled() { return m_taste_enabled; }

void Window::enable_key(std::string_view report, Key& key, bool& stored, bool v) {
    Procedure p(m_module, report);
    if (v == stored) return;
    stored = v;
    p.step([&] { key.set("Operable", v); });
    p.step([&] { key.set("Redraw", true); });
}

void Window::Let_PlusEnabled(bool v) { enable_key("W Let PlusEnabled", *m_taste_plus, m_plus_enabled, v); }
bool Window::Get_PlusEnabled() { return m_plus_enabled; }
void Window::Let_MinusEnabled(bool v) { enable_key("W Let MinusEnabled", *m_taste_minus, m_minus_enabled, v); }
bool Window::Get_MinusEnabled() { return m_minus_enabled; }

void Window::Let_AnzeigeStatus(int16_t v) {
    Procedure p(m_module, "W Let AnzeigeStatus");
    const bool relayout = m_built && v != m_anzeige_status;
    m_anzeige_status = v;
    if (relayout) p.step([&] { HinterGrundErzeugen(); });
}
int16_t Window::Get_AnzeigeStatus() { return m_anzeige_status; }

void Window::Let_MaxZeilen(int16_t v) { m_max_zeilen = v; }
int16_t Window::Get_MaxZeilen() { return m_max_zeilen; }
void Window::Let_DatenTeil(int16_t v) { m_daten_teil = v; }
int16_t Window::Get_DatenTeil() { return m_daten_teil; }

void Window::Let_NeueDaten(bool) {
    Procedure p(m_module, "W Let NeueDaten");
    if (m_built) p.step([&] { WerteAnzeigen(); });
}

void Window::Let_MitProzent(bool v) { m_mit_prozent = v; }
bool Window::Get_MitProzent() { return m_mit_prozent; }
void Window::Let_MaxWertNummer(int32_t v) { m_max_wert_nummer = v; }
int32_t Window::Get_MaxWertNummer() { return m_max_wert_nummer; }
void Window::Let_MaxWertZeit(int32_t v) { m_max_wert_zeit = v; }
int32_t Window::Get_MaxWertZeit() { return m_max_wert_zeit; }
void Window::Let_SpaltenStatus1(int16_t v) { m_spalten_status1 = v; }
int16_t Window::Get_SpaltenStatus1() { return m_spalten_status1; }
void Window::Let_SpaltenStatus2(int16_t v) { m_spalten_status2 = v; }
int16_t Window::Get_SpaltenStatus2() { return m_spalten_status2; }

void Window::Let_AnzahlZeilen(int16_t v) {
    Procedure p(m_module, "W Let AnzahlZeilen");
    if (v == m_anzahl_zeilen) return;
    m_anzahl_zeilen = v;
    if (m_built) p.step([&] { HinterGrundErzeugen(); });
}
int16_t Window::Get_AnzahlZeilen() { return m_anzahl_zeilen; }

void Window::Let_Init(bool v) {
    m_init = v;
    // Building scales the design places; a second build would scale them again.
    if (!v || m_built) return;
    m_built = true;
    build();
}

bool Window::Get_Init() {
    if (m_init) m_angewandter_modus = -1;
    return m_init;
}

void Window::Let_ÜberFont(const Font& font) {
    Procedure p(m_module, "W Let ÜberFont");
    m_über_font = font;
    p.step([&] { apply_font(*m_über_text, font); });
    p.step([&] { m_über_text->change("Caption", m_language->LanguageText(title_key())); });
}

void Window::Let_TextFont(const Font& font) {
    Procedure p(m_module, "W Let TextFont");
    m_text_font = font;
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            for (Label* l : {&BeschText(r), &Wert1(r), &Wert2(r)}) apply_font(*l, font);
        });
        p.step([&] {
            BeschText(r).change("Caption", m_language->LanguageText(fenster_zeile(m_module, m_daten_teil, r).Text));
        });
    }
}

void Window::Let_ModusGeändert(bool v) {
    Procedure p(m_module, "W Let ModusGeändert");
    const int16_t modus = m_module.ProzentModus;
    if (!(v && m_mit_prozent && modus != m_angewandter_modus)) return;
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

void Window::Let_NoneAnzeigen(bool) {
    Procedure p(m_module, "W Let NoneAnzeigen");
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            BeschText(r).change("Caption", "");
            Wert1(r).change("Caption", "");
            Wert2(r).change("Caption", "");
            Wert1Shape(r).change("Visible", false);
        });
        m_shown1[static_cast<size_t>(r)] = {};
        m_shown2[static_cast<size_t>(r)] = {};
    }
}

int16_t Window::Get_WebHeight() {
    Procedure p(m_module, "W Get WebHeight");
    int16_t result = 0;
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebHeight")); });
    return result;
}

int16_t Window::Get_WebWidth() {
    Procedure p(m_module, "W Get WebWidth");
    int16_t result = 0;
    p.step([&] { result = to_int16(m_prod_verlauf->get_member("WebWidth")); });
    return result;
}

void Window::Let_Terminate(bool&) {
    Procedure p(m_module, "Terminate Let Win");
    p.step([&] { m_prod_verlauf->let("Terminate", true); });
    Terminate();
}

void Window::Terminate() {
    ignore_failures([&] { FehlerAnzeigeSchliessen(m_module); });
}

// ---- The table ----

namespace {

template <class T>
Value to_value(T v) {
    if constexpr (std::is_same_v<T, bool>) return Value(v);
    else return Value(static_cast<double>(v));
}
template <class T>
T from_value(const Value& v) {
    if constexpr (std::is_same_v<T, bool>) return to_flag(v);
    else if constexpr (std::is_same_v<T, int16_t>) return to_int16(v);
    else return to_int32(v);
}

template <class T>
WindowMember member(std::string_view name, T (Window::*get)(), void (Window::*set)(T)) {
    WindowMember m{name, set ? "W Let " + std::string(name) : "", get ? "W Get " + std::string(name) : "", {}, {}};
    if (get) m.get = [get](Window& w) { return to_value((w.*get)()); };
    if (set) m.set = [set](Window& w, const Value& v) { (w.*set)(from_value<T>(v)); };
    return m;
}
template <class T>
WindowMember getter(std::string_view name, T (Window::*get)()) {
    return member<T>(name, get, nullptr);
}
template <class T>
WindowMember setter(std::string_view name, void (Window::*set)(T)) {
    return member<T>(name, nullptr, set);
}
WindowMember font_setter(std::string_view name, void (Window::*set)(const Font&)) {
    return {
        name, "W Let " + std::string(name), "", {}, [set](Window& w, const Value& v) { (w.*set)(font_from_value(v)); }};
}

}  // namespace

const std::vector<WindowMember>& window_members() {
    static const std::vector<WindowMember> members = {
        {"NeueSchicht",
         "NeueSchicht Let",
         "",
         {},
         [](Window& w, const Value& v) {
             std::string address = to_text(v);
             w.Let_NeueSchicht(address);
         }},
        getter("MaxHoehe", &Window::Get_MaxHoehe),
        getter("ZeilenHöhe", &Window::Get_ZeilenHöhe),
        member("TasteEnabled", &Window::Get_TasteEnabled, &Window::Let_TasteEnabled),
        member("PlusEnabled", &Window::Get_PlusEnabled, &Window::Let_PlusEnabled),
        member("MinusEnabled", &Window::Get_MinusEnabled, &Window::Let_MinusEnabled),
        member("AnzeigeStatus", &Window::Get_AnzeigeStatus, &Window::Let_AnzeigeStatus),
        member("MaxZeilen", &Window::Get_MaxZeilen, &Window::Let_MaxZeilen),
        member("DatenTeil", &Window::Get_DatenTeil, &Window::Let_DatenTeil),
        setter("NeueDaten", &Window::Let_NeueDaten),
        member("MitProzent", &Window::Get_MitProzent, &Window::Let_MitProzent),
        member("MaxWertNummer", &Window::Get_MaxWertNummer, &Window::Let_MaxWertNummer),
        member("MaxWertZeit", &Window::Get_MaxWertZeit, &Window::Let_MaxWertZeit),
        member("SpaltenStatus1", &Window::Get_SpaltenStatus1, &Window::Let_SpaltenStatus1),
        member("SpaltenStatus2", &Window::Get_SpaltenStatus2, &Window::Let_SpaltenStatus2),
        member("AnzahlZeilen", &Window::Get_AnzahlZeilen, &Window::Let_AnzahlZeilen),
        member("Init", &Window::Get_Init, &Window::Let_Init),
        font_setter("ÜberFont", &Window::Let_ÜberFont),
        font_setter("TextFont", &Window::Let_TextFont),
        setter("ModusGeändert", &Window::Let_ModusGeändert),
        setter("NoneAnzeigen", &Window::Let_NoneAnzeigen),
        getter("WebHeight", &Window::Get_WebHeight),
        getter("WebWidth", &Window::Get_WebWidth),
        {"HilfePosition", "W Let HilfePosition", "W Get HilfePosition",
         [](Window& w) { return Value(static_cast<double>(w.Get_HilfePosition())); },
         [](Window& w, const Value& v) { w.Let_HilfePosition(to_int16(v)); }},
        {"HilfeAngefordert",
         "Let HilfeAngefordert",
         "",
         {},
         [](Window& w, const Value& v) { w.Let_HilfeAngefordertDatei(to_text(v)); }},
        {"Terminate",
         "Terminate Let Win",
         "",
         {},
         [](Window& w, const Value&) {
             bool v = true;
             w.Let_Terminate(v);
         }},
    };
    return members;
}

void Window::Let_HilfeAngefordertDatei(const std::string& DateiName) {
    Let_HilfeAngefordert(static_cast<int16_t>(index()), to_int16(top()), to_int16(left()), m_hilfe_position, DateiName,
                         true);
}

void Window::declare_window_members() {
    for (const WindowMember& wm : window_members()) {
        Member& m = declare_member(std::string(wm.name), wm.let_report, wm.get_report, false);
        if (wm.set) m.let = [this, &wm](Procedure&, Member&, const Value& v) { wm.set(*this, v); };
        if (wm.get) m.get = [this, &wm](Procedure&, const Member&) { return wm.get(*this); };
    }
}

}  // namespace qel
