// qel-demo-machine, one machine of the plant demo: plays a machine of the project into
// folders of its own, second by second, until it is stopped.
#include <gtest/gtest.h>

#include "plant/broker.h"
#include "scenario/fixture.h"

namespace qel {
namespace {

using namespace testing;

// Taken from the test's own executable, so the program is found from whatever folder the test is
// started in, as long as both are built into the same one.
std::string demo_machine() { return (fs::read_symlink("/proc/self/exe").parent_path() / "qel-demo-machine").string(); }

TEST(DemoMachine, PlaysItsMachineIntoItsFoldersUntilStopped) {
    scenario_test::Project project;
    // Machine 2 takes its name from [M02], so its sheets are called MAC02_ and not MAC01_.
    project.write("drive_c/WexolQEL/WQel.ini", "[M01]\r\nTopic=MAC01\r\n[M02]\r\nTopic=MAC02\r\n");
    TempDir machine;
    const fs::path sheets = machine.path() / "sheets", archive = machine.path() / "archive";
    Process played({demo_machine(), "--project", project.dir().string(), "--machine", "2", "--sheets", sheets.string(),
                    "--archive", archive.string()},
                   machine.path());
    // Joins the three shift sheets, a missing one counting as empty. Whichever shift is running at
    // the time of the test, its growth changes this text.
    auto shifts = [&] {
        std::string all;
        for (const char* name : {"MAC02_1d.csv", "MAC02_2d.csv", "MAC02_3d.csv"})
            all += fs::exists(sheets / name) ? read_file(sheets / name) : "";
        return all;
    };
    // Waits for the third sheet before the first text is taken, so a sheet appearing late is less
    // likely to pass for growth.
    ASSERT_TRUE(eventually([&] { return fs::exists(sheets / "MAC02_3d.csv"); })) << played.errors();
    EXPECT_FALSE(fs::is_empty(archive));
    const std::string first = shifts();
    EXPECT_TRUE(eventually([&] { return shifts() != first; })) << "the running shift grows";
    EXPECT_TRUE(fs::is_empty(project.dir() / "Sheets")) << "nothing in the project's own folder";

    played.signal(SIGTERM);
    // An exit code of 0 shows that the program ended by itself on SIGTERM and was not killed by
    // it.
    EXPECT_EQ(played.wait(), 0);
}

TEST(DemoMachine, RefusesAMachineItCannotPlay) {
    scenario_test::Project project;
    TempDir machine;
    for (const char* number : {"2", "0", "x"}) {  // no Topic in [M02]; not a machine number
        SCOPED_TRACE(number);
        Process played({demo_machine(), "--project", project.dir().string(), "--machine", number, "--sheets",
                        (machine.path() / "sheets").string()},
                       machine.path());
        // A refusal ends the program with code 2 and says something on the error output, instead
        // of playing on.
        EXPECT_EQ(played.wait(), 2);
        EXPECT_FALSE(played.errors().empty());
    }
}

}  // namespace
}  // namespace qel
