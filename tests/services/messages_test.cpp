/*
 * Checks that a message box text goes into the event log whether or not a GUI is attached, and
 * that it reaches the GUI when there is one. Both message services write to the same log, so its
 * entries stand in the order of the calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/archive.h"
#include "services/error_display.h"
#include "services/event_queue.h"
#include "services/host_paths.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/project.h"
#include "services/project_paths.h"
#include "services/trace.h"
#include "services/variables.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(LoggedMessages, RecordsAndForwardsToTheGui) {
    struct Gui : MessageService {
        std::vector<std::string> shown;
        void MsgBox(const std::string& text) override { shown.push_back(text); }
    } gui;
    EventLog log;
    LoggedMessages headless(log);
    headless.MsgBox("QEL Data Fault 'new shift'");
    LoggedMessages shown(log, &gui);
    shown.MsgBox("second");
    // Two entries but one shown text: the headless call is logged without being forwarded.
    ASSERT_EQ(log.of_kind("message").size(), 2u);
    EXPECT_EQ(*log.entries()[0].field("text"), Value::text("QEL Data Fault 'new shift'"));
    EXPECT_EQ(gui.shown, std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace qel
