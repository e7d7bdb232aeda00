// The archive selector's list on the panel runtime: read once when the selector opens,
// kept while it stays open, read afresh when it opens again or its folder changes.
#include <gtest/gtest.h>

#include <ctime>

#include "runtime/panel_runtime.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::write_file;

// An archived sheet's name for today by the local clock, so that it is never too old.
std::string archived_today(const char* machine, int shift) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%y%m%d", &local);
    return std::string("MAC01_F(d") + machine + "_" + day + "_0" + std::to_string(shift) + ").csv";
}

TEST(ArchiveList, ReadWhenTheSelectorOpensAndWhenItsFolderChanges) {
    testing::TempDir dir;
    const auto project = dir.path();
    write_file(project / "Runtime.ini",
               "[Drives]\nC=c\nD=d\n[DataCollection]\nSheets=Sheets\n[Variables]\n"
               "parameter<.aufloesung>=1280\nCh-1.param_client<.arabisch>=false\n"
               "Ch-1.param_client<.hinter_bde>=false\nCh-1.intern<.aktuelle_maschine>=1\n"
               "parameter<.maschinenbez_1>=\"Wrapper A\"\nCh-1.param_client<.formatdatum>=1\n"
               "tr1<.dateforarchive>=\"\"\nCh-1.intern<.angewaehlteschicht>=1\nparameter<.maschinenanzahl>=1\n");
    write_file(project / "c" / "WexolQEL" / "WQel.ini", "[M01]\nTopic=MAC01\n[GENERAL]\nArchivMaxAgeInDays=150\n");
    write_file(project / "Parameter" / "Program.ini", "[Machine1]\nQELMainPictureStatus=0\n");
    write_file(project / "Sheets" / archived_today("Wrapper A", 1), "");
    write_file(project / "d" / "Other" / archived_today("Wrapper A", 3), "");
    PanelRuntime rt(load_project(project));
    rt.start();
    const std::string key = "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)";
    auto listed = [&rt] { return rt.archived_shifts().size(); };

    ASSERT_TRUE(rt.click(key));
    ASSERT_TRUE(rt.selector_shown());
    EXPECT_EQ(listed(), 1u);
    write_file(project / "Sheets" / archived_today("Wrapper A", 2), "");
    rt.refresh();
    EXPECT_EQ(listed(), 1u) << "the open list is not read again for each view";

    rt.select("");
    ASSERT_TRUE(rt.click(key));
    EXPECT_EQ(listed(), 2u) << "opened again, it is read afresh";

    rt.selector()->set("ArchiveFolder", "D:\\Other");
    EXPECT_EQ(listed(), 3u) << "another folder is read at once";
}

}  // namespace
}  // namespace qel
