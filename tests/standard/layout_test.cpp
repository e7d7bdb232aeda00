/*
 * Checks how the standard picture looks once it is shown: places, fonts, texts, colours, shift
 * keys, picture files and footer settings. Each test builds a NormPanel, which shows the picture
 * on a test panel, and then reads the properties of its controls back. A test that needs another
 * screen, colour scheme or settings file passes false, changes the panel and only then calls
 * init(), because the picture takes these inputs up during that call. Lengths count 15 units to
 * the pixel, so the expected places are multiples of 15.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "standard/norm_fixture.h"

namespace qel {
namespace {

using testing::caption;
using testing::NormPanel;

using Place = std::array<double, 4>;
// Left, top, width and height, in that order. EXPECT_EQ compares the doubles without tolerance,
// which works because whole pixels are whole numbers that a double holds exactly.
Place place(const Control& c) { return {c.left(), c.top(), c.width(), c.height()}; }

// The design places, a length between two pixels down to the whole pixel below it.
TEST(StandardLayout, DesignScreenKeepsTheDesignPlacesOnWholePixels) {
    NormPanel n;
    MainPictureNorm& p = n.picture;
    EXPECT_EQ(place(p.Überschrift()), (Place{0, 1560, 19200, 675}));  // 680 is 45.33 pixels
    EXPECT_EQ(place(p.DatumAnzeige()), (Place{11250, 2505, 2625, 600}));
    EXPECT_EQ(place(p.ZeitAnzeige()), (Place{14685, 2505, 4290, 600}));
    EXPECT_EQ(place(p.Fußzeile()), (Place{0, 13740, 19200, 1620}));
    EXPECT_EQ(place(p.QELShiftSelect()), (Place{3000, 4500, 4500, 3000}));
    // The keys run from right to left: key 1 starts at 9735 and key 8 at 9735 - 7 * 660 = 5115.
    // The step of 660 is the key width of 645 plus one pixel of 15.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(place(p.SchichtTaste(i)), (Place{9735.0 - 660 * (i - 1), 2445, 645, 660})) << i;
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE("production row " + std::to_string(i));
        // Rows are 585 apart and 540 high, which leaves three pixels between them; row 7 starts at
        // 4950 + 6 * 585 = 8460. A bar is 360 high and begins 90 below its row's top, so it sits
        // in the middle of the row.
        double top = 4950 + 585 * (i - 1);
        EXPECT_EQ(place(p.ProdBeschriftung(i)), (Place{285, top, i == 7 ? 5955.0 : 5940.0, 540}));
        EXPECT_EQ(place(p.ProdZähler(i)), (Place{6345, top, 2145, 540}));
        // Only bar 1, the base, has the full width of 8610 by design. The other bars keep 600
        // until values size them.
        EXPECT_EQ(place(p.ProdBalken(i)), (Place{8640, top + 90, i == 1 ? 8610.0 : 600.0, 360}));
    }
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("time row " + std::to_string(i));
        double top = 9990 + 585 * (i - 1);
        EXPECT_EQ(place(p.ZeitBeschriftung(i)), (Place{285, top, 5940, 540}));
        EXPECT_EQ(place(p.ZeitZähler(i)), (Place{6345, top, 2145, 540}));
        EXPECT_EQ(place(p.ZeitBalken(i)), (Place{8640, top + 90, i == 1 ? 8610.0 : 600.0, 360}));
    }
    // front() on an empty list is no danger here: gtest evaluates the streamed message only when
    // the check fails, and then the list has an entry.
    EXPECT_TRUE(n.panel.reported().empty()) << n.panel.reported().front();
}

TEST(StandardLayout, TextsFontsAndAlignment) {
    NormPanel n;
    MainPictureNorm& p = n.picture;
    EXPECT_EQ(to_text(p.Überschrift().get("TextKey")), "@QEL_MainPicture.0");
    EXPECT_EQ(to_text(p.Überschrift().get("FontClass")), "LSU26");
    for (const Label* l : {&p.DatumAnzeige(), &p.ZeitAnzeige(), &p.ProdZähler(1), &p.ZeitZähler(6)}) {
        SCOPED_TRACE(l->name());
        EXPECT_EQ(to_text(l->get("FontName")), "Lucida Sans Unicode");
        EXPECT_TRUE(to_flag(l->get("FontBold")));
        EXPECT_EQ(to_double(l->get("FontSize")), 20) << "20.25 as the placement rounds it";
    }
    EXPECT_EQ(to_int32(p.DatumAnzeige().get("Alignment")), 2);
    EXPECT_EQ(to_int32(p.ZeitAnzeige().get("ForeColor")), 0xFFFFFF);
    EXPECT_EQ(to_int32(p.ProdZähler(2).get("Alignment")), 1);
    // The text number follows the row without a gap: rows 1 to 3 use 10 to 12, and rows 4 to 7 go
    // on with 13 to 16 but under the longer key. The time rows use 20 to 25.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(to_text(p.ProdBeschriftung(i).get("TextKey")), "@QEL_MainPicture." + std::to_string(9 + i));
    for (int i = 4; i <= 7; ++i)
        EXPECT_EQ(to_text(p.ProdBeschriftung(i).get("TextKey")), "@QEL_MainPicture.Wrapper A." + std::to_string(9 + i));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(to_text(p.ZeitBeschriftung(i).get("TextKey")), "@QEL_MainPicture." + std::to_string(19 + i));
    EXPECT_EQ(p.ProdBalken(1).kind(), "Shape");
    EXPECT_EQ(p.ProdBeschriftung(1).kind(), "VWSIndex");
}

TEST(StandardLayout, ColoursOfTheSchemes) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "teal");
        NormPanel n(false);
        // Must be defined before init(), which chooses the scheme. The expected colours come from
        // colour_scheme() itself, so the test proves which control gets which colour, not the
        // colour values.
        n.panel.variables.define("Ch-1.param_client<.hinter_bde>", Value(grey));
        n.init();
        MainPictureNorm& p = n.picture;
        const ColourScheme c = colour_scheme(grey);
        EXPECT_EQ(to_int32(p.get("BackColor")), c.Hintergrund);
        EXPECT_EQ(to_int32(p.Überschrift().get("BackColor")), c.Hintergrund);
        const int32_t prod[] = {c.BlauFarbe, c.GruenFarbe, c.RotFarbe};
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(to_int32(p.ProdBeschriftung(i).get("ForeColor")), prod[i - 1]);
            EXPECT_EQ(to_int32(p.ProdZähler(i).get("ForeColor")), prod[i - 1]);
            EXPECT_EQ(to_int32(p.ProdBalken(i).get("FillColor")), prod[i - 1]);
            EXPECT_EQ(to_int32(p.ProdBalken(i).get("BorderColor")), prod[i - 1]);
        }
        EXPECT_EQ(to_int32(p.ZeitZähler(4).get("ForeColor")), c.GelbFarbe);
        EXPECT_EQ(to_int32(p.ZeitBalken(4).get("FillColor")), c.GelbFarbe);
        EXPECT_EQ(to_int32(p.ZeitBeschriftung(4).get("BackColor")), c.Hintergrund);
        // The optional rows keep their design white and take only the background.
        EXPECT_EQ(to_int32(p.ProdZähler(5).get("ForeColor")), 0xFFFFFF);
        EXPECT_EQ(to_int32(p.ProdBalken(5).get("FillColor")), 0xFFFFFF);
        EXPECT_EQ(to_int32(p.ZeitBalken(6).get("FillColor")), 0xFFFFFF);
        EXPECT_EQ(to_int32(p.ProdBeschriftung(5).get("BackColor")), c.Hintergrund);
        const Key& key = p.SchichtTaste(3);
        EXPECT_EQ(to_int32(key.get("BackgroundColour")), c.Hintergrund);
        EXPECT_EQ(to_int32(key.get("FaceColour")), c.TastenFarbe);
        EXPECT_EQ(to_int32(key.get("LightColour")), c.HellFarbe);
        EXPECT_EQ(to_int32(key.get("ShadowColour")), c.DunkelFarbe);
        const std::string back = grey ? "Norm_H_" : "Norm_F_";
        EXPECT_EQ(to_text(p.get("Picture")),
                  (n.panel.project / "QEL_MainPictureExt" / ("QEL_MainPictureExt" + back + "1280.bmp")).string());
    }
}

// Places are written as pixels times 15. On the 1024 screen key 2 is 34 pixels wide, while its
// left edge still follows from the 43 of key 1: 649 - 43 - 1 = 605. Key 3 then follows from key
// 2's own width: 605 - 34 - 1 = 570.
TEST(StandardLayout, ShiftKeysOnEachScreen) {
    struct Row {
        int screen;
        Place key1, key2;
    } rows[] = {
        {800, {409 * 15, 94 * 15, 26 * 15, 27 * 15}, {(409 - 26 - 1) * 15, 94 * 15, 26 * 15, 27 * 15}},
        {1024, {649 * 15, 163 * 15, 43 * 15, 44 * 15}, {(649 - 43 - 1) * 15, 163 * 15, 34 * 15, 44 * 15}},
        {1280, {649 * 15, 163 * 15, 43 * 15, 44 * 15}, {(649 - 43 - 1) * 15, 163 * 15, 43 * 15, 44 * 15}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.screen);
        NormPanel n(false);
        n.panel.variables.define("parameter<.aufloesung>", Value(r.screen));
        n.init();
        EXPECT_EQ(place(n.picture.SchichtTaste(1)), r.key1);
        EXPECT_EQ(place(n.picture.SchichtTaste(2)), r.key2);
        const Key& k2 = n.picture.SchichtTaste(2);
        const Key& k3 = n.picture.SchichtTaste(3);
        EXPECT_EQ(k3.left(), k2.left() - k2.width() - 15) << "one pixel apart";
        // Rows keep the design pitch, snapped to whole pixels.
        for (int i = 2; i <= 7; ++i) {
            double top = n.picture.ProdZähler(i).top();
            // The remainder operator takes integers only, hence the cast; a top that is no
            // multiple of 15 would lie between two pixels.
            EXPECT_EQ(static_cast<long>(top) % 15, 0) << i;
            EXPECT_GT(top, n.picture.ProdZähler(i - 1).top());
        }
        EXPECT_EQ(n.panel.module.screen.AufloesungText, std::to_string(r.screen));
    }
}

// Each row is placed from the snapped top of the row above, not from row 1, so the part of a pixel
// lost in one row carries over to the next. Scaling 585 * (i - 1) in one go could give other
// places.
TEST(StandardLayout, RowPitchOnA1024Screen) {
    NormPanel n(false);
    n.panel.variables.define("parameter<.aufloesung>", Value(1024));
    n.init();
    // Kept in float on purpose of the comparison: close to a whole pixel, the same sum in double
    // could fall on the other side and floor() would give the neighbouring pixel.
    const float fy = n.panel.module.screen.FaktorY;
    double above = n.picture.ZeitZähler(1).top();
    for (int i = 2; i <= 6; ++i) {
        double expected = std::floor((static_cast<float>(above) + 585 * fy) / 15) * 15;
        EXPECT_EQ(n.picture.ZeitZähler(i).top(), expected) << i;
        // Goes on from the expected top, so a row out of place cannot shift the expectation for
        // the rows below it.
        above = expected;
    }
}

// Key 8 swaps its caption for the "More" symbol under the panel's default settings. With
// ArchivMaxAgeInDays=0 it stays an ordinary key with its number and no symbol.
TEST(StandardLayout, ArchiveKey) {
    NormPanel with;
    EXPECT_EQ(caption(with.picture.SchichtTaste(8)), "");
    EXPECT_EQ(to_text(with.picture.SchichtTaste(8).get("Symbol")),
              (with.panel.project / "QEL_MainPictureExt" / "QEL_MainPictureExtMore_1280.gif").string());

    NormPanel without(false);
    without.panel.wqel("[M01]\nTopic=MAC01\n[GENERAL]\nArchivMaxAgeInDays=0\n");
    without.init();
    EXPECT_EQ(caption(without.picture.SchichtTaste(8)), "8") << "keeps its design caption";
    EXPECT_TRUE(without.picture.SchichtTaste(8).get("Symbol").is_empty());
}

TEST(StandardLayout, MissingPicturesAreToldAndLeftEmpty) {
    NormPanel n(false);
    // The folder has to go before init() loads the pictures. Comparing the whole list also fixes
    // the order of the messages: first the symbol of key 8, then the background.
    std::filesystem::remove_all(n.panel.project / "QEL_MainPictureExt");
    n.init();
    const std::string folder = (n.panel.project / "QEL_MainPictureExt").string();
    EXPECT_EQ(
        n.panel.message_texts(),
        (std::vector<std::string>{"Picture '" + folder + "/QEL_MainPictureExtMore_1280.gif' can not be loaded !",
                                  "Picture '" + folder + "/QEL_MainPictureExtNorm_F_1280.bmp' can not be loaded !"}));
    EXPECT_TRUE(n.picture.SchichtTaste(8).get("Symbol").is_empty());
    EXPECT_TRUE(n.picture.get("Picture").is_empty());
    EXPECT_TRUE(n.panel.reported().empty()) << "picture loading reports nothing itself";
    // Without the settings file every footer key is inactive, without a message.
    for (int k = 1; k <= 9; ++k) EXPECT_FALSE(n.picture.FussTasten[static_cast<size_t>(k - 1)].Aktiv);
}

TEST(StandardShow, AnnouncesItselfBeforeSubscribing) {
    NormPanel n(false);
    // 99 is a start value no callback would store here: if JetztAnzeigen were not called, the
    // check for 0 would fail instead of passing by chance.
    size_t connects_at_announcement = 99;
    n.picture.JetztAnzeigen = [&] { connects_at_announcement = n.links.made.size(); };
    n.init();
    EXPECT_EQ(connects_at_announcement, 0u);
    EXPECT_EQ(n.links.made.size(), 2u);
    EXPECT_TRUE(n.picture.BildShowWert);
}

TEST(StandardShow, FooterSettingsPerMachine) {
    NormPanel n(false);
    // The panel reads the Machine1 section, so F1=true under Machine2 has no effect. F1 has a
    // picture under Footer but is not active, and therefore gets the empty picture like F4 and F9.
    n.panel.settings(
        "[Machine1]\nF3=true\nF4=false\n[Machine2]\nF1=true\n[Footer]\nF1=a.gif\nF3=Pictures\\Three.gif\n");
    n.init();
    // The table counts from 0, so t[2] is F3, while the KeyPicture property below counts from 1.
    const auto& t = n.picture.FussTasten;
    EXPECT_TRUE(t[2].Aktiv);
    EXPECT_EQ(t[2].Bild, "Pictures\\Three.gif");
    for (size_t k : {0u, 3u, 8u}) {
        EXPECT_FALSE(t[k].Aktiv) << k;
        EXPECT_EQ(t[k].Bild, "Standard\\empty_1280.gif") << k;
    }
    EXPECT_EQ(to_text(n.picture.Fußzeile().get("KeyPicture", 3)), "Pictures\\Three.gif");
    EXPECT_TRUE(n.panel.message_texts().empty());
}

TEST(StandardShow, SettingsFileTooLargeIsReportedUnderBildShow) {
    NormPanel n(false);
    std::string text;
    // 1001 sections without entries are enough to make the file too large. The error must come
    // once and must not stop the show before both links are made.
    for (int i = 1; i <= 1001; ++i) text += "[S" + std::to_string(i) + "]\n";
    n.panel.settings(text);
    n.init();
    EXPECT_EQ(n.panel.reported(), std::vector<std::string>{"D BildShow"});
    EXPECT_EQ(n.links.made.size(), 2u) << "the show goes on";
}

TEST(StandardPicture, HasNoLanguageMember) {
    // The argument is a named variable of the exact type, as the call may take it by reference.
    NormPanel n;
    int16_t language = 2;
    EXPECT_THROW(n.picture.SpracheGeandert(language), RuntimeError);
}

}  // namespace
}  // namespace qel
