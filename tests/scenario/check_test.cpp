// qel-panel --check on the command line: its exit codes and its two forms.
#include <gtest/gtest.h>

#include "fixture.h"

namespace qel {
namespace {

using namespace scenario_test;

#ifdef QEL_PANEL

// A copy of the demo, its machine played by the check (the demo's own folder is left alone).
// Broken, it has a footer key that lacks its help entry (a warning) and, with an error, an
// archive age that is no number.
struct DemoCopy {
    enum class Broken { No, Warning, Error };
    explicit DemoCopy(Broken broken) {
        fs::copy(demo_project(), dir(), fs::copy_options::recursive);
        if (broken != Broken::No) edit("QEL_MainPictureExt/QEL_MainPictureExt.ini", "F3=Shift report\n", "");
        if (broken == Broken::Error) edit("C/WexolQEL/WQel.ini", "ArchivMaxAgeInDays=150", "ArchivMaxAgeInDays=abc");
    }
    [[nodiscard]] const fs::path& dir() const { return m_dir.path(); }
    void edit(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = read_file(dir() / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        write_file(dir() / file, text.replace(at, from.size(), to));
    }
    [[nodiscard]] PanelRun check(const std::string& more = "") const {
        return run_panel("--check --simulate --sim-start '2024-06-14 10:00:00' --project " + quoted(dir()) + more);
    }

private:
    testing::TempDir m_dir;
};

TEST(PanelCheck, TheDemoChecksCleanWithoutAWord) {
    const PanelRun run = DemoCopy(DemoCopy::Broken::No).check();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(PanelCheck, WarningsOnlyExitWithOneALineEach) {
    const PanelRun run = DemoCopy(DemoCopy::Broken::Warning).check();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output.rfind("warning: QEL_MainPictureExt/QEL_MainPictureExt.ini: [OnlineHelp] F3: ", 0), 0u)
        << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

TEST(PanelCheck, AnErrorExitsWithTwoAndJsonNamesEachFinding) {
    const PanelRun run = DemoCopy(DemoCopy::Broken::Error).check(" --format json");
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("{\"findings\": [{", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("{\"severity\": \"error\", \"file\": \"C/WexolQEL/WQel.ini\", \"where\": \"[GENERAL] "
                              "ArchivMaxAgeInDays\", \"value\": \"abc\", \"problem\": "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("{\"severity\": \"warning\", \"file\": \"QEL_MainPictureExt/QEL_MainPictureExt.ini\", "
                              "\"where\": \"[OnlineHelp] F3\", \"value\": null, \"problem\": "),
              std::string::npos)
        << run.output;
}

TEST(PanelCheck, AnUnknownFormatIsACommandLineError) {
    const PanelRun run = run_panel("--check --format xml");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.output.find("--format takes text or json, not xml"), std::string::npos) << run.output;
}

#endif

}  // namespace
}  // namespace qel
