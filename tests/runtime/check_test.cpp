// The configuration check over copies of the demo project, each broken in one way.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "demo/simulator.h"
#include "runtime/check.h"
#include "services/literal.h"
#include "services/project.h"
#include "support/demo_copy.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using Severity = Finding::Severity;

// A fixed moment handed to the check as its simulated start, so the played run does not start from
// the wall clock of the computer running the test.
double sim_start() { return testing::date_time("2026-06-15 10:00:00"); }

// The demo copy, broken in one way by each test.
struct DemoCopy : testing::DemoCopy {
    // Changes only the first place where the text is found, so `from` must be long enough to hit
    // the right one. The method is const because it alters the file on disk and no member.
    // ASSERT_NE leaves only this helper: the file then stays untouched, the test is marked as
    // failed, but the caller runs on.
    void replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = read_file(dir() / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << file;
        // The string is edited in place and replace returns it, so the whole text is written back,
        // not just the new part.
        write_file(dir() / file, text.replace(at, from.size(), to));
    }
    // Replaces the second line of a sheet.
    void set_second_line(const std::string& sheet, const std::string& line) const {
        std::string text = read_file(dir() / sheet);
        // Steps over the first line end. In "a,b\r\n1,2\r\n" the newline is at 4, so the second
        // line starts at 5.
        const size_t second = text.find('\n') + 1;
        // Stops at \r as well as \n, so the line keeps its own kind of line end: in the example
        // above the end is found at 8 and three characters are exchanged. If no line end follows,
        // the count is huge and replace cuts it to the rest of the text.
        text.replace(second, text.find_first_of("\r\n", second) - second, line);
        write_file(dir() / sheet, text);
    }
    // remove_all takes files and whole folders alike and returns how many entries it deleted. Zero
    // means the path was not there, which fails the test instead of leaving the copy unbroken
    // unnoticed.
    void remove(const std::string& file) const { ASSERT_TRUE(fs::remove_all(dir() / file)) << file; }
};

std::string shown(const std::vector<Finding>& findings) { return findings_text(findings); }

TEST(Check, TheDemoProjectChecksClean) {
    DemoCopy demo;
    CheckOptions played;
    played.simulate = true;
    played.sim_start = sim_start();
    // Pairs each file and folder below the copy with its last write time, so an added, deleted or
    // rewritten file makes two listings differ.
    auto listing = [&] {
        std::vector<std::pair<std::string, fs::file_time_type>> files;
        for (const auto& e : fs::recursive_directory_iterator(demo.dir()))
            files.emplace_back(e.path().string(), e.last_write_time());
        // Directory iteration has no fixed order. Without sorting, two listings of the same
        // unchanged tree could compare as different.
        std::sort(files.begin(), files.end());
        return files;
    };
    // Must be taken after the copy is made and before the check runs, since it is the state that
    // the last expectation compares with.
    const auto before = listing();
    const std::vector<Finding> findings = check_project(demo.dir(), played);
    EXPECT_TRUE(findings.empty()) << shown(findings);
    EXPECT_EQ(check_exit_code(findings), 0);
    EXPECT_EQ(listing(), before) << "the machine is played in a copy: the check writes nothing into the project";
}

// One row of the table: `breaks` puts the fault into a fresh copy, and the other fields say what
// the single finding must look like.
struct Broken {
    const char* name;
    std::function<void(const DemoCopy&)> breaks;
    Severity severity;
    std::string file, where;
    std::optional<std::string> value;  // nullopt: not looked at
};

// Each project reports exactly the one fault put into it, named where it lies.
TEST(Check, EachBrokenProjectReportsExactlyItsFault) {
    // These two paths serve twice, as the file a row edits and as the file its finding must name.
    // The lambdas capture them by reference, so they have to live as long as the table.
    const std::string settings = "QEL_MainPictureExt/QEL_MainPictureExt.ini";
    const std::string wqel = "C/WexolQEL/WQel.ini";
    // In the sheet rows sixteen commas come before "many", which puts it into the seventeenth
    // field, column Q. As it replaces the second line, the finding has to name cell Q2.
    const std::vector<Broken> table = {
        {"a wrong sheet topic", [&](const DemoCopy& d) { d.replace(wqel, "Topic=MAC01", "Topic=MAC0l"); },
         Severity::Error, wqel, "[M01] Topic", "MAC0l"},
        {"a sheet with a text where a number is read",
         [](const DemoCopy& d) { d.set_second_line("D/Sheets/MAC01_1d.csv", ",,,,,,,,,,,,,,,,many"); }, Severity::Error,
         "D/Sheets/MAC01_1d.csv", "MAC01_1d Q2", "many"},
        {"a text in the sheet of a shift the operator may choose",
         [](const DemoCopy& d) { d.set_second_line("D/Sheets/MAC01_2d.csv", ",,,,,,,,,,,,,,,,many"); }, Severity::Error,
         "D/Sheets/MAC01_2d.csv", "MAC01_2d Q2", "many"},
        {"a second machine whose topic has no sheets",
         [&](const DemoCopy& d) {
             // The three edits belong together: the machine count and name, the section with its
             // topic, and the key. Only the topic may be left as a fault, because a row allows
             // exactly one finding.
             d.replace("Runtime.ini", "parameter<.maschinenanzahl>=1",
                       "parameter<.maschinenanzahl>=2\nparameter<.maschinenbez_2>=\"Wrapper B\"");
             d.replace(wqel, "[GENERAL]", "[M02]\nTopic=MAC02\nTypeAppendix=_\nSerialNo=WB-1\n\n[GENERAL]");
             d.replace(settings, "F9=false", "F9=true");  // the machine key, shown with two machines
         },
         Severity::Error, wqel, "[M02] Topic", "MAC02"},
        {"no settings file of the library", [&](const DemoCopy& d) { d.remove(settings); }, Severity::Error, settings,
         "", std::nullopt},
        {"a missing texts file", [](const DemoCopy& d) { d.remove("Texts/2.txt"); }, Severity::Error, "Texts/2.txt", "",
         std::nullopt},
        {"a Latin-1 texts file",
         [](const DemoCopy& d) {
             // \xf6 and \xdf are single Latin-1 bytes that do not form valid UTF-8 here. The
             // literal is split before the "e" because a hex escape takes in every hex digit that
             // follows, and \xdfe would not fit into a char.
             d.replace("Texts/2.txt", "direction=ltr\n",
                       "direction=ltr\nQEL_Probe=Gr\xf6\xdf"
                       "e\n");
         },
         Severity::Error, "Texts/2.txt", "line 3", std::nullopt},
        {"a missing text of a key the picture asks for",
         [](const DemoCopy& d) { d.replace("Texts/3.txt", "QEL_MainPicture.0=", "QEL_Unused.0="); }, Severity::Warning,
         "Texts/3.txt", "QEL_MainPicture.0", std::nullopt},
        {"a missing text the standard picture asks for",
         [](const DemoCopy& d) {
             // Switches the picture status from 1 to 0 first, so that the key renamed next is one
             // the standard picture asks for.
             d.replace("Parameter/Program.ini", "QELMainPictureStatus=1", "QELMainPictureStatus=0");
             d.replace("Texts/2.txt", "QEL_MainPicture.12=", "QEL_Unused.12=");
         },
         Severity::Warning, "Texts/2.txt", "QEL_MainPicture.12", std::nullopt},
        {"an archive age that is no number",
         [&](const DemoCopy& d) { d.replace(wqel, "ArchivMaxAgeInDays=150", "ArchivMaxAgeInDays=abc"); },
         Severity::Error, wqel, "[GENERAL] ArchivMaxAgeInDays", "abc"},
        {"a missing footer picture", [](const DemoCopy& d) { d.remove("Standard/F_Rejects.gif"); }, Severity::Error,
         settings, "[Footer] F2", "Standard\\F_Rejects.gif"},
        {"a footer key without its help entry",
         [&](const DemoCopy& d) { d.replace(settings, "F3=Shift report\n", ""); }, Severity::Warning, settings,
         "[OnlineHelp] F3", std::nullopt},
        {"a missing picture of one width",
         [](const DemoCopy& d) { d.remove("QEL_MainPictureExt/QEL_MainPictureExtMore_1024.gif"); }, Severity::Error,
         "QEL_MainPictureExt/QEL_MainPictureExtMore_1024.gif", "", std::nullopt},
        {"a picture that is no picture",
         [](const DemoCopy& d) { write_file(d.dir() / "QEL_MainPictureExt/QEL_MainPictureExtMore_800.gif", "text"); },
         Severity::Error, "QEL_MainPictureExt/QEL_MainPictureExtMore_800.gif", "", std::nullopt},
        {"a width the panel does not know",
         [](const DemoCopy& d) {
             // The demo line starts with a semicolon, which makes it a comment. The replacement
             // drops it, so that the width of 900 takes effect.
             d.replace("Runtime.ini", ";parameter<.aufloesung>=1280", "parameter<.aufloesung>=900");
         },
         Severity::Error, "Runtime.ini", "[Variables] parameter<.aufloesung>", "900"},
        {"a variable of the wrong type",
         [](const DemoCopy& d) {
             // The quotes make the value a text in place of a number. The finding is expected to
             // show it without them.
             d.replace("Runtime.ini", "Ch-1.param_client<.formatdatum>=1", "Ch-1.param_client<.formatdatum>=\"day\"");
         },
         Severity::Error, "Runtime.ini", "[Variables] Ch-1.param_client<.formatdatum>", "day"},
        {"a variable not defined",
         [](const DemoCopy& d) { d.replace("Runtime.ini", "Ch-1.param_client<.formatdatum>=1", ""); }, Severity::Error,
         "Runtime.ini", "[Variables] Ch-1.param_client<.formatdatum>", std::nullopt},
        {"an unreadable file",
         [](const DemoCopy& d) {
             // The file has to go first, as a folder of the same name takes its place. The path
             // then exists but cannot be read as a file, whatever rights the user running the test
             // has.
             d.remove("Parameter/Program.ini");
             fs::create_directory(d.dir() / "Parameter/Program.ini");
         },
         Severity::Error, "Parameter/Program.ini", "", std::nullopt},
        {"an unwritable presets file",
         [](const DemoCopy& d) {
             // The same exchange as for the unreadable file: a folder under this name cannot be
             // opened for writing, even by a user whom permission bits would not stop.
             d.remove("C/WexolPresets.ini");
             fs::create_directory(d.dir() / "C/WexolPresets.ini");
         },
         Severity::Error, "C/WexolPresets.ini", "", std::nullopt},
        {"no archive folder", [](const DemoCopy& d) { d.remove("D/Archiv/QEL"); }, Severity::Error, wqel,
         "[GENERAL] ArchivDir", "d:\\Archiv\\QEL"},
        {"a file in the archive that is no archived sheet",
         [](const DemoCopy& d) { write_file(d.dir() / "D/Archiv/QEL/notes.csv", "a,b\n"); }, Severity::Warning,
         "D/Archiv/QEL/notes.csv", "", "notes.csv"},
        {"a missing chart page", [](const DemoCopy& d) { d.remove("QEL_ProductionChart/chart.html"); }, Severity::Error,
         "QEL_ProductionChart/chart.html", "", std::nullopt},
        {"a Runtime.ini that cannot be read",
         [](const DemoCopy& d) { d.replace("Runtime.ini", "TwipsPerPixelX=15", "TwipsPerPixelX=wide"); },
         Severity::Error, "Runtime.ini", "", std::nullopt},
    };
    for (const Broken& b : table) {
        SCOPED_TRACE(b.name);
        // A new copy for every row, so that faults do not add up from one row to the next.
        DemoCopy demo;
        b.breaks(demo);
        const std::vector<Finding> findings = check_project(demo.dir());
        // Guards the access to findings[0] below. A wrong count ends the whole test, so the rows
        // after it are not run.
        ASSERT_EQ(findings.size(), 1u) << shown(findings);
        const Finding& f = findings[0];
        EXPECT_EQ(f.severity, b.severity) << shown(findings);
        EXPECT_EQ(f.file, b.file) << shown(findings);
        EXPECT_EQ(f.where, b.where) << shown(findings);
        if (b.value) { EXPECT_EQ(f.value, b.value) << shown(findings); }
        EXPECT_FALSE(f.problem.empty());
        EXPECT_FALSE(f.fix.empty());
        // The exit code follows the severity: 2 for an error, 1 for a warning, while the test
        // above expects 0 when nothing is found.
        EXPECT_EQ(check_exit_code(findings), b.severity == Severity::Error ? 2 : 1);
    }
}

}  // namespace
}  // namespace qel
