/*
 * Checks what a shift picture holds after BildInit, for the standard and the efficiency variant.
 * Each row of kRows is one test: its arrange step changes the panel's variables, ini texts or
 * folders, then the picture is made and initialised, and its check step compares the picture and
 * the shared module with the expected values. Arranging has to come first because BildInit reads
 * the settings while it runs. Rows without an arrange step show the defaults of the panel.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shiftdata/test_picture.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::make_test_picture;
using testing::PicturePanel;

// The reference cast throws std::bad_cast for a standard picture, so only rows with
// kEfficiencyVariant may use it.
const MainPictureEffi& effi(const ShiftPicture& p) { return dynamic_cast<const MainPictureEffi&>(p); }

// arrange may be null, but check is called without a test and must be set in every row. PrintTo
// gives GoogleTest the row's name to print, as the two functions have no readable form.
struct ConfigRow {
    const char* name;
    PictureVariant variant;
    std::function<void(PicturePanel&)> arrange;
    std::function<void(const ShiftPicture&, PicturePanel&)> check;
    friend void PrintTo(const ConfigRow& row, std::ostream* os) { *os << row.name; }
};

class Configuration : public ::testing::TestWithParam<ConfigRow> {};

TEST_P(Configuration, FillsTheContext) {
    const ConfigRow& row = GetParam();
    // The panel is declared before the picture and so outlives it; the picture is built on
    // panel.module.
    PicturePanel panel;
    if (row.arrange) row.arrange(panel);
    std::unique_ptr<ShiftPicture> picture = make_test_picture(panel.module, row.variant);
    picture->BildInit(true);
    EXPECT_TRUE(picture->BildInitWert);
    row.check(*picture, panel);
}

// Replaces the whole WQel.ini, so the entries of section M01 have to be repeated here. The text
// passed in lands at the end of the [GENERAL] section and may be empty.
void wqel_general(PicturePanel& panel, const std::string& general) {
    // Sections match without regard to case: "General" is the same section.
    panel.wqel("[M01]\nTopic=MAC01\nSerialNo=4711\n[GENERAL]\nFileLanguage=DE\n" + general + "\n");
}

const ConfigRow kRows[] = {
    {"Defaults", kStandardVariant, nullptr,
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_EQ(p.OcxName, "QEL_MainPictureExt");
         EXPECT_EQ(p.MaschinenNummer, 1);
         EXPECT_EQ(p.MaschinenName, "Wrapper A");
         EXPECT_EQ(p.Topic, "MAC01");
         EXPECT_EQ(p.DatumFormat, 1);
         EXPECT_EQ(p.ArchivDatum, "");
         EXPECT_EQ(p.ArchivVerzeichnis, "d:\\Archiv\\QEL");
         EXPECT_EQ(p.ArchivMaxTage, 150);
         EXPECT_EQ(p.TypAnhang, "_");
         EXPECT_EQ(p.GewaehlteSchicht, 1);
         // The full size is 1024 and 1280 pixels of 15 twips: 1024 x 15 = 15360 and 1280 x 15 =
         // 19200.
         EXPECT_EQ(p.height(), 15360);
         EXPECT_EQ(p.width(), 19200);
         EXPECT_EQ(to_int32(as_value(panel.var("Ch-1.param_client<.bildkennung>"))), 55);
         EXPECT_EQ(to_text(as_value(panel.var("Ch-1.intern<.ocxname>"))), "QEL_MainPictureExt");
         EXPECT_TRUE(panel.message_texts().empty());
         EXPECT_TRUE(panel.reported().empty());
     }},
    {"SettingsGiven", kStandardVariant,
     [](PicturePanel& panel) {
         // An empty TypeAppendix counts like a missing one and gives "_", as the EmptyTypeAppendix
         // row shows; here the given "_W" is taken.
         panel.wqel("[M01]\nTopic=MAC01\nTypeAppendix=_W\n[GENERAL]\nArchivDir=e:\\Arch\nArchivMaxAgeInDays=30\n");
     },
     [](const ShiftPicture& p, PicturePanel&) {
         EXPECT_EQ(p.ArchivVerzeichnis, "e:\\Arch");
         EXPECT_EQ(p.ArchivMaxTage, 30);
         EXPECT_EQ(p.TypAnhang, "_W");
     }},
    {"ArchiveDisabledStaysZero", kStandardVariant,
     [](PicturePanel& panel) { wqel_general(panel, "ArchivMaxAgeInDays=0"); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.ArchivMaxTage, 0); }},
    {"EmptyTypeAppendix", kStandardVariant,
     [](PicturePanel& panel) { panel.wqel("[M01]\nTopic=MAC01\nTypeAppendix=\n"); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.TypAnhang, "_"); }},
    {"TopicMissingShowsTheMessage", kStandardVariant, [](PicturePanel& panel) { panel.wqel("[M02]\nTopic=X\n"); },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_EQ(p.Topic, "");
         EXPECT_EQ(
             panel.message_texts(),
             std::vector<std::string>{"File 'C:\\WexolQEL\\WQel.ini' or Section [M01] or Entry 'Topic' not found"});
     }},
    {"Shift0GivesShift1", kStandardVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value(0)); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.GewaehlteSchicht, 1); }},
    {"Shift9GivesShift1", kStandardVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value(9)); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.GewaehlteSchicht, 1); }},
    {"Shift8Stays", kStandardVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value(8)); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.GewaehlteSchicht, 8); }},
    {"EfficiencyReadsTheShiftInItsShow", kEfficiencyVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value(3)); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(p.GewaehlteSchicht, 0); }},
    {"MachineUnreadableLeavesM00", kStandardVariant,
     [](PicturePanel& panel) {
         // Neither text can be read as a number. The machine number stays 0, which selects section
         // [M00], and the shift falls back to 1.
         panel.variables.define("Ch-1.intern<.aktuelle_maschine>", Value("first"));
         panel.variables.define("Ch-1.intern<.angewaehlteschicht>", Value("late"));
         panel.wqel("[M00]\nTopic=MAC00\n");
     },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_EQ(p.MaschinenNummer, 0);
         EXPECT_EQ(p.Topic, "MAC00");
         EXPECT_EQ(p.GewaehlteSchicht, 1);
         // Without this assertion the loop below would pass on an empty list.
         ASSERT_FALSE(panel.reported().empty());
         for (const std::string& name : panel.reported()) EXPECT_EQ(name, "D BildInit");
     }},
    {"GreyScheme", kStandardVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.param_client<.hinter_bde>", Value(true)); },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_TRUE(p.BildHinterBde);
         EXPECT_FALSE(panel.module.HinterBde) << "the standard picture keeps its own flag";
         EXPECT_EQ(p.Farben.Hintergrund, 0xAAAAAA);
         EXPECT_EQ(p.Farben.BlauFarbe, 0x940000);
         EXPECT_EQ(panel.module.colours.TastenFarbe, 0xDCDCDC) << "shared colours";
         EXPECT_EQ(panel.module.colours.BlauFarbe, 0) << "row colours stay the picture's own";
     }},
    {"TealSchemeEfficiency", kEfficiencyVariant, nullptr,
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_FALSE(panel.module.HinterBde);
         EXPECT_EQ(panel.module.colours.Hintergrund, 0x808000);
         EXPECT_EQ(panel.module.colours.BlauFarbe, 0xFFFF00);
         EXPECT_EQ(panel.module.colours.DunkelFarbe, 0x406000);
         EXPECT_EQ(p.Farben.Hintergrund, 0x808000);
     }},
    {"GreySchemeEfficiency", kEfficiencyVariant,
     [](PicturePanel& panel) { panel.variables.define("Ch-1.param_client<.hinter_bde>", Value(true)); },
     [](const ShiftPicture&, PicturePanel& panel) {
         EXPECT_TRUE(panel.module.HinterBde);
         EXPECT_EQ(panel.module.colours.Hintergrund, 0xAAAAAA);
         EXPECT_EQ(panel.module.colours.GelbFarbe, 0x00EBEB);
     }},
    {"NoChartFolder", kEfficiencyVariant, [](PicturePanel& panel) { wqel_general(panel, ""); },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_FALSE(effi(p).chart().available());
         EXPECT_EQ(effi(p).column().count(), 3);
         EXPECT_EQ(effi(p).chart().serial(), "");
         EXPECT_EQ(effi(p).chart().language(), "");
         EXPECT_TRUE(panel.message_texts().empty());
     }},
    {"ChartFolder", kEfficiencyVariant,
     [](PicturePanel& panel) {
         wqel_general(panel, "");
         // The folder alone makes the chart available and adds a fourth column. The language is
         // "L" followed by FileLanguage, here "L" + "DE"; with no entry only the "L" is left.
         std::filesystem::create_directories(panel.project / "QEL_ProductionChart");
     },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_TRUE(effi(p).chart().available());
         EXPECT_EQ(effi(p).column().count(), 4);
         EXPECT_EQ(effi(p).chart().serial(), "4711");
         EXPECT_EQ(effi(p).chart().language(), "LDE");
         EXPECT_TRUE(panel.message_texts().empty());
     }},
    {"ChartFolderWithoutSerialOrLanguage", kEfficiencyVariant,
     [](PicturePanel& panel) { std::filesystem::create_directories(panel.project / "QEL_ProductionChart"); },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_EQ(effi(p).chart().language(), "L");
         EXPECT_EQ(panel.message_texts(),
                   (std::vector<std::string>{
                       "File 'C:\\WexolQEL\\WQel.ini' or Section [M01] or Entry 'SerialNo' not found",
                       "File 'C:\\WexolQEL\\WQel.ini' or Section [General] or Entry 'FileLanguage' not found"}));
     }},
    {"AlarmAndRejectRowsMissing", kEfficiencyVariant, nullptr,
     [](const ShiftPicture& p, PicturePanel&) {
         EXPECT_EQ(effi(p).AlarmZeilen, 256);
         EXPECT_EQ(effi(p).AusschussZeilen, 48);
     }},
    {"AlarmAndRejectRowsSmall", kEfficiencyVariant,
     [](PicturePanel& panel) { panel.program_ini("[Project]\nNumberOfAlarms=100\nNumberOfRejects=20\n"); },
     [](const ShiftPicture& p, PicturePanel&) {
         EXPECT_EQ(effi(p).AlarmZeilen, 256);
         EXPECT_EQ(effi(p).AusschussZeilen, 48);
     }},
    {"AlarmAndRejectRowsRoundedDown", kEfficiencyVariant,
     [](PicturePanel& panel) { panel.program_ini("[Project]\nNumberOfAlarms=300\nNumberOfRejects=70\n"); },
     [](const ShiftPicture& p, PicturePanel&) {
         EXPECT_EQ(effi(p).AlarmZeilen, 288);
         EXPECT_EQ(effi(p).AusschussZeilen, 64);
     }},
    {"RejectRows50", kEfficiencyVariant,
     [](PicturePanel& panel) { panel.program_ini("[Project]\nNumberOfRejects=50\n"); },
     [](const ShiftPicture& p, PicturePanel&) { EXPECT_EQ(effi(p).AusschussZeilen, 48); }},
    {"SmallScreen", kStandardVariant,
     [](PicturePanel& panel) { panel.variables.define("parameter<.aufloesung>", Value(800)); },
     [](const ShiftPicture& p, PicturePanel& panel) {
         EXPECT_EQ(panel.module.screen.AufloesungText, "800");
         EXPECT_EQ(p.width(), 19200.0f * 0.625f);
         EXPECT_EQ(p.height(), 15360.0f * panel.module.screen.FaktorY);
     }},
};

// GoogleTest builds the test names from this function, so row names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Configuration, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
