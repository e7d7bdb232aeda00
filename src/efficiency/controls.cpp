// The efficiency picture's child controls at their design places (twips on the
// 1280-pixel design screen); BildInit scales them to the screen.
#include "efficiency/main_picture_effi.h"
#include "window/window.h"

namespace qel {

namespace {
constexpr double kRow = 405;  // design twips from one figure row to the next

// Design tops of the group headings and of their first rows.
int heading_top(int group) { return group == 10 ? 3600 : group == 20 ? 6885 : 11790; }
int first_row_top(int group) { return group == 10 ? 4080 : group == 20 ? 7365 : 12270; }
int group_of(int row) { return row / 10 * 10; }
}  // namespace

MainPictureEffi::MainPictureEffi(Module& module, std::string name)
    : ShiftPicture("MainPictureEffi", std::move(name), module, kEfficiencyVariant) {
    declare("BackColor", 0x808000);
    declare("Picture", Value());

    for (int g : kGroups) {
        Label& t = *(m_ueber_text[g] = &add<Label>("ÜberText", g));
        t.set_placement(240, heading_top(g), 5910, 405);
        t.set("Alignment", 2);
        set_font(t, 15.75);
    }
    for (int i : kFigureRows) {
        const int g = group_of(i);
        const double top = first_row_top(g) + kRow * (i - g - 1);
        Label& t = *(m_besch_text[i] = &add<Label>("BeschText", i));
        t.set_placement(240, top, 5910, 405);
        set_font(t, 15.75);
        Label& w = *(m_wert[i] = &add<Label>("Wert", i));
        w.set_placement(g == 40 ? 6265 : 6255, top, 1710, 405);
        w.set("Alignment", 2);
        set_font(w, 15.75);
    }

    auto key = [&](const char* base, int index, double left, double top, double width) -> Key* {
        Key& k = add<Key>(base, index);
        k.set_placement(left, top, width, 435);
        k.set("FontSize", 8.25);
        return &k;
    };
    m_nummer[10] = key("NummerTaste", 10, 6225, 3570, 630);
    m_prozent[10] = key("ProzentTaste", 10, 6870, 3570, 630);
    m_info[10] = key("InfoTaste", 10, 7515, 3570, 480);
    m_nummer[20] = key("NummerTaste", 20, 6225, 6850, 630);
    m_prozent[20] = key("ProzentTaste", 20, 6870, 6855, 630);
    m_info[20] = key("InfoTaste", 20, 7515, 6855, 480);
    m_info[40] = key("InfoTaste", 40, 7515, 11760, 480);
    for (int g : {10, 20}) {
        m_nummer[g]->Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            NummerTaste_Click(index);
        };
        m_prozent[g]->Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            ProzentTaste_Click(index);
        };
    }
    for (int g : kGroups) {
        m_info[g]->Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            InfoTaste_Click(index);
        };
    }

    for (int b : {10, 20}) {
        PictureBox& frame = *(m_balken[b] = &add<PictureBox>("Balken", b));
        frame.set_placement(240, b == 10 ? 6195 : 11100, 7725, 405);
        frame.set("FrameWidth", 2);
        PictureBox& bar = *(m_balken_pic[b] = &frame.add<PictureBox>("BalkenPic", b));
        bar.set_placement(0, 0, 705, 315);
    }

    const double tops[] = {3570, 5445, 6285, 7155, 7155};
    const double widths[] = {4530, 2805, 3015, 3210, 3210};
    const double heights[] = {1335, 705, 705, 705, 705};
    for (int w = 1; w <= 5; ++w) {
        qel::Window& window = add<qel::Window>(module, "Window", w);
        window.set_placement(8175, tops[w - 1], widths[w - 1], heights[w - 1]);
        window.set("Visible", false);
        const auto index = static_cast<int16_t>(w);
        window.TasteClick = [this, index] {
            int16_t i = index;
            Window_TasteClick(i);
        };
        window.PlusMinusClick = [this, index](bool& plus, bool& minus) {
            int16_t i = index;
            Window_PlusMinusClick(i, plus, minus);
        };
        window.AnzeigeModus = [this, index](int16_t& modus) {
            int16_t i = index;
            Window_AnzeigeModus(i, modus);
        };
        m_column.hold(w, window);
    }

    m_info_hinter = &add<PictureBox>("InfoHinterPic");
    m_info_hinter->set_placement(15000, 3570, 10830, 9930);
    // Above the window parts, which it covers while it is open; closed at the start.
    m_info_hinter->set("Visible", false);
    {
        Label& t = *(m_info_text[10] = &m_info_hinter->add<Label>("InfoText", 10));
        t.set_placement(150, heading_top(10) - 3570, 10515, 405);
        set_font(t, 15.75);
    }
    for (int i : kFigureRows) {
        const int g = group_of(i);
        Label& t = *(m_info_text[i] = &m_info_hinter->add<Label>("InfoText", i));
        t.set_placement(150, first_row_top(g) + kRow * (i - g - 1) - 3570, 10200, 405);
        set_font(t, 15.75);
    }

    add_footer_and_selector();
    declare_member("SpracheGeandert", "E Let SpracheGeandert", "", false).let = [this](Procedure& p, Member&,
                                                                                       const Value& v) {
        p.step([&] { SpracheWert = to_int16(v); });
        p.step([&] { TexteAnzeigen(); });
    };
}

Label& MainPictureEffi::ÜberText(int i) const { return deref(m_ueber_text[i]); }
Label& MainPictureEffi::BeschText(int i) const { return deref(m_besch_text[i]); }
Label& MainPictureEffi::Wert(int i) const { return deref(m_wert[i]); }
Label& MainPictureEffi::InfoText(int i) const { return deref(m_info_text[i]); }
Key& MainPictureEffi::NummerTaste(int i) const { return deref(m_nummer[i]); }
Key& MainPictureEffi::ProzentTaste(int i) const { return deref(m_prozent[i]); }
Key& MainPictureEffi::InfoTaste(int i) const { return deref(m_info[i]); }
PictureBox& MainPictureEffi::Balken(int i) const { return deref(m_balken[i]); }
PictureBox& MainPictureEffi::BalkenPic(int i) const { return deref(m_balken_pic[i]); }
PictureBox& MainPictureEffi::InfoHinterPic() const { return deref(m_info_hinter); }
qel::Window& MainPictureEffi::Window(int i) const { return m_column.part(i); }

}  // namespace qel
