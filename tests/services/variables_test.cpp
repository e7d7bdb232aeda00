/*
 * Checks that the variable store returns what was defined or written, fails on a name it does not
 * know, and logs writes but not definitions. Values set up by define are therefore readable while
 * the log stays empty, and a later write is its first entry.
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

TEST(VariableStore, UnknownReadFailsAndWritesAreLogged) {
    EventLog log;
    VariableStore vars(log);
    vars.define("Ch-1.intern<.angewaehlteschicht>", Value::number(1));
    EXPECT_EQ(as_value(vars.ReadVariable("Ch-1.intern<.angewaehlteschicht>")), Value::number(1));
    // An unknown name raises an error and does not read as an empty value, so a misspelled
    // variable is noticed.
    EXPECT_THROW((void)vars.ReadVariable("nobody<.knows>"), RuntimeError);
    EXPECT_TRUE(log.entries().empty());  // define is not a write of the library

    vars.WriteVariable("Ch-1.intern<.ocxname>", Value::text("QEL_MainPictureExt"));
    // The write also creates the variable: this name was not defined before.
    EXPECT_EQ(as_value(vars.ReadVariable("Ch-1.intern<.ocxname>")), Value::text("QEL_MainPictureExt"));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].kind, "var-write");
    EXPECT_EQ(*log.entries()[0].field("name"), Value::text("Ch-1.intern<.ocxname>"));
    EXPECT_EQ(*log.entries()[0].field("value"), Value::text("QEL_MainPictureExt"));
}

}  // namespace
}  // namespace qel
