/*
 * Tests the switch between numbers and percent mode, the info panel with its formulas, and the
 * language texts and fonts of the labels. The mode and info tests start from ModePanel, which
 * forces a first mode change so that keys, stored preset and window parts have settled in numbers
 * mode. They then work the keys or call the handlers and compare the module's values, the presets
 * file, the key flags and the write and notice counts. Those counts only add up, so a test takes a
 * snapshot before the step it checks. The text tests skip ModePanel, because the text file must
 * exist before the picture is initialised.
 */
#include <gtest/gtest.h>

#include <array>

#include <filesystem>
#include <map>
#include <string>

#include "efficiency/effi_fixture.h"
#include "shared/ini_values.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::caption;
using testing::EffiPanel;

struct KeyState {
    bool pressed;
    bool selectable;
};
// Takes a copy of both flags, so the result does not follow later changes of the key.
KeyState state(const Key& k) { return {to_flag(k.get("Pressed")), to_flag(k.get("Selectable"))}; }

// The panel in numbers mode as the start leaves it: the stored mode always counts as a change.
struct ModePanel : EffiPanel {
    // Names the file that stored_mode reads under c:\, here as a path on the test panel's own
    // drive. The initialiser uses panel, which exists by then because the base class is built
    // first.
    std::filesystem::path presets = panel.drive_c / "WexolPresets.ini";
    ModePanel() {
        // -1 equals neither mode, so the call below counts as a change and runs the full switch,
        // including the store. With 0 already in place it would do nothing.
        panel.module.ProzentModus = -1;
        picture.ModusGeändert(0, false);
    }
    std::string stored_mode() {
        return LoadIniString(panel.module, "QEL_MainEffi", "Modus", "c:\\WexolPresets.ini", false, false);
    }
    // A missing file reads as "", which lets a test tell "nothing stored" from stored content
    // without an exception.
    std::string presets_text() const { return std::filesystem::exists(presets) ? testing::read_file(presets) : ""; }
    // The mode notices each window part had so far.
    std::array<long, 6> told{};
    void clear_window_notices() {
        // Remembers the current counts rather than resetting them. Call it before the step to be
        // checked, since all_windows_told compares with the latest snapshot.
        for (int w = 1; w <= 5; ++w) told[w] = picture.Window(w).lets("ModusGeändert");
    }
    [[nodiscard]] bool all_windows_told() const {
        for (int w = 1; w <= 5; ++w)
            if (picture.Window(w).lets("ModusGeändert") <= told[w]) return false;
        return true;
    }
    void info_key(int index) { picture.InfoTaste(index).Click(); }
    // Both key pairs as the mode leaves them: the active mode's key latched down and
    // not selectable, the other up and selectable, each repainted.
    void expect_mode_keys(bool percent) {
        // Both pairs are checked whichever key was used, because a switch through one pair must
        // carry over to the other.
        for (int g : {10, 20}) {
            SCOPED_TRACE(g);
            Key& active = percent ? picture.ProzentTaste(g) : picture.NummerTaste(g);
            Key& other = percent ? picture.NummerTaste(g) : picture.ProzentTaste(g);
            EXPECT_EQ(state(active).pressed, true);
            EXPECT_EQ(state(active).selectable, false);
            EXPECT_EQ(state(other).pressed, false);
            EXPECT_EQ(state(other).selectable, true) << "the operator can switch with it";
            EXPECT_TRUE(to_flag(active.get("Redraw")));
        }
    }
};

TEST(EffiMode, StartSetsTheKeysOfNumbersMode) {
    ModePanel e;
    EXPECT_EQ(e.panel.module.ProzentModus, 0);
    EXPECT_EQ(e.stored_mode(), "0");
    e.expect_mode_keys(false);
    // No snapshot was taken, so told is still all zero and the notices sent by the start itself
    // count.
    EXPECT_TRUE(e.all_windows_told());
}

TEST(EffiMode, TheActiveModeIsNoChangeAtAll) {
    ModePanel e;
    const std::string before = e.presets_text();
    ASSERT_NE(before, "") << "the start stored its mode";
    e.clear_window_notices();
    const long writes = e.writes();
    // press() respects the key's Selectable flag and is refused. The handler is called directly
    // further down to show that it ignores the active mode by itself, without relying on the key
    // being locked.
    EXPECT_FALSE(e.picture.NummerTaste(10).press()) << "the active mode's key offers itself no more";
    int16_t index = 20;
    e.picture.NummerTaste_Click(index);
    EXPECT_EQ(e.writes(), writes) << "no redraw, no key, no window notice";
    EXPECT_EQ(e.presets_text(), before);
    EXPECT_EQ(e.panel.module.ProzentModus, 0);
    EXPECT_TRUE(e.panel.reported().empty());
}

TEST(EffiMode, PercentKeyStoresAndSwitchesEveryKeyAndWindow) {
    ModePanel e;
    e.clear_window_notices();
    ASSERT_TRUE(e.picture.ProzentTaste(20).press()) << "an operator press";
    EXPECT_EQ(e.panel.module.ProzentModus, 1);
    EXPECT_EQ(e.stored_mode(), "1");
    e.expect_mode_keys(true);
    EXPECT_TRUE(e.all_windows_told());

    // Back to numbers through a window part's mode key.
    e.clear_window_notices();
    int16_t window = 3, modus = 0;
    e.picture.Window_AnzeigeModus(window, modus);
    EXPECT_EQ(e.panel.module.ProzentModus, 0);
    EXPECT_EQ(e.stored_mode(), "0");
    e.expect_mode_keys(false);
    EXPECT_TRUE(e.all_windows_told());
    EXPECT_TRUE(e.panel.reported().empty());
}

TEST(EffiMode, AKeyAlreadyInPlaceKeepsItsSelectability) {
    ModePanel e;
    // A key whose latch already matches is not touched, even if its other flags differ.
    e.picture.NummerTaste(10).set("Pressed", false);
    // The key was latched down as the active mode's key and has just been released by hand, which
    // is the state percent mode wants. A switch that handled it anyway would turn Selectable and
    // Redraw on, so both are set to false to expose that.
    e.picture.NummerTaste(10).set("Selectable", false);
    e.picture.NummerTaste(10).set("Redraw", false);
    e.picture.ProzentTaste(10).Click();
    EXPECT_EQ(state(e.picture.NummerTaste(10)).selectable, false);
    EXPECT_FALSE(to_flag(e.picture.NummerTaste(10).get("Redraw")));
    EXPECT_EQ(state(e.picture.NummerTaste(20)).selectable, true) << "the other pair switched";
}

TEST(EffiMode, AFailedPresetsWriteStillChangesTheScreen) {
    ModePanel e;
    // The file has to go first, because create_directories fails where a regular file already has
    // the name.
    std::filesystem::remove(e.presets);
    std::filesystem::create_directories(e.presets);  // a folder cannot be written as a file
    e.picture.ProzentTaste(10).Click();
    EXPECT_EQ(e.panel.module.ProzentModus, 1);
    EXPECT_EQ(state(e.picture.ProzentTaste(10)).pressed, true);
    EXPECT_TRUE(e.all_windows_told());
}

TEST(EffiInfoPanel, AnyInfoKeyTogglesThePanelAndAllThreeKeys) {
    ModePanel e;
    Module& m = e.panel.module;
    ASSERT_FALSE(m.InfoModus);
    // A key already down is left alone when the panel opens.
    e.picture.InfoTaste(20).set("Pressed", true);
    // Opening through key 40 must leave this count unchanged, which shows that a key already in
    // its target state is skipped and not written again with the same value.
    const long key20 = e.picture.InfoTaste(20).writes();
    e.info_key(40);
    EXPECT_TRUE(m.InfoModus);
    EXPECT_TRUE(e.picture.InfoHinterPic().visible());
    EXPECT_EQ(e.picture.InfoTaste(20).writes(), key20);
    for (int g : kGroups) {
        SCOPED_TRACE(g);
        EXPECT_TRUE(to_flag(e.picture.InfoTaste(g).get("Pressed")));
    }
    // Closed with another key than the one that opened it: the toggle follows InfoModus, not the
    // latch of a particular key.
    e.info_key(10);
    EXPECT_FALSE(m.InfoModus);
    EXPECT_FALSE(e.picture.InfoHinterPic().visible());
    for (int g : kGroups) {
        SCOPED_TRACE(g);
        EXPECT_FALSE(to_flag(e.picture.InfoTaste(g).get("Pressed")));
        EXPECT_TRUE(to_flag(e.picture.InfoTaste(g).get("Redraw")));
    }
    EXPECT_TRUE(e.panel.reported().empty());
}

TEST(EffiInfoPanel, FormulasFollowTheModeAndTheBase) {
    struct Case {
        const char* name;
        int16_t status;
        int16_t modus;
        std::map<int, std::string> texts;
    };
    // The time shares are taken of the sum of B to G, so A and H are related to it without being
    // part of it.
    const std::string time_base = " / ( B + C + D + E + F + G )";
    const Case cases[] = {
        {"numbers",
         0,
         0,
         {{11, "Z = L * ( B + E + F + G )"},
          {12, "Y"},
          {13, "X"},
          {15, "V = Z - Y - X"},
          {21, "A = B + F + G"},
          {29, "I"},
          {41, "J = 100% * ( Y + W ) / ( L * ( B + E ) )"},
          {42, "K = 100% * Y / ( L * ( B  + E + F + G ) )"},
          {43, "L"}}},
        {"percent of Z",
         0,
         1,
         {{11, "Z% = 100%"},
          {12, "Y% = 100% * Y / Z"},
          {13, "X% = 100% * X / Z"},
          {14, "W% = 100% * W / Z"},
          {15, "V% = 100% * ( Z - Y - X ) / Z"},
          {21, "A% = 100% * ( B + F + G )" + time_base},
          {22, "B% = 100% * B" + time_base},
          {28, "H% = 100% * H" + time_base},
          {41, "J = 100% * ( Y + W ) / ( L * ( B + E ) )"},
          {42, "K = 100% * Y / ( L * ( B  + E + F + G ) )"},
          {43, "L"}}},
        {"percent of Y", 3, 1, {{12, "Y% = 100% * Y / Z"}, {13, "X% = 100% * X / Y"}, {14, "W% = 100% * W / Y"}}},
        {"numbers with bit 1", 2, 0, {{13, "X"}, {14, "W"}}},
    };
    // Status bit 1 (value 2) turns the base of X and W from Z to Y, but only in percent mode:
    // status 3 gives "X / Y", while status 2 in numbers mode still shows the plain "X". Y stays a
    // share of Z, and J, K and L read the same in both modes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModePanel e;
        e.panel.module.MainPictureStatus = c.status;
        e.info_key(10);
        // The panel is already open in numbers mode, so the percent cases also check that a mode
        // switch rewrites the formulas on an open panel.
        if (c.modus != 0) e.picture.ProzentTaste(10).Click();
        for (const auto& [row, text] : c.texts) EXPECT_EQ(caption(e.picture.InfoText(row)), text) << row;
    }
}

TEST(EffiInfoPanel, AClosedPanelKeepsItsTextsUntilOpened) {
    ModePanel e;
    e.info_key(10);
    ASSERT_EQ(caption(e.picture.InfoText(11)), "Z = L * ( B + E + F + G )");
    e.info_key(10);
    e.picture.ProzentTaste(10).Click();
    EXPECT_EQ(caption(e.picture.InfoText(11)), "Z = L * ( B + E + F + G )") << "closed: untouched";
    // Opening is what brings the texts up to date: the formulas are formed for the mode in force
    // now, not for the one in force when the panel was last closed.
    e.info_key(20);
    EXPECT_EQ(caption(e.picture.InfoText(11)), "Z% = 100%");
    EXPECT_EQ(caption(e.picture.InfoText(25)), "E% = 100% * E / ( B + C + D + E + F + G )");
}

TEST(EffiTexts, LanguageTextsAndTheTitleFont) {
    // Initialisation is held back so that the text file is in place before init() runs.
    EffiPanel e(false);
    e.panel.project_file("Texts/1.txt",
                         "QEL_MainPicture.Effi.10=Counts\nQEL_MainPicture.Effi.13=Good\n"
                         "QEL_MainPicture.Effi.43=Speed\nQEL_MainPicture.Effi.100=Explanations\n");
    e.init();
    MainPictureEffi& p = e.picture;
    const std::string value_before = caption(p.Wert(11));
    // Name and weight of the title are meant to spread to the other labels, its size is not. 26
    // here against 12 on BeschText(11) makes a wrongly copied size visible.
    p.Überschrift().set("FontName", "Arial");
    p.Überschrift().set("FontBold", false);
    p.Überschrift().set("FontSize", 26);
    p.BeschText(11).set("FontSize", 12);
    std::array<long, 6> told{};
    for (int w = 1; w <= 5; ++w) told[w] = p.Window(w).lets("NeueDaten");
    p.TexteAnzeigen();

    EXPECT_EQ(caption(p.ÜberText(10)), "Counts");
    EXPECT_EQ(caption(p.BeschText(13)), "Good");
    EXPECT_EQ(caption(p.BeschText(43)), "Speed");
    EXPECT_EQ(caption(p.InfoText(10)), "Explanations");
    EXPECT_EQ(caption(p.BeschText(21)), "QEL_MainPicture.Effi.21") << "a missing text shows its key";
    EXPECT_EQ(caption(p.ÜberText(40)), "QEL_MainPicture.Effi.40");
    for (const Label* l : {&p.ÜberText(10), &p.ÜberText(20), &p.ÜberText(40), &p.BeschText(11), &p.BeschText(29),
                           &p.InfoText(10), &p.InfoText(43)}) {
        SCOPED_TRACE(l->name());
        EXPECT_EQ(to_text(l->get("FontName")), "Arial");
        EXPECT_FALSE(to_flag(l->get("FontBold")));
    }
    EXPECT_EQ(to_double(p.BeschText(11).get("FontSize")), 12) << "the size stays the label's own";
    EXPECT_EQ(caption(p.Wert(11)), value_before) << "values are not labels of the texts";
    EXPECT_EQ(to_text(p.Wert(11).get("FontName")), "Lucida Sans Unicode");

    for (int w = 1; w <= 5; ++w) {
        SCOPED_TRACE(w);
        qel::Window& window = p.Window(w);
        // The heading's font goes to the rows, the description's to the title.
        EXPECT_EQ(font_of(window.BeschText(1)), font_of(p.ÜberText(10)));
        EXPECT_EQ(font_of(window.ÜberText()), font_of(p.BeschText(11)));
        // TexteAnzeigen gives each of the five window parts exactly one NeueDaten, part 4
        // included, whereas WerteAnzeigen leaves part 4 out.
        EXPECT_EQ(window.lets("NeueDaten"), told[w] + 1);
    }
    EXPECT_EQ(to_text(p.Window(1).ÜberText().get("FontName")), "Arial");
    EXPECT_EQ(to_double(p.Window(1).ÜberText().get("FontSize")), 12);
    EXPECT_FALSE(to_flag(p.Window(1).ÜberText().get("FontBold")));
    EXPECT_TRUE(e.panel.reported().empty());
}

TEST(EffiTexts, FontValuesThatAreNoFontFail) {
    Label l("Label");
    // The font travels as one text with name, size and weight separated by bars. A bar inside the
    // name forces the reader to split from the end; splitting at the first bar would cut the name
    // short.
    l.set("FontName", "Name|with bar");
    l.set("FontSize", 15.75);
    l.set("FontBold", true);
    Label copy("Copy");
    apply_font(copy, font_value(l));
    EXPECT_EQ(to_text(copy.get("FontName")), "Name|with bar");
    EXPECT_EQ(to_double(copy.get("FontSize")), 15.75);
    EXPECT_TRUE(to_flag(copy.get("FontBold")));
    // Covers no value, a number, too few fields, a size that is no number, a size of 0 and a
    // weight that is no flag.
    for (const Value& bad : {Value(), Value(12), Value("Arial"), Value("Arial|x|1"), Value("Arial|0|1"),
                             Value("Arial|12|yes"), Value("|12")}) {
        SCOPED_TRACE(to_text(bad));
        const long writes = copy.writes();
        EXPECT_THROW(apply_font(copy, bad), RuntimeError);
        // All fields have to be checked before the first one is set, so that a rejected value
        // leaves the label as it was and not half changed.
        EXPECT_EQ(copy.writes(), writes);
    }
}

}  // namespace
}  // namespace qel
