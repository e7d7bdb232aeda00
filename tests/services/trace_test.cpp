/*
 * Checks that trace lines are appended to a file whose folder the test has not made, each ending
 * in CR LF whether the text came with CR LF or a bare line feed. The event log gets the same lines
 * without a line end.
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

TEST(FileTraceLog, AppendsAndLogsTheLine) {
    TempDir dir;
    EventLog log;
    FileTraceLog trace(dir.path() / "logs" / "trace.log", log);
    trace.Write("first\r\n");
    trace.Write("second\n");
    EXPECT_EQ(read_file(dir.path() / "logs" / "trace.log"), "first\r\nsecond\r\n");
    ASSERT_EQ(log.of_kind("trace").size(), 2u);
    EXPECT_EQ(*log.entries()[0].field("line"), Value::text("first"));
}

}  // namespace
}  // namespace qel
