/*
 * Checks how the text of Runtime.ini becomes a project configuration and which texts are turned
 * down. load_project reads the file from a project folder, while parse_project takes the folder
 * name and the text directly, so most of the refusals need no file on disk. A refusal is a
 * std::runtime_error whose message has to name what was wrong.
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

TEST(Project, ReadsRuntimeIni) {
    TempDir dir;
    write_file(
        dir.path() / "Runtime.ini",
        "; panel settings\n[Screen]\nTwipsPerPixelX=12\ntwipsperpixely = 15\n"
        "[Drives]\nc=drive_c\nD=/abs/d\n[DataCollection]\nSheets=data\\sheets\nArchive=arch\n"
        "Source=Broker\nBroker=mqtts://plant:8883\nPrefix=acme/hall2\nCaFile=tls/ca.crt\nCredentials=/abs/panel\n"
        "[Languages]\nCurrent=2\n1=English\n2=Deutsch\n3=العربية\n"
        "[Variables]\nCh-1.intern<.aktuelle_maschine>=1\nparameter<.maschinenbez_1>=\"Wrapper A\"\n"
        "tr1<.chartstring>=[16720, 69, 0]\n[Trace]\nFile=trace.log\n");
    ProjectConfig c = load_project(dir.path());
    EXPECT_EQ(c.twips_x, 12);
    EXPECT_EQ(c.twips_y, 15);
    ASSERT_EQ(c.drives.size(), 2u);
    EXPECT_EQ(c.drives[0].first, 'C');
    // A relative path is joined to the project folder, an absolute one is kept as given. The same
    // holds for the certificate, credentials, trace and report paths below.
    EXPECT_EQ(c.drives[0].second, c.dir / "drive_c");
    EXPECT_EQ(c.drives[1].second, std::filesystem::path("/abs/d"));
    EXPECT_EQ(c.archive, c.dir / "arch");
    EXPECT_TRUE(c.broker_source);
    EXPECT_EQ(c.broker, "mqtts://plant:8883");
    EXPECT_EQ(c.broker_prefix, "acme/hall2");
    EXPECT_EQ(c.broker_ca_file, c.dir / "tls/ca.crt");
    EXPECT_EQ(c.credentials, std::filesystem::path("/abs/panel"));
    EXPECT_EQ(c.language, 2);
    ASSERT_EQ(c.languages.size(), 3u);
    EXPECT_EQ(c.languages[2].second, "العربية");
    ASSERT_EQ(c.variables.size(), 3u);
    // The name runs up to the equals sign, angle brackets and dots included. The form of the value
    // picks its type: quotes make a text without the quotes, square brackets an array, here one
    // row of three columns.
    EXPECT_EQ(c.variables[0].first, "Ch-1.intern<.aktuelle_maschine>");
    EXPECT_EQ(as_value(c.variables[1].second), Value::text("Wrapper A"));
    EXPECT_EQ(as_array(c.variables[2].second).columns(), 3);
    EXPECT_EQ(c.trace_file, c.dir / "trace.log");
    EXPECT_EQ(c.decimal_separator, ".") << "when absent";
    // Section and key names in lower case work as well, and blanks around the equals sign are
    // dropped.
    EXPECT_EQ(parse_project("/p", "[regional]\ndecimalseparator = ,\n").decimal_separator, ",");
    EXPECT_EQ(c.reports, c.dir / "Reports") << "when absent";
    EXPECT_TRUE(c.reports_enabled);
    const ProjectConfig off = parse_project("/p", "[reports]\nfolder = /abs/reports\nenabled = False\n");
    EXPECT_EQ(off.reports, std::filesystem::path("/abs/reports"));
    EXPECT_FALSE(off.reports_enabled);
    EXPECT_EQ(parse_project("/p", "[Reports]\nFolder=out\n").reports, std::filesystem::path("/p/out"));
}

TEST(Project, FailsClearly) {
    struct Row {
        const char* why;
        std::string text;
        const char* message_part;
    };
    // Each message part is what leads a user to the mistake: Runtime.ini:2 is the file and the
    // line of x=abc, the second of its text. 2147483648 is one more than the largest 32-bit int,
    // so it marks the exact edge of the range.
    const Row rows[] = {
        {"bad variable value", "[Variables]\nx=abc\n", "Runtime.ini:2"},
        {"drive name", "[Drives]\nCD=x\n", "one letter"},
        {"twips", "[Screen]\nTwipsPerPixelX=zero\n", "TwipsPerPixelX"},
        {"no '='", "[Screen]\nTwipsPerPixelX\n", "key=value"},
        {"data source", "[DataCollection]\nSource=cloud\n", "folder or broker"},
        // Numbers an int cannot hold are refused, not converted.
        {"current language too large", "[Languages]\nCurrent=1e10\n", "Current must be a whole number"},
        {"current language just too large", "[Languages]\nCurrent=2147483648\n", "Current"},
        {"language key too large", "[Languages]\n1e300=Deutsch\n", "language key"},
        {"language key too small", "[Languages]\n-1e300=Deutsch\n", "language key"},
        {"separator of two characters", "[Regional]\nDecimalSeparator=,,\n", "DecimalSeparator"},
        {"separator a digit", "[Regional]\nDecimalSeparator=0\n", "DecimalSeparator"},
        {"reports neither on nor off", "[Reports]\nEnabled=maybe\n", "true or false"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            (void)parse_project("/p", row.text);
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.message_part), std::string::npos) << e.what();
        }
    }
    TempDir dir;
    // Here the folder itself does not exist; in the next line it exists but is empty.
    EXPECT_THROW((void)load_project(dir.path() / "missing"), std::runtime_error);
    EXPECT_THROW((void)load_project(dir.path()), std::runtime_error);  // no Runtime.ini
}

}  // namespace
}  // namespace qel
