/*
 * Checks that an archive listing picks one machine's shifts out of a folder by file name alone;
 * the files are written empty, so nothing can come from their content. The clock is a callback
 * fixed at 15 June 2024, which keeps the age limits independent of the day the test runs.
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

TEST(ArchiveListing, ShiftsOfTheMachineWithinTheAgeNewestFirst) {
    TempDir dir;
    for (const char* name : {"MAC01_F(dWrapper A_240614_01).csv", "MAC01_F(dWrapper A_240614_03).csv",
                             "MAC01_F(dWrapper A_240610_02).csv", "MAC01_F(dWrapper A_240401_01).csv",  // too old
                             "MAC01_F(dOther_240614_01).csv",                                           // other machine
                             "MAC01_F(dWrapper A_241399_01).csv",                                       // no such day
                             "MAC01_1d.csv", "notes.txt"})
        write_file(dir.path() / name, "");
    double today = serial_from_civil(2024, 6, 15);
    DriveMap drives;
    ArchiveListing archive({dir.path()}, drives, [today] { return today; });

    // The result text is day, month, year and shift run together: 240614_03 in the name becomes
    // 14062403.
    auto shifts = archive.List("", "Wrapper A", "_", 30);
    std::vector<std::string> results;
    for (const auto& s : shifts) results.push_back(s.result);
    EXPECT_EQ(results, (std::vector<std::string>{"14062403", "14062401", "10062402"}));
    ASSERT_FALSE(shifts.empty());
    EXPECT_EQ(shifts[0].date, serial_from_civil(2024, 6, 14));
    EXPECT_EQ(shifts[0].shift, 3);

    struct Row {
        int max_days;
        size_t shifts;
    };
    // The age limit is inclusive: the file of 10 June is five days old, so it is listed at 5 and
    // gone at 4, while both files of 14 June remain at 1.
    const Row ages[] = {{5, 3}, {4, 2}, {1, 2}, {0, 0} /* archive off */, {-1, 0}};
    for (const auto& row : ages) {
        SCOPED_TRACE(row.max_days);
        EXPECT_EQ(archive.List("", "Wrapper A", "_", row.max_days).size(), row.shifts);
    }
}

}  // namespace
}  // namespace qel
