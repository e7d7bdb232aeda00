/*
 * Checks that a project path with backslashes and other letter case than on disk finds the file,
 * that a path leading out of the project raises an error, and that opening a picture is both
 * logged and passed to the front end.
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
#include "support/front_end.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ProjectPaths, ResolvesInTheProjectAndLogsScreenChanges) {
    TempDir dir;
    write_file(dir.path() / "Parameter" / "Program.ini", "");
    EventLog log;
    testing::TestFrontEnd front_end;
    ProjectPaths paths(dir.path(), log, &front_end);
    EXPECT_EQ(std::filesystem::path(paths.ResolvePath("parameter\\program.ini")),
              dir.path() / "Parameter" / "Program.ini");
    EXPECT_THROW((void)paths.ResolvePath("..\\outside.ini"), RuntimeError);

    int16_t opened = 0;
    front_end.on_open_picture = [&](int16_t screen) { opened = screen; };
    paths.OpenPicture(1203);
    EXPECT_EQ(opened, 1203);
    // The two lookups above left nothing in the log: the picture change is its first and only
    // entry.
    ASSERT_EQ(log.of_kind("open-picture").size(), 1u);
    EXPECT_EQ(*log.entries()[0].field("screen"), Value::number(1203));
}

}  // namespace
}  // namespace qel
