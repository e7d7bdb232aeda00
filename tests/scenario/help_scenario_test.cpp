// The online help and the headless browser as a script sees them: footer key 21 of the
// efficiency picture writes the help description and logs it; `page` lines answer the
// chart view's navigations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "chart/prod_verlauf.h"
#include "fixture.h"
#include "runtime/panel_runtime.h"
#include "runtime/script.h"

namespace qel {
namespace {

using scenario_test::Project;

#ifdef QEL_PANEL
using scenario_test::PanelRun;
using scenario_test::quoted;
using scenario_test::run_panel;

TEST(HelpScenario, FooterKey21LogsTheHelpDescriptionAndReleasesTheKey) {
    Project project;
    // Replaces the fixture's Program.ini, whose status 0 would not select the efficiency picture
    // that the script's last path needs.
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=300\r\nNumberOfRejects=20\r\n");
    // The nolog line before the key press proves that the help entry comes from footer key 21 and
    // not from the start.
    project.write("s.txt",
                  "start\n"
                  "expect nolog help\n"
                  "footer 21\n"
                  "expect log help\n"
                  "expect MainPicture/QEL_MainPictureExtEffi/Fußzeile.Keys.21.Pressed = false\n");
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}
#endif

// Runs the panel inside the test process, so it needs no qel-panel program and stands outside the
// QEL_PANEL guard.
TEST(HelpScenario, PageLinesAnswerTheChartViewsNavigations) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    // A page line gives an address, a title and optionally the address where loading ends. The
    // cases add a query to the address, and the line still answers them.
    std::istringstream script(
        "page http://chart/ \"Wexol Line Control\"\n"
        "page http://moved/ \"Wexol Line Control\" http://elsewhere/\n");
    // The answers must be in place before a view navigates.
    ASSERT_EQ(run_script(panel, script).exit_code, 0);
    struct Case {
        const char* name;
        std::string address;
        bool shown;
    } cases[] = {
        {"a page line's address", "http://chart/?MH=WA-0417", true},
        {"a page that completes at another address", "http://moved/?MH=WA-0417", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is new for each case but the panel and its log are shared, hence back() below
        // for the latest navigation.
        ProdVerlauf view(panel.module());
        view.let("NeueSchicht", c.address);
        panel.settle();
        EXPECT_EQ(view.WebBrowser().visible(), c.shown);
        // A page that ends elsewhere leaves both the browser and the error label hidden.
        EXPECT_FALSE(view.LabelFehler().visible());
        // The log holds the address asked for, even when the page completes at another one.
        EXPECT_EQ(to_text(*panel.log().of_kind("navigate").back()->field("url")), c.address);
    }
}

}  // namespace
}  // namespace qel
