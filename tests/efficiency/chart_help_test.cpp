// The efficiency picture's chart address hand-over and its online help: the help
// description file of one request, the help key shown pressed while the help runs,
// and a help component that cannot be created.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/prod_verlauf.h"
#include "efficiency/effi_sheet.h"

namespace qel::testing {
namespace {

// The demo's template "file:QEL_ProductionChart/chart.html?M1=WA-0417;MP=1;View=day".
Array2D demo_chart_string() {
    const std::string text = "file:QEL_ProductionChart/chart.html?M1=WA-0417;MP=1;View=day";
    Array2D a(static_cast<int>(text.size() / 2 + 2), 1);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        a.at(static_cast<int>(i / 2), 0) = Value(static_cast<unsigned char>(text[i]) | high << 8);
    }
    for (int c = static_cast<int>((text.size() + 1) / 2); c < a.columns(); ++c) a.at(c, 0) = Value(0);
    return a;
}

TEST(ChartHelp, TheAddressTakesTheTemplateAndThePicturesShiftValues) {
    EffiPanel t;
    t.panel.variables.define("tr1<.chartstring>", demo_chart_string());
    t.picture.chart().set_serial("wa-0417");
    t.picture.chart().set_shift_date("14.06.2024");
    t.picture.chart().set_shift_number("2");
    t.picture.chart().set_language("LDE");
    t.panel.forget_reports();
    int16_t part = 4;
    EXPECT_EQ(t.picture.AdresseFuerProdukctioChart(part),
              "file:QEL_ProductionChart/chart.html?MH=wa-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LDE;View=day;"
              "Width=0;Height=0");
    EXPECT_TRUE(t.panel.reports().empty());

    t.picture.chart().set_serial("WA-0418");
    EXPECT_EQ(t.picture.AdresseFuerProdukctioChart(part), "") << "a machine the template does not name";

    PicturePanel& p = t.panel;
    p.variables.define("tr1<.chartstring>", Value("no array"));
    t.picture.chart().set_serial("wa-0417");
    EXPECT_EQ(t.picture.AdresseFuerProdukctioChart(part), "");
    ASSERT_EQ(p.reports().size(), 1u);
    EXPECT_EQ(p.reports()[0].number, err::TypeMismatch);
    EXPECT_EQ(p.reports()[0].procedure, "E AdresseFuerProdukctioChart");
}

// The intake hands each shift's address to window part 4. A machine the template does
// not name shows the window's "none" state: the chart view is cleared (no last page, no
// old failure text) and nothing is loaded, also when a page completes late.
TEST(ChartHelp, AMachineNotInTheChartStringClearsTheChartView) {
    EffiPanel t;
    t.panel.variables.define("tr1<.chartstring>", demo_chart_string());
    t.picture.chart().set_available(true);
    t.picture.chart().set_serial("WA-0417");
    ProdVerlauf& view = t.picture.Window(4).ProdVerlauf();
    deliver(t, EffiSheet{});
    t.panel.settle();
    const std::string address = to_text(view.WebBrowser().get("Url"));
    ASSERT_EQ(address.rfind("file:QEL_ProductionChart/chart.html?MH=WA-0417;", 0), 0u) << address;
    ASSERT_TRUE(view.LabelFehler().visible()) << "the page is missing: its failure text shows";

    shift_header(t);
    t.picture.chart().set_serial("WA-0418");
    const size_t navigations = t.panel.log.of_kind("navigate").size();
    deliver(t, EffiSheet{});
    t.panel.settle();
    EXPECT_EQ(t.picture.chart().address(), "");
    EXPECT_FALSE(view.LabelFehler().visible());
    EXPECT_FALSE(view.WebBrowser().visible());
    EXPECT_EQ(t.panel.log.of_kind("navigate").size(), navigations) << "nothing is loaded";
    view.WebBrowser_NavigateComplete2(address);
    EXPECT_FALSE(view.LabelFehler().visible()) << "a late page of the old address";
    EXPECT_FALSE(view.WebBrowser().visible());
    EXPECT_TRUE(t.panel.reported().empty()) << t.panel.reported().front();
}

TEST(ChartHelp, AnUnknownChartStringIsReportedOnce) {
    EffiPanel t;
    t.picture.chart().set_serial("WA-0417");
    t.panel.forget_reports();
    int16_t part = 4;
    EXPECT_EQ(t.picture.AdresseFuerProdukctioChart(part), "");
    ASSERT_EQ(t.panel.reports().size(), 1u);
    EXPECT_EQ(t.panel.reports()[0].procedure, "E AdresseFuerProdukctioChart");
}

// Window part 4 as the presets start it (1 collapsed, 2 expanded), with the demo's
// chart string and a shift's first data, which asks for the first page.
struct ChartPanel : EffiPanel {
    explicit ChartPanel(int modus) : EffiPanel(false) {
        std::filesystem::create_directories(panel.project / "QEL_ProductionChart");
        write_file(panel.drive_c / "WexolPresets.ini",
                   "[QEL_MainEffi]\r\nWindowModus4=" + std::to_string(modus) + "\r\n");
        init();
        panel.variables.define("tr1<.chartstring>", demo_chart_string());
        picture.chart().set_serial("WA-0417");
        deliver(*this, EffiSheet{});
        panel.settle();
    }
    [[nodiscard]] const BrowserControl& browser() { return picture.Window(4).ProdVerlauf().WebBrowser(); }
    [[nodiscard]] std::vector<std::string> navigations() const {
        std::vector<std::string> urls;
        for (const LogEntry* e : panel.log.of_kind("navigate")) urls.push_back(to_text(*e->field("url")));
        return urls;
    }
    void title_key() {
        int16_t part = 4;
        picture.Window_TasteClick(part);
        panel.settle();
    }
};

// A part that starts collapsed lays its browser out at the collapsed height; once
// expanded it has the view of an expanded start, and the page is asked for again with
// that size, once: collapsing and expanding again leaves the size and asks nothing.
TEST(ChartHelp, AnExpandedChartPartHasTheFullViewHoweverItStarted) {
    ChartPanel expanded(2);
    ChartPanel collapsed(1);
    ASSERT_EQ(expanded.navigations().size(), 1u);
    ASSERT_EQ(collapsed.navigations().size(), 1u);
    ASSERT_LT(collapsed.browser().height(), expanded.browser().height());

    collapsed.title_key();
    EXPECT_EQ(collapsed.browser().height(), expanded.browser().height());
    EXPECT_EQ(collapsed.browser().width(), expanded.browser().width());
    const std::string full = expanded.navigations().back();
    const std::string height = "Height=" + to_text(expanded.picture.Window(4).get_member("WebHeight"));
    EXPECT_NE(full.find(height), std::string::npos) << full;
    EXPECT_EQ(collapsed.navigations(), (std::vector<std::string>{collapsed.navigations().front(), full}));
    EXPECT_EQ(collapsed.picture.chart().address(), full);

    for (ChartPanel* t : {&collapsed, &expanded}) {
        const std::vector<std::string> before = t->navigations();
        t->title_key();
        t->title_key();
        EXPECT_EQ(to_int16(t->picture.Window(4).get_member("AnzeigeStatus")), 2);
        EXPECT_EQ(t->navigations(), before) << "the size did not change";
        EXPECT_EQ(t->browser().height(), expanded.browser().height());
    }
    EXPECT_TRUE(collapsed.panel.reported().empty()) << collapsed.panel.reported().front();
}

struct HelpPanel : EffiPanel {
    std::vector<bool> pressed_while_shown;  // footer key 21 while the help was shown
    std::vector<std::string> files_shown;

    // With the production chart folder the picture builds window parts 1 to 4.
    // presets: the operator's presets file, if any.
    explicit HelpPanel(bool chart = false, const std::string& presets = "") : EffiPanel(false) {
        if (chart) std::filesystem::create_directories(panel.project / "QEL_ProductionChart");
        if (!presets.empty()) write_file(panel.drive_c / "WexolPresets.ini", presets);
        init();
        Footer& f = picture.Fußzeile();
        f.set_placement(0, 14400, 19200, 960);
        for (int k : {1, 2, 3}) f.set("KeyEnabled", k, true);
        f.set("KeyHelp", 1, "Alarms");
        f.set("KeyHelp", 3, "Shift report");  // key 2 has no help entry
        f.set("KeyHelp", 4, "Trend");         // key 4 is not in use
        panel.front_end.on_help = [this](const std::string& file, const std::string&) {
            pressed_while_shown.push_back(to_flag(picture.Fußzeile().get("KeyPressed", 21)));
            files_shown.push_back(file);
        };
        panel.forget_reports();
    }
    void press_help() {
        int16_t key = 21;
        picture.Fußzeile_TasteClick(key);
    }
    [[nodiscard]] std::string help_text() const {
        const std::vector<const LogEntry*> help = panel.log.of_kind("help");
        return help.empty() ? std::string("(no help)") : to_text(*help.back()->field("text"));
    }
};

const std::string kFooterSections =
    "[1]\r\nName=Footer\r\nIndex=0\r\nHeight=960\r\nLeft=0\r\nTop=14400\r\nWidth=19200\r\n"
    "[2]\r\nName=FooterKey\r\nIndex=1\r\nHeight=840\r\nLeft=60\r\nTop=60\r\nWidth=1535\r\n"
    "ContainerName=Footer\r\nContainerIndex=0\r\nTag=Alarms\r\n"
    "[3]\r\nName=FooterKey\r\nIndex=3\r\nHeight=840\r\nLeft=3250\r\nTop=60\r\nWidth=1535\r\n"
    "ContainerName=Footer\r\nContainerIndex=0\r\nTag=Shift report\r\n";

TEST(ChartHelp, TheInfoPanelShownLeavesOnlyTheFooterInTheHelp) {
    HelpPanel t;
    t.picture.Window(1).set("Visible", true);
    t.picture.InfoHinterPic().set("Visible", true);
    t.press_help();
    EXPECT_EQ(t.help_text(), kFooterSections);
    EXPECT_EQ(t.pressed_while_shown, std::vector<bool>{true});
    EXPECT_FALSE(to_flag(t.picture.Fußzeile().get("KeyPressed", 21)));
    EXPECT_TRUE(t.panel.reports().empty());
    ASSERT_EQ(t.files_shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(t.files_shown[0])) << "the help cleans its file up";

    // A second help starts a fresh file.
    t.press_help();
    EXPECT_EQ(t.help_text(), kFooterSections);
}

TEST(ChartHelp, TheInfoPanelHiddenAsksEachVisibleWindowPart) {
    HelpPanel t;
    t.picture.InfoHinterPic().set("Visible", false);
    for (int i = 1; i <= 5; ++i) t.picture.Window(i).set("Visible", i == 2 || i == 4);
    t.press_help();
    // The footer's sections, then those of the visible window parts 2 and 4 in turn.
    EXPECT_TRUE(t.panel.reported().empty()) << t.panel.reported().front();
    const std::string text = t.help_text();
    ASSERT_EQ(text.rfind(kFooterSections, 0), 0u) << text;
    const size_t second = text.find("Name=WindowPart\r\nIndex=2\r\n"),
                 fourth = text.find("Name=WindowPart\r\nIndex=4\r\n");
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(fourth, std::string::npos) << text;
    EXPECT_LT(second, fourth);
    EXPECT_EQ(text.find("Name=WindowPart\r\nIndex=1\r\n"), std::string::npos) << "hidden window parts take no part";
    EXPECT_FALSE(to_flag(t.picture.Fußzeile().get("KeyPressed", 21)));
}

// The whole description of one request with the info panel closed: the footer's
// sections, then each of window parts 1 to 4 as the picture shows them, numbered on.
TEST(ChartHelp, TheWholeFileOfAHelpRequestWithFourWindowParts) {
    // Window part 1 expanded with two rows, 4 (the chart) expanded, 2 and 3 collapsed.
    HelpPanel t(true, "[QEL_MainEffi]\r\nWindowModus1=2\r\nWindowRows1=2\r\nWindowModus4=2\r\n");
    ASSERT_EQ(t.picture.column().count(), 4);
    ASSERT_FALSE(t.picture.InfoHinterPic().visible());
    t.press_help();
    EXPECT_TRUE(t.panel.reported().empty()) << t.panel.reported().front();

    // Sections numbered from n on, one line each entry.
    int n = 4;
    auto section = [&](const std::vector<std::string>& lines) {
        std::string text = "[" + std::to_string(n++) + "]\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    };
    // A part's place, then its container; the window's title and keys are in the window.
    auto in_window = [](int w, const std::string& tag) {
        return std::vector<std::string>{"ContainerName=WindowPart", "ContainerIndex=" + std::to_string(w),
                                        "Tag=QEL_MainPicture.Effi." + tag};
    };
    auto window = [&](int w, int height, int top) {
        std::string text = section({"Name=WindowPart", "Index=" + std::to_string(w), "Height=" + std::to_string(height),
                                    "Left=8175", "Top=" + std::to_string(top), "Width=10830"});
        std::vector<std::string> title = {"Name=WindowPartText",
                                          "Index=" + std::to_string(10 * w),
                                          "Height=405",
                                          "Left=1485",
                                          "Top=30",
                                          "Alignment=7",
                                          "Width=6135"};
        for (const std::string& line : in_window(w, std::to_string(10 * w + 100))) title.push_back(line);
        return text + section(title);
    };
    auto key = [&](int index, int left, const char* tag) {
        std::vector<std::string> lines = {"Name=WindowPartPart",
                                          "Index=" + std::to_string(index),
                                          "Height=435",
                                          "Left=" + std::to_string(left),
                                          "Top=0",
                                          "Width=480"};
        for (const std::string& line : in_window(1, tag)) lines.push_back(line);
        return section(lines);
    };
    // Window part 1 (1335 high) hangs from the column's top; a 240-twip gap (16 whole
    // pixels) follows an expanded part and goes before one, collapsed neighbours sit 30
    // twips apart.
    std::string expected = kFooterSections + window(1, 1335, 3570);
    expected += key(13, 990, "207");  // minus
    expected += key(12, 495, "206");  // plus
    expected += key(11, 0, "205");    // collapse/expand
    expected += window(2, 435, 3570 + 1335 + 240);
    expected += window(3, 435, 3570 + 1335 + 240 + 435 + 30);
    expected += window(4, 2955, 3570 + 1335 + 240 + 435 + 30 + 435 + 240);
    EXPECT_EQ(t.help_text(), expected);
}

TEST(ChartHelp, AHelpThatCannotBeCreatedIsReportedStepByStepAndTheKeyReleased) {
    HelpPanel t;
    t.picture.InfoHinterPic().set("Visible", true);
    t.panel.stand_ins.help.available = false;
    t.press_help();
    std::vector<int> numbers;
    for (const Report& r : t.panel.reports()) {
        EXPECT_EQ(r.procedure, "OnlineHilfe");
        numbers.push_back(r.number);
    }
    // Creation, Objekt, Init; the footer has no folder to write into; Start, Schluss.
    EXPECT_EQ(numbers, (std::vector<int>{err::ObjectNotSet, err::ObjectNotSet, err::ObjectNotSet, err::BadFileName,
                                         err::ObjectNotSet, err::ObjectNotSet}));
    EXPECT_TRUE(t.panel.log.of_kind("help").empty());
    EXPECT_FALSE(to_flag(t.picture.Fußzeile().get("KeyPressed", 21)));
}

}  // namespace
}  // namespace qel::testing
