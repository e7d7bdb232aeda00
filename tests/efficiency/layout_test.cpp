/*
 * Checks what an efficiency picture has set up once it has been initialised and shown: places,
 * colours, key symbols, window presets, footer keys and the language. Most tests use a Screen,
 * which holds the start back so that variables, settings, presets or picture files can be arranged
 * first; init() then runs the initialisation and the show together. Results are read from the
 * picture's controls, from the data shared with the window parts and from the messages the panel
 * collected. Anything the start is to read must therefore be in place before init().
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "efficiency/effi_fixture.h"

namespace qel {
namespace {

using testing::EffiPanel;

using Place = std::array<double, 4>;  // left, top, width, height
// Positions are relative to the control's own container, which is why a BalkenPic lies at 0, 0
// inside its Balken. The array gives an exact comparison, which works because expected lengths are
// whole multiples of 15.
Place place(const Control& c) { return {c.left(), c.top(), c.width(), c.height()}; }

// An efficiency picture on a screen of the given width, not yet initialised.
struct Screen : EffiPanel {
    // The screen width has to be defined before the start, as the layout takes its factors from
    // it.
    explicit Screen(int width) : EffiPanel(false) { panel.variables.define("parameter<.aufloesung>", Value(width)); }
    // The operator presets file on drive C.
    void presets(const std::string& text) { testing::write_file(panel.drive_c / "WexolPresets.ini", text); }
    // The path names a nested control by its containers, as in InfoHinterPic/InfoText(10). A
    // missing control throws with its path, so a wrong name fails the test with a readable message
    // instead of using a null pointer.
    Control& at(const std::string& path) {
        Control* c = picture.find(path);
        if (!c) throw std::runtime_error("no control " + path);
        return *c;
    }
    // Picture files carry the library's name as a prefix: Info_1024.gif is stored as
    // QEL_MainPictureExtInfo_1024.gif.
    std::string library_file(const std::string& name) const {
        return (panel.project / "QEL_MainPictureExt" / ("QEL_MainPictureExt" + name)).string();
    }
};

// Placements worked out by hand from the design values: a scaled length is
// floor(design x factor / 15) x 15, a given one and a design one its whole pixels.
struct Placed {
    // A path as Screen::at takes it.
    const char* control;
    Place place;
};
struct ScreenCase {
    int screen;
    std::vector<Placed> placed;
};

// The design is made for 1280 pixels, so the horizontal factor is 0.8 at 1024 and 0.625 at 800.
// Wert(43) with its design left of 6265 shows the cutting to whole pixels of 15 twips: 6265 / 15 =
// 417.7 gives 417 x 15 = 6255, then 5012 gives 334 x 15 = 5010, and 3915.6 gives 261 x 15 = 3915.
TEST(EffiLayout, PlacesOnEachScreen) {
    // The three keys of a group share one row with a pixel between neighbours. At 800 the number
    // key ends at 3885 + 390 = 4275, the percent key runs from 4290 to 4665, and the info key
    // starts at 4680. A change to one key's width therefore moves the percent key's numbers too.
    const ScreenCase cases[] = {
        {800,
         {
             {"ÜberText(10)", {150, 2100, 3690, 225}},
             {"BeschText(15)", {150, 3345, 3690, 225}},
             {"Wert(15)", {3900, 3345, 1065, 225}},
             // Keys 255 high: the info key ends a pixel right of the value column,
             // the number key starts a pixel left of it, the percent key fills the gap.
             {"InfoTaste(10)", {4680, 2085, 300, 255}},
             {"NummerTaste(10)", {3885, 2085, 390, 255}},
             {"ProzentTaste(10)", {4290, 2085, 375, 255}},
             {"InfoTaste(20)", {4680, 4005, 300, 255}},
             {"NummerTaste(20)", {3885, 4005, 390, 255}},
             {"ProzentTaste(20)", {4290, 4005, 375, 255}},
             {"InfoTaste(40)", {4680, 6885, 300, 255}},
             // The bars 495 x FaktorY below their group's last row, on a whole pixel.
             {"Balken(10)", {150, 3630, 4815, 225}},
             {"Balken(10)/BalkenPic(10)", {0, 0, 4815, 225}},
             {"Balken(20)", {150, 6510, 4815, 225}},
             {"Balken(20)/BalkenPic(20)", {0, 0, 4815, 225}},
             {"ÜberText(20)", {150, 4020, 3690, 225}},
             {"BeschText(21)", {150, 4305, 3690, 225}},
             {"BeschText(29)", {150, 6225, 3690, 225}},
             {"Wert(29)", {3900, 6225, 1065, 225}},
             {"ÜberText(40)", {150, 6900, 3690, 225}},
             {"BeschText(43)", {150, 7665, 3690, 225}},
             {"Wert(43)", {3915, 7665, 1065, 225}},
             // Two pixels higher, and 10860 twips wide snapped to whole pixels.
             {"InfoHinterPic", {5100, 2085, 6780, 5835}},  // 8175 x 0.625 is 340.6 pixels
             {"InfoHinterPic/InfoText(10)", {90, 15, 6570, 225}},
             {"InfoHinterPic/InfoText(29)", {90, 4140, 6375, 225}},
             {"InfoHinterPic/InfoText(43)", {90, 5580, 6375, 225}},
         }},
        {1024,
         {
             {"ÜberText(10)", {180, 2700, 4725, 300}},
             {"BeschText(15)", {180, 4260, 4725, 300}},
             {"Wert(15)", {4995, 4260, 1365, 300}},
             // Keys 435 x 0.75 high, so that they end above the first row.
             {"InfoTaste(10)", {6015, 2670, 375, 315}},
             {"NummerTaste(10)", {4965, 2670, 495, 315}},
             {"ProzentTaste(10)", {5475, 2670, 525, 315}},
             {"InfoTaste(20)", {6015, 5130, 375, 315}},
             {"NummerTaste(20)", {4965, 5130, 495, 315}},
             {"ProzentTaste(20)", {5475, 5130, 525, 315}},
             {"InfoTaste(40)", {6015, 8820, 375, 315}},
             // The shift keys scaled from the design, not at their 1280 pixel place.
             {"SchichtTaste(1)", {7785, 1830, 510, 495}},
             {"SchichtTaste(8)", {4110, 1830, 510, 495}},
             // FaktorY is 768 / 1024 here.
             {"Balken(10)", {180, 4620, 6180, 300}},
             {"Balken(10)/BalkenPic(10)", {0, 0, 6180, 300}},
             {"Balken(20)", {180, 8280, 6180, 300}},
             {"ÜberText(20)", {180, 5160, 4725, 300}},
             {"BeschText(21)", {180, 5520, 4725, 300}},
             {"BeschText(29)", {180, 7920, 4725, 300}},
             {"ÜberText(40)", {180, 8835, 4725, 300}},
             {"Wert(43)", {5010, 9795, 1365, 300}},
             {"InfoHinterPic", {6540, 2670, 8655, 7440}},
             {"InfoHinterPic/InfoText(10)", {120, 30, 8400, 300}},
             {"InfoHinterPic/InfoText(29)", {120, 5250, 8160, 300}},
         }},
        {1280,
         {
             {"ÜberText(10)", {240, 3600, 5910, 405}},
             {"BeschText(15)", {240, 5700, 5910, 405}},
             {"Wert(15)", {6255, 5700, 1710, 405}},
             {"InfoTaste(10)", {7515, 3570, 480, 435}},
             {"NummerTaste(10)", {6225, 3570, 630, 435}},
             {"ProzentTaste(10)", {6870, 3570, 630, 435}},
             {"InfoTaste(20)", {7515, 6855, 480, 435}},
             {"NummerTaste(20)", {6225, 6840, 630, 435}},  // 6850 is 456.7 pixels
             {"ProzentTaste(20)", {6870, 6855, 630, 435}},
             {"InfoTaste(40)", {7515, 11760, 480, 435}},
             {"Balken(10)", {240, 6195, 7725, 405}},
             {"Balken(10)/BalkenPic(10)", {0, 0, 7725, 405}},
             {"Balken(20)", {240, 11100, 7725, 405}},
             {"Balken(20)/BalkenPic(20)", {0, 0, 7725, 405}},
             {"BeschText(21)", {240, 7365, 5910, 405}},
             {"BeschText(29)", {240, 10605, 5910, 405}},
             {"Wert(43)", {6255, 13080, 1710, 405}},  // 6265 is 417.7 pixels
             {"InfoHinterPic", {8175, 3570, 10830, 9930}},
             {"InfoHinterPic/InfoText(10)", {150, 30, 10515, 405}},
             {"InfoHinterPic/InfoText(29)", {150, 7035, 10200, 405}},
             {"InfoHinterPic/InfoText(43)", {150, 9510, 10200, 405}},
         }},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.screen);
        Screen s(c.screen);
        s.init();
        // The control's path is added to the message, so one run lists every misplaced control
        // instead of stopping at the first.
        for (const Placed& p : c.placed) EXPECT_EQ(place(s.at(p.control)), p.place) << p.control;
        // The window parts take the info panel's column.
        const PictureBox& panel = s.picture.InfoHinterPic();
        for (int w = 1; w <= 5; ++w) {
            EXPECT_EQ(s.picture.Window(w).left(), panel.left()) << w;
            EXPECT_EQ(s.picture.Window(w).width(), panel.width()) << w;
        }
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(s.panel.reported().empty()) << s.panel.reported().front();
        EXPECT_TRUE(s.panel.message_texts().empty()) << s.panel.message_texts().front();
    }
}

// These sizes are worked out by the layout and handed on: some lie in the module's shared data,
// others in the picture's column. The window parts depend on them, so a shift of the keys or bars
// changes the numbers here as well.
TEST(EffiLayout, SizesTheWindowPartsRead) {
    // Expected sizes for one screen width. Lengths are in twips, while rahmen_breite and bar_frame
    // count pixels; in each row rahmen_abstand is rahmen_breite x 15.
    struct Row {
        int screen;
        float key_height;
        bool thin;
        int16_t zeilen_start, zeilen_abstand;
        int16_t rahmen_breite, rahmen_abstand, fenster_abstand;
        int bar_frame;
    } rows[] = {
        // FensterAbstand: number key 20's top less the count bar's bottom, in whole pixels.
        {800, 255, true, 285, 240, 1, 15, 150, 1},    // 4005 - (3630 + 225)
        {1024, 315, false, 360, 300, 2, 30, 210, 2},  // 5130 - (4620 + 300); keys 435 x 0.75
        {1280, 435, false, 480, 405, 2, 30, 240, 2},  // 6840 - (6195 + 405)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.screen);
        Screen s(r.screen);
        s.init();
        // The key height at 1024 shows the rounding down: 435 x 0.75 = 326.25, which is 21.75
        // pixels and so becomes 21 x 15 = 315.
        const EffiShared& e = s.panel.module.effi;
        EXPECT_EQ(e.TastenHoehe, r.key_height);
        EXPECT_EQ(e.DuennerRahmen, r.thin);
        EXPECT_EQ(e.ZeilenStart, r.zeilen_start);
        EXPECT_EQ(e.ZeilenAbstand, r.zeilen_abstand);
        EXPECT_EQ(s.picture.column().frame_width(), r.rahmen_breite);
        EXPECT_EQ(s.picture.column().frame_gap(), r.rahmen_abstand);
        EXPECT_EQ(s.picture.column().part_gap(), r.fenster_abstand);
        // Both bars take the same frame width as the column, one pixel on the 800 screen and two
        // on the larger ones.
        for (int b : {10, 20}) EXPECT_EQ(to_int32(s.picture.Balken(b).get("FrameWidth")), r.bar_frame) << b;
    }
}

// Runs the whole picture once in each scheme. The expected colours come from colour_scheme itself,
// so this test covers which control gets which colour, not the colour values.
TEST(EffiLayout, ColoursOfTheSchemes) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "teal");
        Screen s(1280);
        // The variable is read during the start and picks the scheme, so it must be defined before
        // init().
        s.panel.variables.define("Ch-1.param_client<.hinter_bde>", Value(grey));
        s.init();
        MainPictureEffi& p = s.picture;
        const ColourScheme c = colour_scheme(grey);
        auto colour = [](const Control& control, const char* property) { return to_int32(control.get(property)); };
        EXPECT_EQ(colour(p, "BackColor"), c.Hintergrund);
        EXPECT_EQ(colour(p.Überschrift(), "BackColor"), c.Hintergrund);
        // Group headings share one colour in all groups, as does the heading of the info panel.
        for (int g : kGroups) EXPECT_EQ(colour(p.ÜberText(g), "ForeColor"), c.UeberschriftFarbe) << g;
        EXPECT_EQ(colour(p.InfoText(10), "ForeColor"), c.UeberschriftFarbe);
        // A row's colour applies to its label and its value alike. Its info text stays in the
        // heading colour, whatever the row's own colour is.
        const struct {
            int row;
            int32_t colour;
        } rows[] = {{11, c.BlauFarbe},  {12, c.GruenFarbe}, {13, c.RotFarbe},  {14, c.RotFarbe},  {15, c.TextFarbe},
                    {21, c.GruenFarbe}, {22, c.GruenFarbe}, {23, c.RotFarbe},  {24, c.RotFarbe},  {25, c.RotFarbe},
                    {26, c.GelbFarbe},  {27, c.GelbFarbe},  {28, c.TextFarbe}, {29, c.TextFarbe}, {41, c.TextFarbe},
                    {42, c.TextFarbe},  {43, c.TextFarbe}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            EXPECT_EQ(colour(p.BeschText(r.row), "ForeColor"), r.colour);
            EXPECT_EQ(colour(p.Wert(r.row), "ForeColor"), r.colour);
            EXPECT_EQ(colour(p.InfoText(r.row), "ForeColor"), c.UeberschriftFarbe);
        }
        for (int b : {10, 20}) EXPECT_EQ(colour(p.BalkenPic(b), "BackColor"), c.Hintergrund) << b;
        EXPECT_EQ(colour(p.InfoHinterPic(), "BackColor"), c.Hintergrund);
        // All four colours of a key are set one by one. The background must match the picture's,
        // while face, light and shadow come from the scheme's key colours.
        for (const Key* key :
             {&p.SchichtTaste(1), &p.SchichtTaste(8), &p.NummerTaste(10), &p.NummerTaste(20), &p.ProzentTaste(10),
              &p.ProzentTaste(20), &p.InfoTaste(10), &p.InfoTaste(20), &p.InfoTaste(40)}) {
            SCOPED_TRACE(key->name());
            EXPECT_EQ(colour(*key, "BackgroundColour"), c.Hintergrund);
            EXPECT_EQ(colour(*key, "FaceColour"), c.TastenFarbe);
            EXPECT_EQ(colour(*key, "LightColour"), c.HellFarbe);
            EXPECT_EQ(colour(*key, "ShadowColour"), c.DunkelFarbe);
        }
        // The background picture also depends on the scheme: the file with H belongs to grey and
        // the one with F to teal.
        EXPECT_EQ(to_text(p.get("Picture")), s.library_file(grey ? "Effi_H_1280.bmp" : "Effi_F_1280.bmp"));
    }
}

// The order of the children decides what covers what, so the info panel has to come after all five
// window parts. If it came earlier, an opened panel would lie hidden behind them.
TEST(EffiLayout, InfoPanelLiesOverTheWindowPartsAndStartsClosed) {
    EffiPanel e;
    const auto& children = e.picture.children();
    // A control that is not a direct child gives the number of children as its position. For the
    // panel the assertion below catches that; for a window part the comparison fails, as no
    // position can be greater.
    auto position = [&](const Control& c) {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == &c) return i;
        return children.size();
    };
    const size_t panel = position(e.picture.InfoHinterPic());
    ASSERT_LT(panel, children.size());
    for (int w = 1; w <= 5; ++w) EXPECT_GT(panel, position(e.picture.Window(w))) << w;
    EXPECT_FALSE(e.picture.InfoHinterPic().visible());
}

// With an archive, key 8 shows a symbol and no caption. Without one it is an ordinary shift key
// with the caption 8 and no symbol, so caption and symbol exclude each other.
TEST(EffiLayout, ArchiveKeyShowsItsSymbolOnlyWithAnArchive) {
    Screen with(800);
    with.init();
    EXPECT_EQ(testing::caption(with.picture.SchichtTaste(8)), "");
    EXPECT_EQ(to_text(with.picture.SchichtTaste(8).get("Symbol")), with.library_file("More_800.gif"));

    Screen without(800);
    // A greatest archive age of 0 days means there is no archive. The file has to be written
    // before init(), which decides on the key's looks.
    without.panel.wqel("[M01]\nTopic=MAC01\n[GENERAL]\nArchivMaxAgeInDays=0\n");
    without.init();
    EXPECT_EQ(testing::caption(without.picture.SchichtTaste(8)), "8");
    EXPECT_TRUE(without.picture.SchichtTaste(8).get("Symbol").is_empty());
}

// The pictures are loaded into the shared data for the window parts, and the picture's own keys
// show the same files. File names carry the screen width, so each resolution has a set of its own.
TEST(EffiShow, KeySymbolsOnTheKeysAndForTheWindowParts) {
    Screen s(1024);
    s.init();
    const EffiShared& e = s.panel.module.effi;
    const struct {
        const Picture& picture;
        const char* file;
    } shared[] = {{e.InfoBild, "Info_1024.gif"},        {e.UhrBild, "Clock_1024.gif"},
                  {e.ProzentBild, "Procent_1024.gif"},  {e.NummerBild, "Number_1024.gif"},
                  {e.PfeilHochBild, "EffiUp_1024.gif"}, {e.PfeilRunterBild, "EffiDown_1024.gif"},
                  {e.PlusBild, "EffiPl_1024.gif"},      {e.MinusBild, "EffiMi_1024.gif"}};
    // A picture that was not loaded holds no value. It then reads as "none", which gives a clear
    // difference instead of an access to an empty optional.
    for (const auto& r : shared) EXPECT_EQ(r.picture.value_or("none"), s.library_file(r.file)) << r.file;
    MainPictureEffi& p = s.picture;
    // The two number keys differ: in group 10 the key carries the number symbol, in group 20 the
    // clock, as that group's figures are times.
    const struct {
        const Key& key;
        const char* file;
    } keys[] = {{p.InfoTaste(10), "Info_1024.gif"},       {p.InfoTaste(20), "Info_1024.gif"},
                {p.InfoTaste(40), "Info_1024.gif"},       {p.ProzentTaste(10), "Procent_1024.gif"},
                {p.ProzentTaste(20), "Procent_1024.gif"}, {p.NummerTaste(10), "Number_1024.gif"},
                {p.NummerTaste(20), "Clock_1024.gif"}};
    for (const auto& r : keys) {
        SCOPED_TRACE(r.key.name());
        EXPECT_EQ(to_text(r.key.get("Symbol")), s.library_file(r.file));
        // Besides the new symbol, each key must have its Redraw flag set.
        EXPECT_TRUE(to_flag(r.key.get("Redraw")));
    }
    EXPECT_EQ(to_text(p.get("Picture")), s.library_file("Effi_F_1024.bmp"));
}

// A missing file costs one message and its own symbol; loading continues with the next file and
// the show runs to its end.
TEST(EffiShow, MissingPicturesAreToldAndLeaveTheirSymbolsEmpty) {
    Screen s(1280);
    // The files are removed before the start, since the pictures are loaded during init().
    for (const char* name : {"Effi_F_1280.bmp", "Clock_1280.gif", "EffiMi_1280.gif"})
        std::filesystem::remove(s.library_file(name));
    s.init();
    auto told = [&](const char* name) { return "Picture '" + s.library_file(name) + "' can not be loaded !"; };
    // The whole list is compared, so the order counts, the background before the symbols, and each
    // missing file is told exactly once, even if a key uses it too.
    EXPECT_EQ(s.panel.message_texts(),
              (std::vector<std::string>{told("Effi_F_1280.bmp"), told("Clock_1280.gif"), told("EffiMi_1280.gif")}));
    const EffiShared& e = s.panel.module.effi;
    EXPECT_FALSE(e.UhrBild.has_value());
    EXPECT_FALSE(e.MinusBild.has_value());
    EXPECT_TRUE(e.NummerBild.has_value()) << "the others still load";
    // This key shows the clock, whose file is gone. Number key 10 uses a different file and keeps
    // its symbol.
    EXPECT_TRUE(s.picture.NummerTaste(20).get("Symbol").is_empty());
    EXPECT_FALSE(s.picture.NummerTaste(10).get("Symbol").is_empty());
    EXPECT_TRUE(s.picture.get("Picture").is_empty());
    EXPECT_TRUE(s.panel.reported().empty()) << "picture loading reports nothing itself";
    EXPECT_EQ(s.links.made.size(), 2u) << "the show goes on to the subscription";
}

// Each window part takes a display mode and a row count from the presets. Modes 1 and 2 and rows
// from 1 to 10 are accepted. Anything else, such as 0, 3 or -1 as a mode or 0, 11 or abc as rows,
// falls back to mode 1 and three rows. Window 4 accepts a stored mode but always keeps its six
// rows.
TEST(EffiShow, WindowPresets) {
    struct Want {
        int status, rows;
    };
    const struct {
        const char* name;
        const char* presets;  // nullptr: no presets file
        std::array<Want, 5> windows;
    } cases[] = {
        {"no presets file", nullptr, {{{1, 3}, {1, 3}, {1, 3}, {1, 6}, {1, 3}}}},
        {"stored values",
         "[QEL_MainEffi]\nWindowModus1=2\nWindowRows1=1\nWindowModus2=1\nWindowRows2=10\nWindowModus3=2\n"
         "WindowRows3=4\nWindowModus5=2\nWindowRows5=2\n",
         {{{2, 1}, {1, 10}, {2, 4}, {1, 6}, {2, 2}}}},
        {"window 4 keeps six rows",
         "[QEL_MainEffi]\nWindowModus4=2\nWindowRows4=2\n",
         {{{1, 3}, {1, 3}, {1, 3}, {2, 6}, {1, 3}}}},
        {"out of range",
         "[QEL_MainEffi]\nWindowModus1=0\nWindowRows1=0\nWindowModus2=3\nWindowRows2=11\n"
         "WindowModus3=-1\nWindowRows3=-1\nWindowRows5=abc\n",
         {{{1, 3}, {1, 3}, {1, 3}, {1, 6}, {1, 3}}}},
        {"another section", "[Other]\nWindowModus1=2\nWindowRows1=5\n", {{{1, 3}, {1, 3}, {1, 3}, {1, 6}, {1, 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(1280);
        // A null pointer means that no file is written at all, which is a different case from a
        // file without the expected section.
        if (c.presets) s.presets(c.presets);
        s.init();
        for (int w = 1; w <= 5; ++w) {
            SCOPED_TRACE(w);
            qel::Window& window = s.picture.Window(w);
            // Windows are numbered from 1, the expected values from 0.
            EXPECT_EQ(to_int32(window.get_member("AnzeigeStatus")), c.windows[static_cast<size_t>(w - 1)].status);
            EXPECT_EQ(to_int32(window.get_member("AnzahlZeilen")), c.windows[static_cast<size_t>(w - 1)].rows);
        }
        EXPECT_TRUE(s.panel.message_texts().empty()) << "missing presets are not told";
        EXPECT_TRUE(s.panel.reported().empty()) << s.panel.reported().front();
    }
}

// The announcement has to come after presets and symbols are in place, so that a listener finds a
// complete picture, and before any link exists, so that no data can arrive ahead of it.
TEST(EffiShow, AnnouncesItselfWhenCompleteAndBeforeSubscribing) {
    Screen s(1280);
    s.presets("[QEL_MainEffi]\nWindowRows2=7\n");
    // The starting values differ from the expected ones. If the callback were never called, 99
    // would fail against 0, and the flag below would still be false.
    size_t links_at_announcement = 99;
    Value rows_at_announcement;
    bool symbols_at_announcement = false;
    // The state is copied inside the callback, because after init() the links exist and the moment
    // of the announcement can no longer be observed.
    s.picture.JetztAnzeigen = [&] {
        links_at_announcement = s.links.made.size();
        rows_at_announcement = s.picture.Window(2).get_member("AnzahlZeilen");
        symbols_at_announcement = !s.picture.InfoTaste(40).get("Symbol").is_empty();
    };
    s.init();
    EXPECT_EQ(links_at_announcement, 0u);
    EXPECT_EQ(to_int32(rows_at_announcement), 7);
    EXPECT_TRUE(symbols_at_announcement);
    // Two links exist once init() is over, so the subscription did follow the announcement.
    EXPECT_EQ(s.links.made.size(), 2u);
    EXPECT_TRUE(s.picture.BildShowWert);
}

// The selected shift is valid from 1 to 8. Both 0 and 9 lie just outside and become shift 1, while
// 8 as the upper limit is kept.
TEST(EffiShow, SelectedShiftIsReadByTheShow) {
    const struct { int variable, shift; } rows[] = {{0, 1}, {9, 1}, {8, 8}, {3, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.variable);
        Screen s(1280);
        s.panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value(r.variable));
        // The two steps are called separately here instead of through init(), so the test has to
        // supply the links itself.
        s.panel.module.services.links = &s.links;
        s.picture.BildInit(true);
        EXPECT_EQ(s.picture.GewaehlteSchicht, 0) << "BildInit leaves the shift to the show";
        s.picture.BildShow(true);
        EXPECT_EQ(s.picture.GewaehlteSchicht, r.shift);
    }
}

// Key F2 is stored at index 1 and F5 at index 4, as both arrays count from 0. An inactive key gets
// the empty picture for the screen width, and its help text stays empty although the settings
// contain one.
TEST(EffiShow, FooterKeysWithTheirHelpEntries) {
    Screen s(1280);
    // The three sections play different parts: the machine's section switches a key on, Footer
    // names its picture, and OnlineHelp gives its help text.
    s.panel.settings("[Machine1]\nF2=true\nF5=false\n[Footer]\nF2=Two.gif\n[OnlineHelp]\nF2=Help two\nF5=Help five\n");
    s.init();
    EXPECT_TRUE(s.picture.FussTasten[1].Aktiv);
    EXPECT_EQ(s.picture.FussTasten[1].Bild, "Two.gif");
    EXPECT_EQ(s.picture.FussHilfen[1], "Help two");
    EXPECT_EQ(s.picture.FussHilfen[4], "") << "an inactive key reads no help entry";
    EXPECT_EQ(s.picture.FussTasten[4].Bild, "Standard\\empty_1280.gif");
}

// The language number is stored as it comes, without a range check: 0 and -2 are kept just like 3,
// and nothing is reported.
TEST(EffiLanguage, SpracheGeandertStoresTheLanguage) {
    EffiPanel e;
    for (int16_t language : {int16_t{3}, int16_t{0}, int16_t{-2}}) {
        // A copy is passed, so the expected value stays the same whatever the call does with its
        // argument.
        int16_t sprache = language;
        e.picture.SpracheGeandert(sprache);
        EXPECT_EQ(e.picture.language(), language);
    }
    EXPECT_TRUE(e.panel.reported().empty()) << e.panel.reported().front();
}

}  // namespace
}  // namespace qel
