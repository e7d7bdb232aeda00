// The production chart view: its layout from the control's size, the title check of a
// completed page, the failure text, navigations that stop a page still loading, and the
// view of an ended picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/prod_verlauf.h"
#include "shared/procedure.h"
#include "support/panel.h"

namespace qel::testing {
namespace {

// A browser whose pages the test completes; calls go to the journal of its factory.
struct FakeDocument : BrowserDocument {
    std::string title;
    // -1 means never set, which lets a test tell an untouched page from a coloured one.
    int32_t background = -1;
    std::string Title() override { return title; }
    void SetBackground(int32_t colour) override { background = colour; }
};

// Loading is a plain flag: Navigate raises it, and Stop or complete lowers it. Nothing finishes by
// itself, so a test can look at the view while a page is still loading.
struct FakeBrowser : Browser {
    explicit FakeBrowser(std::vector<std::string>& journal) : journal(journal) {}
    // Refers to the factory's vector, so the factory has to outlive each browser it makes.
    std::vector<std::string>& journal;
    bool busy = false;
    std::shared_ptr<FakeDocument> document;
    bool Busy() override { return busy; }
    void Stop() override {
        // Stopping only clears the flag and sends no completion, so a stopped page never reaches
        // the view.
        journal.push_back("stop");
        busy = false;
    }
    void Navigate(const std::string& url) override {
        journal.push_back("navigate " + url);
        busy = true;
    }
    std::shared_ptr<BrowserDocument> Document() override {
        // Noted before the check below, so that an attempt to take a document that does not exist
        // shows in the journal too.
        journal.push_back("document");
        if (!document) raise(err::ObjectNotSet);
        return document;
    }
    // The page completes at url with title.
    void complete(const std::string& url, const std::string& title) {
        // Flag and document are set before the event is raised, because the handler asks for the
        // document and its title during that call. The document is a new one, so its background
        // starts at -1 again for each page.
        busy = false;
        document = std::make_shared<FakeDocument>();
        document->title = title;
        NavigateComplete2(url);
    }
};

struct FakeBrowsers : BrowserFactory {
    std::vector<std::string> journal;
    // Does not own the browser; the caller of CreateBrowser does. It points to the latest one made
    // and dangles once that browser is destroyed.
    FakeBrowser* made = nullptr;
    std::unique_ptr<Browser> CreateBrowser(const Control&) override {
        auto b = std::make_unique<FakeBrowser>(journal);
        made = b.get();
        return b;
    }
};

// A panel with one production chart view on it. With fake true the pages come from FakeBrowsers
// and the test completes them by hand; with false the panel keeps the browser service it already
// has.
struct ChartPanel {
    Panel panel;
    FakeBrowsers browsers;
    // Declared last and so destroyed first, while the factory, its journal and the panel's module
    // still exist.
    std::unique_ptr<ProdVerlauf> view;

    explicit ChartPanel(bool fake = true) {
        // The language text that heads the failure label; the caption checks below compare against
        // it word for word.
        panel.project_file("Texts/1.txt", "QEL_ProductionChart.1=Production chart not available\n");
        // Set before the view is built, so the view gets its browser from this factory however
        // early it asks for one.
        if (fake) panel.module.services.browsers = &browsers;
        panel.module.screen.Aufloesung = 1280;
        view = std::make_unique<ProdVerlauf>(panel.module);
        view->set_placement(0, 0, 9000, 4500);
    }
    // Usable only when the view was built with the fake factory; otherwise made is null.
    FakeBrowser& browser() { return *browsers.made; }
    [[nodiscard]] bool web_visible() const { return view->WebBrowser().visible(); }
    [[nodiscard]] bool label_visible() const { return view->LabelFehler().visible(); }
    // Collects the line of each trace entry in log order. Each such entry must carry a line field,
    // since the result of field is dereferenced unchecked.
    [[nodiscard]] std::vector<std::string> traces() const {
        std::vector<std::string> out;
        for (const LogEntry* e : panel.log.of_kind("trace")) out.push_back(to_text(*e->field("line")));
        return out;
    }
};

// The margin is 6 pixels a side, or 4 on the 800 screen, turned into twips: 6 * 15 = 90 and 4 * 12
// = 48. WebWidth and WebHeight are the browser's size in pixels less 4: (9000 - 180) / 15 - 4 =
// 584.
TEST(ProdVerlauf, InitLaysOutBrowserAndLabelFromTheSizeAtThatMoment) {
    struct Case {
        const char* name;
        int16_t resolution;
        float twips;
        double width, height;
        double margin;
        int web_width, web_height;
    } cases[] = {
        {"1280 screen", 1280, 15, 9000, 4500, 90, 584, 284},
        {"1024 screen", 1024, 15, 9000, 4500, 90, 584, 284},
        {"800 screen: the narrow margin", 800, 15, 9000, 4500, 60, 588, 288},
        {"800 screen, 12 twips a pixel", 800, 12, 6000, 3000, 48, 488, 238},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPanel t;
        // Resolution and twips are changed after the view was built but before Init, which has to
        // read them at that moment rather than keep earlier ones.
        t.panel.module.screen.Aufloesung = c.resolution;
        t.panel.module.screen.TwipsProPixelX = c.twips;
        t.panel.module.screen.TwipsProPixelY = c.twips;
        t.view->set_placement(0, 0, c.width, c.height);
        t.view->let("Init", true);
        const BrowserControl& web = t.view->WebBrowser();
        EXPECT_EQ(web.left(), c.margin);
        EXPECT_EQ(web.top(), c.margin);
        EXPECT_EQ(web.width(), c.width - 2 * c.margin);
        EXPECT_EQ(web.height(), c.height - 2 * c.margin);
        // The failure label covers exactly the browser's area, since one appears in place of the
        // other.
        const Label& label = t.view->LabelFehler();
        EXPECT_EQ(label.left(), web.left());
        EXPECT_EQ(label.top(), web.top());
        EXPECT_EQ(label.width(), web.width());
        EXPECT_EQ(label.height(), web.height());
        EXPECT_EQ(to_int16(t.view->get_member("WebWidth")), c.web_width);
        EXPECT_EQ(to_int16(t.view->get_member("WebHeight")), c.web_height);
        EXPECT_TRUE(to_flag(t.view->get_member("Init")));
        // A later size does not move the browser area.
        t.view->set_placement(0, 0, 3000, 1500);
        EXPECT_EQ(web.width(), c.width - 2 * c.margin);
        EXPECT_EQ(to_int16(t.view->get_member("WebWidth")), c.web_width);
    }
    ChartPanel off;
    off.view->let("Init", false);
    EXPECT_EQ(off.view->WebBrowser().width(), 0) << "Init false lays out nothing";
    EXPECT_TRUE(off.panel.reports().empty());
}

// Its window part refits the browser when the part's height changes: the browser and
// WebHeight take the new size, and only a real change counts as one.
TEST(ProdVerlauf, FittingTheBrowserFollowsTheSizeOnceInit) {
    ChartPanel t;
    Procedure p(t.panel.module, "test");
    EXPECT_FALSE(t.view->fit_browser(p)) << "before Init nothing is laid out";
    EXPECT_EQ(t.view->WebBrowser().width(), 0);
    // Init at this low height first gives a browser only 495 - 180 = 315 twips high, so the growth
    // to 4500 afterwards is a real change.
    t.view->set_placement(0, 0, 9000, 495);
    t.view->let("Init", true);
    t.view->set_placement(0, 0, 9000, 4500);
    // Placement alone moves nothing; this call does the refit and returns true because the size
    // differs. The height becomes 4320 twips, and WebHeight 4320 / 15 - 4 = 284.
    EXPECT_TRUE(t.view->fit_browser(p));
    EXPECT_EQ(t.view->WebBrowser().height(), 4500 - 2 * 90);
    EXPECT_EQ(t.view->LabelFehler().height(), 4500 - 2 * 90);
    EXPECT_EQ(to_int16(t.view->get_member("WebHeight")), 284);
    EXPECT_FALSE(t.view->fit_browser(p)) << "the same size again";
    EXPECT_TRUE(t.panel.reports().empty());
}

TEST(ProdVerlauf, MembersAreReachedByNameInTheirOrder) {
    ChartPanel t;
    std::vector<std::string> names;
    for (const Member& m : t.view->members()) names.push_back(m.name);
    // Compares the order as well as the names, so adding or moving a member fails here until the
    // list is updated.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Terminate", "NeueSchicht", "BackColor", "Init", "WebHeight", "WebWidth"}));
    t.view->let("BackColor", 0x808000);
    EXPECT_EQ(to_int32(t.view->get("BackColor")), 0x808000);
    EXPECT_EQ(to_int32(t.view->get_member("BackColor")), 0x808000);
    // The counter already includes the first colour, so the check compares before and after
    // instead of expecting a fixed number.
    const long writes = t.view->writes();
    t.view->let("BackColor", 0x808000);
    EXPECT_EQ(t.view->writes(), writes) << "the same colour again writes nothing";
    // Sizes are read-only; a missing member fails with 438.
    try {
        // Writing a read-only size raises the same error number as naming a member that does not
        // exist.
        t.view->let("WebWidth", 5);
        ADD_FAILURE() << "WebWidth took a value";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::NoSuchMember); }
}

// Two checks decide, both ignoring case: the completed address must contain the requested one, and
// the title must be the chart's. If the address fits but the title does not, the label takes the
// browser's place.
TEST(ProdVerlauf, ACompletedPageIsShownOnlyWithTheChartTitle) {
    struct Case {
        const char* name;
        std::string address;
        std::string completed;
        std::string title;
        bool shown;
        std::string failure;  // the label's text after the language text and an empty line
    } cases[] = {
        {"the chart's title", "P?MH=A18;View=3", "P?MH=A18;View=3", "Wexol Line Control", true, ""},
        {"the title in any case", "P?MH=A18", "p?mh=a18", "wexol line control", true, ""},
        {"a completed address that holds the asked one", "P?MH=A18", "http://host/P?MH=A18#top", "WEXOL LINE CONTROL",
         true, ""},
        {"another title: the address with a blank after each ;", "P?MH=A18;ShiftNo=2;View=3",
         "P?MH=A18;ShiftNo=2;View=3", "Not Found", false, "URL:P?MH=A18; ShiftNo=2; View=3"},
        {"no title", "file:x.html", "file:x.html", "", false, "URL:file:x.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPanel t;
        t.view->let("Init", true);
        t.view->let("NeueSchicht", c.address);
        // Hidden from the request until the completion, so a half-loaded page is never seen.
        EXPECT_FALSE(t.web_visible());
        t.browser().complete(c.completed, c.title);
        EXPECT_EQ(t.web_visible(), c.shown);
        EXPECT_EQ(t.label_visible(), !c.shown);
        if (c.shown) {
            // The view recolours the document only after the title has matched.
            EXPECT_EQ(t.browser().document->background, 0xB9B9B9);
        } else {
            EXPECT_EQ(t.browser().document->background, -1) << "a foreign page keeps its colours";
            EXPECT_EQ(caption(t.view->LabelFehler()), "Production chart not available\r\n\r\n" + c.failure);
        }
        EXPECT_TRUE(t.panel.reports().empty());
    }
}

// The title would pass, but the address does not contain the requested one. The address is tested
// first, so the journal shows no request for the document, and neither page nor failure text
// appears.
TEST(ProdVerlauf, APageThatCompletesElsewhereShowsNothing) {
    ChartPanel t;
    t.view->let("Init", true);
    t.view->let("NeueSchicht", "http://chart/P?MH=A18");
    t.browser().complete("http://login/redirected", "Wexol Line Control");
    EXPECT_FALSE(t.web_visible());
    EXPECT_FALSE(t.label_visible());
    EXPECT_EQ(t.browsers.journal, (std::vector<std::string>{"navigate http://chart/P?MH=A18"}))
        << "the document of another page is not taken";
}

TEST(ProdVerlauf, ANewAddressStopsThePageStillLoadingBeforeItIsRequested) {
    ChartPanel t;
    t.view->let("Init", true);
    t.view->let("NeueSchicht", "P?MH=A18;ShiftNo=1");
    t.browser().complete("P?MH=A18;ShiftNo=1", "Wexol Line Control");
    ASSERT_TRUE(t.web_visible());
    // The first page has completed, so the browser is idle and this request goes out without a
    // stop before it.
    t.view->let("NeueSchicht", "P?MH=A18;ShiftNo=2");
    EXPECT_FALSE(t.web_visible()) << "the old page goes while the new one loads";
    // The second page is still loading, so this request first stops it; the journal must show stop
    // ahead of the third navigation.
    t.view->let("NeueSchicht", "P?MH=A18;ShiftNo=3");
    EXPECT_EQ(t.browsers.journal,
              (std::vector<std::string>{"navigate P?MH=A18;ShiftNo=1", "document", "navigate P?MH=A18;ShiftNo=2",
                                        "stop", "navigate P?MH=A18;ShiftNo=3"}));
    EXPECT_EQ(to_text(t.view->WebBrowser().get("Url")), "P?MH=A18;ShiftNo=3");
    // The trace has one line per navigation, ending in the address.
    const std::vector<std::string> traces = t.traces();
    // An ASSERT, because the checks below index the third entry.
    ASSERT_EQ(traces.size(), 3u);
    // The first 19 characters are the date and time, as in 2024-06-14 06:00:00. They depend on the
    // clock, so only their shape is tested: a dash after the year and a colon after the hour.
    EXPECT_EQ(traces[2].substr(19), " Visu - QEL_MainPicture - Navigate:P?MH=A18;ShiftNo=3");
    EXPECT_EQ(traces[2].substr(0, 19).find_first_not_of("0123456789-: "), std::string::npos);
    EXPECT_EQ(traces[2][4], '-');
    EXPECT_EQ(traces[2][13], ':') << "the date and time in the platform's text form";
}

TEST(ProdVerlauf, AnEndedPictureOrAnEmptyAddressClearsTheViewAndLoadsNothing) {
    struct Case {
        const char* name;
        bool ended;
        const char* address;
    } cases[] = {{"an ended picture", true, "P?MH=A19"}, {"an empty address", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPanel t;
        t.view->let("Init", true);
        t.view->let("NeueSchicht", "P?MH=A18");
        // A wrong title puts the failure label up first, so that there is something visible for
        // the next address to clear.
        t.browser().complete("P?MH=A18", "Other");
        ASSERT_TRUE(t.label_visible());
        t.panel.module.BildBeendet = c.ended;
        t.view->let("NeueSchicht", c.address);
        EXPECT_FALSE(t.label_visible());
        EXPECT_FALSE(t.web_visible());
        // The journal has not grown: no new request, and no stop either, since the first page had
        // already finished.
        EXPECT_EQ(t.browsers.journal, (std::vector<std::string>{"navigate P?MH=A18", "document"}));
        EXPECT_EQ(t.traces().size(), 1u);
        EXPECT_EQ(to_text(t.view->stored("NeueSchicht")), c.address) << "the address is kept all the same";
        // A late completion of the old page changes nothing.
        t.browser().complete("P?MH=A18", "Wexol Line Control");
        EXPECT_FALSE(t.web_visible());
    }
}

// Init governs the layout and the trace, not the loading: the address goes to the browser at once,
// but no trace line is written.
TEST(ProdVerlauf, AnAddressBeforeInitLoadsWithoutATraceLine) {
    ChartPanel t;
    t.view->let("NeueSchicht", "P?MH=A18");
    EXPECT_EQ(t.browsers.journal, (std::vector<std::string>{"navigate P?MH=A18"}));
    EXPECT_TRUE(t.traces().empty());
}

TEST(ProdVerlauf, TerminateStopsLoadingAndClosesTheErrorDisplay) {
    ChartPanel t;
    t.view->let("Init", true);
    t.view->let("NeueSchicht", "P?MH=A18");
    // Raises an error report so that Terminate has an error display to close. The page requested
    // above is never completed, so there is also a load to stop.
    FehlerMeldung(t.panel.module, 5, "x", "y", "P Test");
    t.view->let("Terminate", true);
    EXPECT_EQ(t.browsers.journal.back(), "stop");
    EXPECT_EQ(t.panel.log.of_kind("error-close").size(), 1u);
    t.view->let("Terminate", true);
    EXPECT_EQ(t.browsers.journal.back(), "stop") << "nothing loads: nothing to stop";
    // The log keeps its entries, so a count still at 1 proves that the second Terminate closed
    // nothing more.
    EXPECT_EQ(t.panel.log.of_kind("error-close").size(), 1u) << "no report since: nothing to close";
}

TEST(ProdVerlauf, WithoutABrowserEachStepThatUsesItIsReported) {
    ChartPanel t(false);
    t.panel.module.services.browsers = nullptr;
    // A second view is built because the one in the panel was created while a browser service was
    // still there.
    ProdVerlauf bare(t.panel.module);
    bare.let("NeueSchicht", "P?MH=A18");
    std::vector<std::string> procedures;
    for (const Report& r : t.panel.reports()) {
        // Each failing step is reported on its own and the procedure carries on after it, hence
        // two reports from a single assignment.
        EXPECT_EQ(r.number, err::ObjectNotSet);
        procedures.push_back(r.procedure);
    }
    // Busy, then the navigation; hiding and letting events run still happen.
    EXPECT_EQ(procedures, (std::vector<std::string>{"P NeueSchicht Let", "P NeueSchicht Let"}));
    EXPECT_FALSE(bare.LabelFehler().visible());
}

// The runtime's own browser: `page` answers and file: pages, completing on the event queue.
TEST(ProdVerlauf, TheHeadlessBrowserAnswersPagesAndFiles) {
    // Takes the panel's own browser service instead of FakeBrowsers, so pages complete through the
    // event queue and not by a call from the test.
    ChartPanel t(false);
    // The blanks around this title must be dropped before it is compared, or the first case would
    // show the failure label.
    t.panel.project_file("QEL_ProductionChart/chart.html",
                         "<html><head><title> Wexol Line Control </title></head></html>");
    t.panel.project_file("QEL_ProductionChart/other.html", "<title>Wexol &amp; Co</title>");
    struct Case {
        const char* name;
        std::string address;
        // Both false means that no page completed at the requested address, which is different
        // from a page that completed with the wrong title.
        bool shown, failed;
    } cases[] = {
        {"a file: page relative to the project", "file:QEL_ProductionChart/chart.html?MH=A18;View=3", true, false},
        {"a file: page with another title", "file:QEL_ProductionChart/other.html?MH=A18", false, true},
        {"a file that is not there: the error page", "file:QEL_ProductionChart/none.html", false, true},
        {"a page line", "http://chart/?MH=A18", true, false},
        {"a redirect elsewhere", "http://login/?MH=A18", false, false},
        {"no answer: never completes", "http://nowhere/", false, false},
    };
    t.panel.stand_ins.browsers.answer({"http://chart/", "Wexol Line Control", ""});
    // The third field is the address the page ends up at. It does not contain the requested one,
    // so nothing is shown although the title fits.
    t.panel.stand_ins.browsers.answer({"http://login/", "Wexol Line Control", "http://sso/"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProdVerlauf view(t.panel.module);
        view.let("NeueSchicht", c.address);
        EXPECT_FALSE(view.WebBrowser().visible()) << "nothing completes before events run";
        // Runs the queued events, among them the completion; before this call the view cannot have
        // changed.
        t.panel.settle();
        EXPECT_EQ(view.WebBrowser().visible(), c.shown);
        EXPECT_EQ(view.LabelFehler().visible(), c.failed);
        // The log keeps the address as it was assigned, with the file: prefix and the query still
        // on it.
        EXPECT_EQ(to_text(*t.panel.log.of_kind("navigate").back()->field("url")), c.address);
    }
    // Tag names match in any case, and character entities in the title are decoded.
    EXPECT_EQ(html_title("<TITLE>a&lt;b</TITLE>"), "a<b");

    // A file: name that would leave the project is refused, and the failure reported.
    t.panel.forget_reports();
    ProdVerlauf view(t.panel.module);
    view.let("NeueSchicht", "file:../secret.html");
    t.panel.settle();
    // Exactly one report is expected, which is why earlier ones were dropped; the ASSERT also
    // guards the index below.
    ASSERT_EQ(t.panel.reports().size(), 1u);
    EXPECT_EQ(t.panel.reports()[0].number, err::BadFileName);
    EXPECT_EQ(t.panel.reports()[0].procedure, "P NeueSchicht Let");
    // A refused name never completes, so not even the failure label appears, whereas a file that
    // is merely missing completes as an error page and shows it.
    EXPECT_FALSE(view.WebBrowser().visible());
    EXPECT_FALSE(view.LabelFehler().visible());
}

}  // namespace
}  // namespace qel::testing
