// The efficiency picture's child controls at their design places (twips on the
// 1280-pixel design screen); BildInit scales them to the screen.
#include "efficiency/main_picture_effi.h"
#include "window/window.h"

namespace qel {

namespace {
constexpr double kRow = 405;  // design twips from one figure row to the next

// Design tops of the group headings and of their first rows.
int heading_top(int group) { return group == 10 ? 3600 : group == 20 ? 6885 : 11790; }
// In each group the first row lies 480 twips below its heading, for example 4080 against 3600.
int first_row_top(int group) { return group == 10 ? 4080 : group == 20 ? 7365 : 12270; }
// Integer division drops the last digit, so row 23 belongs to group 20.
int group_of(int row) { return row / 10 * 10; }
}  // namespace

// Creates the picture's controls, places them in design twips and connects their events. Controls
// are kept under their design numbers, which the accessors at the end of the file use, so a number
// that is not created here has no control behind it.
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
        // Rows are numbered from group + 1. Row 23 is the third of group 20 and gets 7365 + 405 *
        // 2 = 8175.
        const double top = first_row_top(g) + kRow * (i - g - 1);
        Label& t = *(m_besch_text[i] = &add<Label>("BeschText", i));
        t.set_placement(240, top, 5910, 405);
        set_font(t, 15.75);
        Label& w = *(m_wert[i] = &add<Label>("Wert", i));
        w.set_placement(g == 40 ? 6265 : 6255, top, 1710, 405);
        w.set("Alignment", 2);
        set_font(w, 15.75);
    }

    // The keys have to be added before the loops below, which reach them by group number to attach
    // their click handlers.
    m_keys.add_to(*this);
    for (int g : {10, 20}) {
        // The group is captured by value because the loop variable is gone by the time a click
        // arrives. The handler is given a local int16_t made from it.
        m_keys.number(g).Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            NummerTaste_Click(index);
        };
        m_keys.percent(g).Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            ProzentTaste_Click(index);
        };
    }
    for (int g : kGroups) {
        m_keys.info(g).Click = [this, g] {
            int16_t index = static_cast<int16_t>(g);
            InfoTaste_Click(index);
        };
    }

    for (int b : {10, 20}) {
        PictureBox& frame = *(m_balken[b] = &add<PictureBox>("Balken", b));
        frame.set_placement(240, b == 10 ? 6195 : 11100, 7725, 405);
        frame.set("FrameWidth", 2);
        // The bar is a child of its frame, so its place is counted from the frame's corner and not
        // from the picture's.
        PictureBox& bar = *(m_balken_pic[b] = &frame.add<PictureBox>("BalkenPic", b));
        bar.set_placement(0, 0, 705, 315);
    }

    // These arrays count from 0 and the windows from 1, hence the w - 1 below. Windows 4 and 5
    // share one design place; the column's stacking gives the windows their later positions.
    const double tops[] = {3570, 5445, 6285, 7155, 7155};
    const double widths[] = {4530, 2805, 3015, 3210, 3210};
    const double heights[] = {1335, 705, 705, 705, 705};
    for (int w = 1; w <= 5; ++w) {
        qel::Window& window = add<qel::Window>(module, "Window", w);
        window.set_placement(8175, tops[w - 1], widths[w - 1], heights[w - 1]);
        window.set("Visible", false);
        const auto index = static_cast<int16_t>(w);
        window.TasteClick = [this, index] {
            // Window_TasteClick takes its index by reference, so each click works on a fresh copy
            // and the captured number cannot be changed.
            int16_t i = index;
            Window_TasteClick(i);
        };
        // Plus and minus are passed on by reference, so whatever the handler writes to them
        // reaches the window that raised the event.
        window.PlusMinusClick = [this, index](bool& plus, bool& minus) {
            int16_t i = index;
            Window_PlusMinusClick(i, plus, minus);
        };
        window.AnzeigeModus = [this, index](int16_t& modus) {
            int16_t i = index;
            Window_AnzeigeModus(i, modus);
        };
        // From here on the window is reached through the column, by the accessor Window(i) as well
        // as by the stacking.
        m_column.hold(w, window);
    }

    PictureBox& info = add<PictureBox>("InfoHinterPic");
    m_info.hold(info);
    info.set_placement(15000, 3570, 10830, 9930);
    // Above the window parts, which it covers while it is open; closed at the start.
    info.set("Visible", false);
    {
        Label& t = info.add<Label>("InfoText", 10);
        m_info.hold(10, t);
        // The surface starts at 3570, which is taken off the picture's coordinates: the heading at
        // 3600 becomes 30 inside the surface and stays level with the group heading beside it.
        t.set_placement(150, heading_top(10) - 3570, 10515, 405);
        set_font(t, 15.75);
    }
    for (int i : kFigureRows) {
        const int g = group_of(i);
        Label& t = info.add<Label>("InfoText", i);
        m_info.hold(i, t);
        // The same shift keeps each info text level with its figure: row 11 lies at 4080 in the
        // picture and at 510 in the surface.
        t.set_placement(150, first_row_top(g) + kRow * (i - g - 1) - 3570, 10200, 405);
        set_font(t, 15.75);
    }

    add_footer_and_selector();
    declare_member("SpracheGeandert", "E Let SpracheGeandert", "", false).let = [this](Procedure& p, Member&,
                                                                                       const Value& v) {
        // Storing the language and rewriting the texts are separate steps, so a value that cannot
        // be converted still leaves the texts redrawn in the language held before.
        p.step([&] { SpracheWert = to_int16(v); });
        p.step([&] { TexteAnzeigen(); });
    };
}

Label& MainPictureEffi::ÜberText(int i) const { return deref(m_ueber_text[i]); }
Label& MainPictureEffi::BeschText(int i) const { return deref(m_besch_text[i]); }
Label& MainPictureEffi::Wert(int i) const { return deref(m_wert[i]); }
Label& MainPictureEffi::InfoText(int i) const { return m_info.text(i); }
Key& MainPictureEffi::NummerTaste(int i) const { return m_keys.number(i); }
Key& MainPictureEffi::ProzentTaste(int i) const { return m_keys.percent(i); }
Key& MainPictureEffi::InfoTaste(int i) const { return m_keys.info(i); }
// Frames and bars exist for 10 and 20 only.
PictureBox& MainPictureEffi::Balken(int i) const { return deref(m_balken[i]); }
PictureBox& MainPictureEffi::BalkenPic(int i) const { return deref(m_balken_pic[i]); }
PictureBox& MainPictureEffi::InfoHinterPic() const { return m_info.surface(); }
qel::Window& MainPictureEffi::Window(int i) const { return m_column.part(i); }

}  // namespace qel
