/*
 * Runs PanelRuntime over a small project written to a temporary directory and checks what a front
 * end would rely on: links, footer keys, machine changes, picture width, language direction and
 * variables. The fixture writes the files first, load_project reads them, and start builds the
 * picture, so changes to Runtime.ini must come before loading. Results are read mostly from the
 * runtime's log, where connect and disconnect entries reveal when a host was built or ended. Since
 * the picture has two links, two disconnects stand for one host that ended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A small project of machine 1 with the standard picture.
class PanelRuntimeTest : public ::testing::Test {
protected:
    // Declared in the fixture, so it outlives the runtimes that the test bodies create over it.
    TempDir dir;
    // Runtime.ini with one line replaced (to = "" drops it).
    void edit_ini(const std::string& from, const std::string& to) {
        std::string ini = read_file(dir.path() / "Runtime.ini");
        // from must occur in the file: otherwise find gives npos and replace throws
        // std::out_of_range. Callers include the trailing line break in from, so that an empty to
        // removes the whole line and leaves no blank one.
        ini.replace(ini.find(from), from.size(), to);
        write_file(dir.path() / "Runtime.ini", ini);
    }
    void SetUp() override { write_project(dir.path(), "MAC01"); }
    // A project whose machine 1 has topic on drive C.
    static void write_project(const std::filesystem::path& at, const std::string& topic) {
        // The tests count on these values: machine 1 of 1, shift 2, English as the current
        // language, 15 twips per pixel and a fixed width of 1280. edit_ini searches for these
        // lines literally, so changing their text here breaks the tests that edit them.
        write_file(at / "Runtime.ini",
                   "[Screen]\nTwipsPerPixelX=15\nTwipsPerPixelY=15\n[Drives]\nC=drive_c\nD=drive_d\n"
                   "[DataCollection]\nSheets=Sheets\n[Languages]\nCurrent=1\n1=English\n2=Deutsch\n"
                   "[Variables]\nCh-1.intern<.aktuelle_maschine>=1\nCh-1.intern<.angewaehlteschicht>=2\n"
                   "Ch-1.param_client<.hinter_bde>=false\nCh-1.param_client<.arabisch>=false\n"
                   "Ch-1.param_client<.formatdatum>=1\nparameter<.aufloesung>=1280\n"
                   "parameter<.maschinenbez_1>=\"Wrapper A\"\nparameter<.maschinenanzahl>=1\n"
                   "tr1<.dateforarchive>=\"\"\n");
        write_file(at / "Parameter" / "Program.ini", "[Machine1]\r\nQELMainPictureStatus=0\r\n");
        write_file(at / "drive_c" / "WexolQEL" / "WQel.ini", "[M01]\r\nTopic=" + topic + "\r\n");
        write_file(at / "Texts" / "2.txt", "Key=Taste\n");
        // F3 alone gets a footer picture; the footer test uses key 4 as its empty slot.
        write_file(at / "QEL_MainPictureExt" / "QEL_MainPictureExt.ini",
                   "[Machine1]\r\nF3=true\r\n[Footer]\r\nF3=Standard\\F3_1280.gif\r\n");
    }
};

// Follows one runtime through its whole life: variables and screen scale are ready after
// construction, the host exists between start and terminate, and terminate must give back each
// subscription.
TEST_F(PanelRuntimeTest, RunsThePanelOverTheProject) {
    PanelRuntime panel(load_project(dir.path()));
    EXPECT_EQ(panel.host(), nullptr);
    EXPECT_EQ(panel.module().screen.TwipsProPixelX, 15.0f);
    EXPECT_EQ(as_value(panel.variables().ReadVariable("Ch-1.intern<.angewaehlteschicht>")), Value::number(2));

    panel.start();
    ASSERT_NE(panel.host(), nullptr);
    EXPECT_EQ(panel.find("MainPicture"), panel.host());
    EXPECT_EQ(panel.find("Other"), nullptr);
    EXPECT_FALSE(panel.click("MainPicture/NoSuchKey"));

    // The picture's two links subscribed to shift 2 under their names.
    std::vector<std::string> links;
    // The log keeps the order of connecting, so this compares both the names and their sequence.
    // In the item checked below, MAC01_2d is formed from the topic in WQel.ini and the selected
    // shift 2.
    for (const auto* e : panel.log().of_kind("connect")) links.push_back(to_text(*e->field("link")));
    EXPECT_EQ(links, (std::vector<std::string>{"SchichtQel", "DatenQel"}));
    EXPECT_EQ(to_text(*panel.log().of_kind("connect")[0]->field("item")), "MAC01_2d!B7,B8-C8");

    // Standard picture: footer key 3 opens screen 1000 + 100 x machine + 3.
    panel.footer(3);
    auto opened = panel.log().of_kind("open-picture");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(*opened[0]->field("screen"), Value::number(1103));

    panel.language(2);
    EXPECT_EQ(panel.texts().current(), 2);
    EXPECT_EQ(panel.texts().Text("@Key"), "Taste");

    panel.terminate();
    EXPECT_EQ(panel.host(), nullptr);
    // One disconnect for each of the two links connected above; the sheet side must hold no item
    // afterwards either.
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), 2u);
    EXPECT_TRUE(panel.sheets().connected_items().empty());
}

TEST_F(PanelRuntimeTest, DeliversSheetsToThePicture) {
    PanelRuntime panel(load_project(dir.path()));
    // Fills the three cells of the item the picture subscribes to, B7,B8-C8. Times are fractions
    // of a day: 0.25 is 06:00 and 14.0 / 24 is 14:00.
    panel.sheets().set_cell("MAC01_2d", "B7", Value::date(serial_from_civil(2024, 6, 14)));
    panel.sheets().set_cell("MAC01_2d", "B8", Value::date(0.25));
    panel.sheets().set_cell("MAC01_2d", "C8", Value::date(14.0 / 24));
    panel.start();
    panel.deliver();
    // Whatever the picture shows, a delivery runs to its end and leaves no event behind.
    EXPECT_TRUE(panel.events().empty());
    // An empty queue alone would not prove success: a handler could have failed, or the settling
    // could have been cut off at its limit. Both would leave an entry in the log.
    EXPECT_TRUE(panel.log().of_kind("event-failure").empty());
    EXPECT_TRUE(panel.log().of_kind("settle-limit").empty());
}

// Each runtime names files through its own drives: a second runtime over another
// project leaves the first one's drive C where it was.
TEST_F(PanelRuntimeTest, TwoRuntimesInOneProcessKeepTheirOwnDrives) {
    TempDir other_dir;
    write_project(other_dir.path(), "MAC07");
    // Both runtimes are constructed before either starts. If they shared one drive table, the
    // second load would redirect drive C, and the first would then read MAC07 from the other
    // project's WQel.ini.
    PanelRuntime first(load_project(dir.path()));
    PanelRuntime second(load_project(other_dir.path()));
    first.start();
    second.start();
    for (auto [runtime, item] : {std::pair{&first, "MAC01_2d!B7,B8-C8"}, std::pair{&second, "MAC07_2d!B7,B8-C8"}}) {
        SCOPED_TRACE(item);
        auto connects = runtime->log().of_kind("connect");
        ASSERT_FALSE(connects.empty());
        EXPECT_EQ(to_text(*connects[0]->field("item")), item);
    }
}

TEST_F(PanelRuntimeTest, FooterKeysNotInUseDoNothing) {
    PanelRuntime panel(load_project(dir.path()));
    EXPECT_FALSE(panel.footer_key_in_use(3)) << "no footer before start";
    panel.start();
    // Key 3 has a picture; key 4 is an empty slot whose KeyScreen still names screen 1104.
    EXPECT_TRUE(panel.footer_key_in_use(3));
    // Being in use depends on the slot having a picture, not on its screen number. footer(4) must
    // therefore return false and log no open-picture, although a screen number could be formed for
    // it.
    EXPECT_FALSE(panel.footer_key_in_use(4));
    EXPECT_TRUE(panel.footer_key_in_use(21)) << "the footer's own help key";
    EXPECT_FALSE(panel.footer(4));
    EXPECT_TRUE(panel.log().of_kind("open-picture").empty());
    EXPECT_TRUE(panel.footer(3));
    ASSERT_EQ(panel.log().of_kind("open-picture").size(), 1u);
}

// The machine key's screen (1000 + 100 x machine + 9) of a panel of several machines leads
// to the next machine; every other screen is the HMI's own.
TEST_F(PanelRuntimeTest, TheMachineKeysScreenLeadsToTheNextMachine) {
    // next is the machine that the screen leads to, or 0 when it leads to none. Machine 1's key
    // gives 1000 + 100 + 9 = 1109; machine 3's gives 1000 + 300 + 9 = 1309 and wraps round to 1.
    // With machine 2 current, 1109 does not match, as its own key is 1209.
    struct Case {
        const char* name;
        int machine, count, screen, next;
    } cases[] = {
        {"the first of three", 1, 3, 1109, 2},     {"the last leads to the first", 3, 3, 1309, 1},
        {"another key's screen", 1, 3, 1103, 0},   {"another machine's key", 2, 3, 1109, 0},
        {"a panel of one machine", 1, 1, 1109, 0},
    };
    // One runtime serves all the cases without being started: machine_after reads the variables at
    // each call, so defining them anew is enough.
    PanelRuntime panel(load_project(dir.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.variables().define("Ch-1.intern<.aktuelle_maschine>", Value(c.machine));
        panel.variables().define("parameter<.maschinenanzahl>", Value(c.count));
        EXPECT_EQ(panel.machine_after(c.screen), c.next);
    }

    // Machine 2 needs its own section with a topic before the picture is built for it. The file is
    // replaced after load_project but before start, and the last case above has left machine 1
    // current.
    write_file(dir.path() / "drive_c" / "WexolQEL" / "WQel.ini", "[M01]\r\nTopic=MAC01\r\n[M02]\r\nTopic=MAC02\r\n");
    panel.variables().define("parameter<.maschinenbez_2>", Value::text("Wrapper B"));
    panel.start();
    panel.show_machine(2);
    EXPECT_EQ(panel.machine_designation(), "Wrapper B");
    ASSERT_NE(panel.host(), nullptr);
    const auto connects = panel.log().of_kind("connect");
    ASSERT_FALSE(connects.empty());
    // The log still holds the first picture's connects, so the last entry is the one to look at.
    // rfind with position 0 tests for a prefix: the result is 0 exactly when the item begins with
    // MAC02_.
    EXPECT_EQ(to_text(*connects.back()->field("item")).rfind("MAC02_", 0), 0u) << "the new picture reads machine 2";
}

TEST_F(PanelRuntimeTest, SelectNeedsTheSelectorAsking) {
    PanelRuntime panel(load_project(dir.path()));
    panel.start();
    ASSERT_NE(panel.selector(), nullptr) << "the picture has a selector, hidden";
    EXPECT_FALSE(panel.selector_shown());
    // A hidden selector has asked for nothing, so the choice is refused and the archive date
    // variable must keep its empty text.
    EXPECT_FALSE(panel.select("12062402"));
    EXPECT_EQ(as_value(panel.variables().ReadVariable("tr1<.dateforarchive>")), Value::text(""));
}

TEST(PictureWidth, LargestPictureThatFitsTheScreen) {
    struct Row {
        int width, height, picture;
    };
    // Both dimensions must fit: 1280 needs a height of 1024 and 1024 needs 768. So 1280 x 800
    // falls back to 1024, and one line less than 768 gives 800. The smallest width is also the
    // answer when nothing fits, as for 640 x 480.
    for (const Row& row : {Row{1920, 1080, 1280}, Row{1280, 1024, 1280}, Row{1280, 800, 1024}, Row{1024, 768, 1024},
                           Row{1024, 767, 800}, Row{800, 600, 800}, Row{640, 480, 800}}) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        EXPECT_EQ(picture_width_for(row.width, row.height), row.picture);
    }
}

TEST_F(PanelRuntimeTest, ThePictureWidthFollowsTheScreenUnlessRuntimeIniFixesIt) {
    {
        PanelRuntime fixed(load_project(dir.path()));
        fixed.start();
        // A width set in Runtime.ini is kept even on a smaller screen; the caller gets a warning
        // naming the picture's size and the screen's. On a screen large enough the text is empty.
        const std::string warning = fixed.fit_screen(1024, 768);
        EXPECT_NE(warning.find("1280 x 1024"), std::string::npos) << warning;
        EXPECT_NE(warning.find("1024 x 768"), std::string::npos) << warning;
        EXPECT_EQ(fixed.host()->width(), 1280 * 15);
        EXPECT_EQ(fixed.fit_screen(1920, 1200), "");
    }
    // Without the line the width is free to follow the screen. Until a screen is fitted, the
    // variable holds 1280.
    edit_ini("parameter<.aufloesung>=1280\n", "");
    PanelRuntime panel(load_project(dir.path()));
    EXPECT_EQ(as_value(panel.variables().ReadVariable("parameter<.aufloesung>")), Value(1280)) << "headless size";
    panel.start();
    const MainPicture* first = panel.host();
    EXPECT_EQ(panel.fit_screen(1024, 768), "");
    EXPECT_EQ(as_value(panel.variables().ReadVariable("parameter<.aufloesung>")), Value(1024));
    ASSERT_NE(panel.host(), nullptr);
    EXPECT_EQ(panel.host()->width(), 1024 * 15) << "the running picture was built anew for the screen";
    // Two disconnects show that the old host ended once. The second fit with the same size must
    // leave this count alone, since a rebuild would drop and renew the subscriptions for nothing.
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), 2u) << (first ? "the first host ended" : "");
    EXPECT_EQ(panel.fit_screen(1024, 768), "");
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), 2u) << "the same width builds nothing anew";
}

// On a screen, a refused width gives way to the largest allowed one that fits it.
TEST_F(PanelRuntimeTest, ARefusedPictureWidthGivesWayToTheLargestThatFitsTheScreen) {
    // 900 is not one of the picture widths. On 1100 x 800 the 1280 picture does not fit but 1024 x
    // 768 does, so 1024 replaces it, without a warning from fit_screen.
    edit_ini("parameter<.aufloesung>=1280\n", "parameter<.aufloesung>=900\n");
    PanelRuntime panel(load_project(dir.path()));
    EXPECT_EQ(panel.fit_screen(1100, 800), "");
    EXPECT_EQ(as_value(panel.variables().ReadVariable("parameter<.aufloesung>")), Value(1024));
    panel.start();
    EXPECT_EQ(panel.host()->width(), 1024 * 15);
    size_t refusals = 0;
    // Counts only messages that quote the refused value. The text field is tested first because a
    // message entry may lack it. Fitting and starting both deal with the width, yet the refusal
    // must be reported once.
    for (const LogEntry* m : panel.log().of_kind("message"))
        refusals += m->field("text") && to_text(*m->field("text")).find("=900 ") != std::string::npos;
    EXPECT_EQ(refusals, 1u) << "one message, though the screen was fitted before the start";
}

TEST_F(PanelRuntimeTest, ARightToLeftLanguageMirrorsTheWholeScreen) {
    edit_ini("2=Deutsch\n", "2=Deutsch\n3=Arabic\n");
    // The project asks for right to left, but the current language is still 1, English. The check
    // after loading shows that the language decides and overrides the value in the file.
    edit_ini("Ch-1.param_client<.arabisch>=false\n", "Ch-1.param_client<.arabisch>=true\n");
    PanelRuntime panel(load_project(dir.path()));
    const std::string rtl = "Ch-1.param_client<.arabisch>";
    EXPECT_EQ(as_value(panel.variables().ReadVariable(rtl)), Value(false)) << "English runs left to right";
    panel.start();
    // The picture mirrors its language labels by their alignment.
    const std::string title = "MainPicture/QEL_MainPictureExtNorm/Überschrift";
    // Gives -1 when the label is not found, so a missing label fails the range check below instead
    // of being dereferenced. The label is looked up at each call because a change of direction
    // replaces the host and its controls.
    auto alignment = [&] { return panel.find(title) ? to_int16(panel.find(title)->get("Alignment")) : -1; };
    const int left_to_right = alignment();
    ASSERT_GE(left_to_right, 0);
    ASSERT_LE(left_to_right, 2);

    panel.language(3);
    EXPECT_EQ(as_value(panel.variables().ReadVariable(rtl)), Value(true));
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), 2u) << "a new host";
    // Mirrored alignments lie 3 above the plain ones: 0, 1 and 2 become 3, 4 and 5. That is why
    // the starting value had to be within 0 to 2.
    EXPECT_EQ(alignment(), left_to_right + 3) << "the picture is mirrored";

    panel.language(2);  // back to left to right
    EXPECT_EQ(as_value(panel.variables().ReadVariable(rtl)), Value(false));
    EXPECT_EQ(alignment(), left_to_right);
    // Taken as a snapshot, since the two changes of direction have already logged disconnects.
    // German to English keeps the direction, so the count must not grow.
    const size_t rebuilt = panel.log().of_kind("disconnect").size();
    panel.language(1);  // the same direction: no new host
    EXPECT_EQ(panel.log().of_kind("disconnect").size(), rebuilt);
}

// What the front end shows of the HMI variables, as they are defined or not.
TEST_F(PanelRuntimeTest, TheFrontEndReadsTheVariablesItShowsByName) {
    struct Case {
        const char* what;
        const char* variable;
        Value value;  // Empty: defined empty
        int width;
        bool right_to_left;
        std::string designation;
        int format;
    };
    // A null variable leaves the project's definitions alone. An empty or unreadable value falls
    // back: the text "wide" gives the width 1280, an empty direction follows English, and an empty
    // date format gives 1. Machine 2 has no designation in the project, so its text is empty.
    const Case cases[] = {
        {"as the project defines them", nullptr, Value(), 1280, false, "Wrapper A", 1},
        {"another width", "parameter<.aufloesung>", Value(800), 800, false, "Wrapper A", 1},
        {"a width that is no number", "parameter<.aufloesung>", Value("wide"), 1280, false, "Wrapper A", 1},
        {"no direction: the language's", "Ch-1.param_client<.arabisch>", Value(), 1280, false, "Wrapper A", 1},
        {"right to left", "Ch-1.param_client<.arabisch>", Value(true), 1280, true, "Wrapper A", 1},
        {"a machine without a designation", "Ch-1.intern<.aktuelle_maschine>", Value(2), 1280, false, "", 1},
        {"another date format", "Ch-1.param_client<.formatdatum>", Value(2), 1280, false, "Wrapper A", 2},
        {"no date format", "Ch-1.param_client<.formatdatum>", Value(), 1280, false, "Wrapper A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new runtime for each case, because a defined variable would otherwise carry over into
        // the next one.
        PanelRuntime panel(load_project(dir.path()));
        if (c.variable) panel.variables().define(c.variable, c.value);
        EXPECT_EQ(panel.picture_width(), c.width);
        EXPECT_EQ(panel.right_to_left(), c.right_to_left);
        EXPECT_EQ(panel.machine_designation(), c.designation);
        EXPECT_EQ(panel.date_format(), c.format);
    }
}

// A front end given at construction serves the screen changes, the help and the browsers.
TEST_F(PanelRuntimeTest, TheFrontEndGivenAtConstructionServesScreensHelpAndBrowsers) {
    // Creates no browser: the test compares only the factory's address with the one the services
    // hold.
    struct Browsers : BrowserFactory {
        std::unique_ptr<Browser> CreateBrowser(const Control&) override { return nullptr; }
    };
    // Keeps the screens and help texts it is given so that they can be checked. It is declared
    // before the panel and so outlives it, which the pointers kept in the panel's services need.
    struct Recorded : FrontEnd {
        Browsers browsers_served;
        std::vector<int> screens;
        std::vector<std::string> help_texts;
        MessageService* messages() override { return nullptr; }
        BrowserFactory* browsers() override { return &browsers_served; }
        void open_picture(int16_t screen) override { screens.push_back(screen); }
        void show_help(const std::string&, const std::string& text) override { help_texts.push_back(text); }
    } front_end;
    PanelRuntime panel(load_project(dir.path()), &front_end);
    EXPECT_EQ(panel.module().services.browsers, &front_end.browsers_served);
    // Works without start, as the front end is connected at construction. The call must reach the
    // front end and also be logged, so a front end does not replace the log entry.
    panel.paths().OpenPicture(1101);
    EXPECT_EQ(front_end.screens, std::vector<int>{1101});
    EXPECT_EQ(panel.log().of_kind("open-picture").size(), 1u) << "logged as well";
    const std::unique_ptr<OnlineHelp> help = panel.help().create();
    int16_t position = 0, resolution = 0;
    std::string folder;
    // Init comes before Start, and both work on the same position and folder variables.
    help->Init(position, folder, resolution);
    help->Start(position, folder);
    ASSERT_EQ(front_end.help_texts.size(), 1u);
    EXPECT_EQ(front_end.help_texts[0], "") << "the fresh description";
}

}  // namespace
}  // namespace qel
