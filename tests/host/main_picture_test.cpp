/*
 * Runs MainPicture, the host of an efficiency and a standard picture, on a PicturePanel that
 * stands in for the panel around it. Each test first puts its settings into Program.ini or the
 * panel's variables, then makes the host and, where needed, calls Initialize, Show and Terminate
 * in that order. Results are read from the two pictures and the host, and from what the panel
 * recorded: subscribed items, reported errors and log entries. The settings have to be in place
 * before Initialize, which picks the picture and applies size and colours.
 */
#include "host/main_picture.h"

#include <gtest/gtest.h>

#include "efficiency/main_picture_effi.h"
#include "shiftdata/shift_picture.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::PicturePanel;

// The cast to a reference throws std::bad_cast for a picture of another type, so a wrong type
// fails the test instead of giving a null pointer.
const ShiftPicture& as_shift(const PictureControl& p) { return dynamic_cast<const ShiftPicture&>(p); }

struct StatusRow {
    const char* name;
    const char* program_ini;  // nullptr: no Program.ini at all
    bool effi;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failures
    // instead of the struct's bytes.
    friend void PrintTo(const StatusRow& row, std::ostream* os) { *os << row.name; }
};

class HostStatus : public ::testing::TestWithParam<StatusRow> {};

TEST_P(HostStatus, ChoosesInitialisesAndShowsOnlyOnePicture) {
    const StatusRow& row = GetParam();
    PicturePanel panel;
    if (row.program_ini) panel.program_ini(row.program_ini);
    MainPicture host(panel.module);
    host.Initialize();

    PictureControl& chosen = row.effi ? host.effi() : host.norm();
    PictureControl& other = row.effi ? host.norm() : host.effi();
    // Addresses are compared, so the host must hand out the very picture it owns, not merely one
    // of the same kind.
    EXPECT_EQ(&host.chosen(), &chosen);
    EXPECT_EQ(chosen.kind(), row.effi ? "MainPictureEffi" : "MainPictureNorm");
    EXPECT_TRUE(as_shift(chosen).BildInitWert);
    EXPECT_FALSE(as_shift(other).BildInitWert);
    EXPECT_EQ(chosen.left(), 0);
    EXPECT_EQ(chosen.top(), 0);
    EXPECT_FALSE(chosen.visible()) << "invisible until it announces itself";

    host.Show();
    panel.settle();
    EXPECT_TRUE(as_shift(chosen).BildShowWert);
    EXPECT_TRUE(chosen.visible());
    EXPECT_FALSE(as_shift(other).BildShowWert);
    EXPECT_FALSE(other.visible());
    // Status0 chooses the standard picture, so the other one is the efficiency picture and must
    // still be at 930. With Status1 the roles change and the standard picture must still be at
    // 2280.
    EXPECT_EQ(other.left(), &other == &host.effi() ? 930 : 2280) << "the other picture stays at its design place";
    // Only the chosen picture subscribes.
    for (const std::string& item : panel.sheets.connected_items()) EXPECT_EQ(item.rfind("MAC01_1d!", 0), 0u) << item;
    // Two items are one picture's whole share. For the standard picture they are B7,B8-C8 and
    // B13-B18,B10,F38-K38, as the Terminate test below lists them.
    EXPECT_EQ(panel.sheets.connected_items().size(), 2u);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(panel.message_texts().empty()) << panel.message_texts().front();
    EXPECT_TRUE(panel.reported().empty()) << panel.reported().front();
}

// Of the numbers tried, 1 and 3 give the efficiency picture, 0 and 2 the standard one. A missing
// file and a missing key are separate rows, and both choose as Status1 does.
INSTANTIATE_TEST_SUITE_P(Rows, HostStatus,
                         ::testing::Values(StatusRow{"NoProgramIni", nullptr, true},
                                           StatusRow{"KeyMissing", "[Machine1]\nOther=1\n", true},
                                           StatusRow{"Status0", "[Machine1]\nQELMainPictureStatus=0\n", false},
                                           StatusRow{"Status1", "[Machine1]\nQELMainPictureStatus=1\n", true},
                                           StatusRow{"Status2", "[Machine1]\nQELMainPictureStatus=2\n", false},
                                           StatusRow{"Status3", "[Machine1]\nQELMainPictureStatus=3\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Initialize is not called here, so these are the values the constructor sets, before any scaling
// to the screen.
TEST(Host, DesignLayoutAndStackingOrder) {
    PicturePanel panel;
    MainPicture host(panel.module);
    ASSERT_EQ(host.children().size(), 3u);
    EXPECT_EQ(host.children()[0]->name(), "Header");
    EXPECT_EQ(host.children()[1]->name(), "QEL_MainPictureExtEffi");
    EXPECT_EQ(host.children()[2]->name(), "QEL_MainPictureExtNorm");
    EXPECT_EQ(host.width(), 19200);
    EXPECT_EQ(host.height(), 15360);
    const Header& h = host.header();
    EXPECT_EQ((std::array{h.left(), h.top(), h.width(), h.height()}), (std::array{0.0, 0.0, 19200.0, 1560.0}));
    EXPECT_TRUE(h.visible());
    EXPECT_FALSE(host.effi().visible());
    EXPECT_FALSE(host.norm().visible());
}

TEST(Host, InitialisationOnA1024ScreenWithTheGreyScheme) {
    PicturePanel panel;
    panel.program_ini("[Machine1]\nQELMainPictureStatus=0\n");
    panel.variables.define("parameter<.aufloesung>", Value(1024));
    panel.variables.define("Ch-1.param_client<.hinter_bde>", Value(true));
    MainPicture host(panel.module);
    host.Initialize();
    EXPECT_EQ(host.OcxName, "QEL_MainPictureExt");
    EXPECT_EQ(to_text(as_value(panel.var("Ch-1.intern<.ocxname>"))), "QEL_MainPictureExt");
    // The factor is read after Initialize and used for the expected heights, while the width is a
    // fixed number: 19200 becomes 15360, a factor of 0.8. The heights are compared exactly, so the
    // host's own rounding has to match a product taken in float.
    const float fy = panel.module.screen.FaktorY;
    EXPECT_EQ(host.height(), 15360.0f * fy);
    EXPECT_EQ(host.width(), 15360);
    EXPECT_EQ(host.header().height(), 1560.0f * fy);
    EXPECT_EQ(host.header().width(), 15360);
    EXPECT_TRUE(panel.module.HinterBde);
    EXPECT_EQ(panel.module.colours.Hintergrund, 0xAAAAAA);
    EXPECT_EQ(to_int32(host.get("BackColor")), 0xAAAAAA);
}

TEST(Host, UnreadableSchemeFlagIsReportedAndGivesTeal) {
    PicturePanel panel;
    panel.program_ini("[Machine1]\nQELMainPictureStatus=0\n");
    panel.variables.define("Ch-1.param_client<.hinter_bde>", Value("grey"));
    MainPicture host(panel.module);
    host.Initialize();
    // The colour number holds blue in its highest byte and red in its lowest, so 0x808000 is blue
    // and green at half strength, which is teal.
    EXPECT_EQ(to_int32(host.get("BackColor")), 0x808000);
    ASSERT_FALSE(panel.reported().empty());
    // Only the first report is fixed, as the picture may report the same flag after the host.
    EXPECT_EQ(panel.reported().front(), "UserControl_Initialize");
    EXPECT_TRUE(as_shift(host.norm()).BildInitWert) << "the picture is initialised all the same";
}

TEST(Host, LanguageChangeReachesOnlyTheEfficiencyPicture) {
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        PicturePanel panel;
        panel.program_ini("[Machine1]\nQELMainPictureStatus=" + std::to_string(status) + "\n");
        MainPicture host(panel.module);
        host.Initialize();
        host.Show();
        int16_t language = 3;
        // Checked before the call on the next line, which needs the handler to be set.
        ASSERT_TRUE(host.header().SpracheGeandert);
        host.header().SpracheGeandert(language);
        // The standard picture has no such member: asking it would have been reported.
        EXPECT_TRUE(panel.reported().empty());
        // The efficiency picture is asked in both rounds: the 3 arrives when it is the chosen one,
        // and its language stays 0 when the standard picture is.
        EXPECT_EQ(dynamic_cast<const MainPictureEffi&>(host.effi()).language(), status == 1 ? 3 : 0);
    }
}

TEST(Host, PicturesOfferTheirMembersByNameUnderTheirReportNames) {
    PicturePanel panel;
    MainPicture host(panel.module);
    EXPECT_TRUE(host.effi().has_member("SpracheGeandert"));
    EXPECT_FALSE(host.norm().has_member("SpracheGeandert"));
    for (PictureControl* picture : {&host.effi(), &host.norm()}) {
        SCOPED_TRACE(picture->kind());
        EXPECT_TRUE(picture->has_member("BildInit"));
        EXPECT_TRUE(picture->has_member("BildShow"));
        EXPECT_THROW((void)picture->get_member("BildInit"), RuntimeError) << "set-only";
    }
    // A language number out of range fails inside the member, which reports it first;
    // the texts are redrawn all the same (window parts not yet configured report their rows).
    host.effi().let("SpracheGeandert", 40000);
    ASSERT_FALSE(panel.reported().empty());
    EXPECT_EQ(panel.reported().front(), "E Let SpracheGeandert");
    // 40000 is above 32767, the largest 16-bit signed number, so the language keeps its starting
    // value.
    EXPECT_EQ(dynamic_cast<const MainPictureEffi&>(host.effi()).language(), 0);
}

TEST(Host, APictureThatNeverAnnouncesItselfStaysInvisible) {
    PicturePanel panel;
    panel.program_ini("[Machine1]\nQELMainPictureStatus=0\n");
    MainPicture host(panel.module);
    // Cleared after the constructor and before Initialize. Show alone must then not make the
    // chosen picture visible: that depends on the picture's announcement.
    host.norm().JetztAnzeigen = nullptr;
    host.Initialize();
    host.Show();
    EXPECT_FALSE(host.norm().visible());
}

TEST(Host, TerminateEndsThePicturesLinksAndClosesTheErrorDisplayOnce) {
    PicturePanel panel;
    panel.program_ini("[Machine1]\nQELMainPictureStatus=0\n");
    panel.variables.define("Ch-1.param_client<.hinter_bde>", Value("grey"));  // host and picture report it
    MainPicture host(panel.module);
    host.Initialize();
    host.Show();
    panel.settle();
    // Counted before Terminate, because the number serves further down as the index of the first
    // error logged afterwards.
    const size_t reports = panel.log.of_kind("error").size();
    ASSERT_GE(reports, 1u);
    host.Terminate();
    EXPECT_EQ(panel.links_logged("disconnect"),
              (std::vector<std::string>{"SchichtQel MAC01_1d!B7,B8-C8", "DatenQel MAC01_1d!B13-B18,B10,F38-K38"}));
    EXPECT_EQ(panel.log.of_kind("error-close").size(), 1u);
    // A second Terminate must add nothing: there are still two disconnects, one for each link, and
    // one closing of the display.
    host.Terminate();
    EXPECT_EQ(panel.log.of_kind("disconnect").size(), 2u);
    EXPECT_EQ(panel.log.of_kind("error-close").size(), 1u);

    // A host made afterwards reports through a new display.
    MainPicture again(panel.module);
    again.Initialize();
    // Makes sure the index used next exists. With 2 errors counted earlier, entry 2 is the third
    // error, and it must be marked as the first of a new display.
    ASSERT_GT(panel.log.of_kind("error").size(), reports);
    EXPECT_TRUE(to_flag(*panel.log.of_kind("error")[reports]->field("first")));
    EXPECT_EQ(panel.errors.created(), 2);
}

TEST(Host, TerminateWithoutReportsLeavesTheDisplayAlone) {
    PicturePanel panel;
    MainPicture host(panel.module);
    host.Initialize();
    host.Show();
    host.Terminate();
    EXPECT_TRUE(panel.log.of_kind("error-close").empty());
    // The display is made only once something is reported, so after a quiet run there is none to
    // close.
    EXPECT_EQ(panel.errors.created(), 0);
}

}  // namespace
}  // namespace qel
