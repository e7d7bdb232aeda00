/*
 * Checks how Windows-style names become host paths, and how files are read, recognised and written
 * through them. Panel supplies a project folder, a folder mapped as drive C:, the drive map and
 * the file layer. Relative names start at the project and drive names at the mapped folder;
 * existing entries match in any letter case, and a name that would leave its root raises
 * BadFileName. The file tests use the same forms of name and add the conversion to and from
 * Windows-1252.
 */
#include <gtest/gtest.h>

#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;
using testing::write_file;
namespace fs = std::filesystem;

class DriveMapTest : public ::testing::Test {
protected:
    // The mixed case matters: a lookup must return the spelling stored on disk, not the one asked
    // for. The test framework builds a new fixture for each test, so these files start fresh every
    // time.
    void SetUp() override {
        write_file(panel.project / "Parameter" / "Program.ini", "");
        write_file(panel.drive_c / "WexolQEL" / "WQel.ini", "");
    }
    Panel panel;
};

TEST_F(DriveMapTest, NamesResolveToTheirHostPaths) {
    // Matching works part by part. In C:\WEXOLQEL\New.ini the folder exists and is corrected to
    // WexolQEL, while New.ini is not found and stays as given, so a path for a file yet to be
    // created can be formed.
    struct Row {
        const char* name;
        std::string input;
        fs::path expected;
    } rows[] = {
        {"project relative", "Parameter\\Program.ini", panel.project / "Parameter" / "Program.ini"},
        {"existing entries matched without regard to case", "PARAMETER\\program.INI",
         panel.project / "Parameter" / "Program.ini"},
        {"drive path, lower-case letter", "c:\\wexolqel\\wqel.ini", panel.drive_c / "WexolQEL" / "WQel.ini"},
        {"missing last part keeps its spelling", "C:\\WEXOLQEL\\New.ini", panel.drive_c / "WexolQEL" / "New.ini"},
        {"missing folder keeps its spelling", "C:\\Nowhere\\Sub\\x.ini", panel.drive_c / "Nowhere" / "Sub" / "x.ini"},
        {"'..' inside the root", "Parameter\\..\\parameter\\Program.ini", panel.project / "Parameter" / "Program.ini"},
        {"forward slashes and '.'", "./Parameter//Program.ini", panel.project / "Parameter" / "Program.ini"},
        {"absolute host path as it is", "/some/Where.ini", fs::path("/some/Where.ini")},
        {"host folder joined to a name with a backslash", "/some/folder\\x.txt", fs::path("/some/folder/x.txt")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(panel.drives.to_host(r.input), r.expected);
    }
}

TEST_F(DriveMapTest, NamesLeavingTheirRootAreRefused) {
    // The link lies inside the project but points at the panel's temporary folder. A name through
    // it contains no '..', so checking the text alone would accept it; the link itself has to be
    // followed.
    fs::create_directory_symlink(panel.dir.path(), panel.project / "Escape");
    struct Row {
        const char* name;
        std::string input;
    } rows[] = {
        {"'..' above the project", "..\\c\\WexolQEL\\WQel.ini"},
        {"'..' above the project after a folder", "Parameter\\..\\..\\x.ini"},
        {"'..' above a drive's folder", "C:\\..\\project\\x.ini"},
        {"unmapped drive", "D:\\WexolQEL\\WQel.ini"},
        {"link that leads outside", "Escape\\c\\WexolQEL\\WQel.ini"},
        {"rooted name where a relative one is expected", "\\server\\share\\x.ini"},
    };
    // The failure line is reached only when to_host returns. A RuntimeError with another number
    // fails the comparison instead.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            (void)panel.drives.to_host(r.input);
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
    }
    // resolve_in is given a single root and no drive map, so a drive name is refused here even
    // though to_host accepts C:.
    EXPECT_THROW((void)DriveMap::resolve_in(panel.project, "C:\\x.ini"), RuntimeError);
}

TEST(HostFileSystem, TextLinesEndAtCrCrLfOrLfAndAreWindows1252) {
    Panel panel;
    // CR LF must count as one ending, while the two LFs after "three" yield an empty line. The
    // last line has no ending and is still returned; its byte DF is ß in Windows-1252.
    write_file(panel.project / "t.txt", "one\rtwo\r\nthree\n\nFu\xDFzeile");
    auto reader = panel.files.OpenText("T.TXT");
    std::vector<std::string> lines;
    for (std::string line; reader->ReadLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "Fußzeile"}));

    try {
        (void)panel.files.OpenText("missing.txt");
        ADD_FAILURE() << "opened a missing file";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::FileNotFound); }
}

TEST(HostFileSystem, CheckPictureKnowsPicturesByTheirHeader) {
    Panel panel;
    struct Row {
        const char* name;
        std::string bytes;
        // The PNG row passes its length because a string built from a plain literal would stop at
        // the first zero byte.
        int expected;  // 0: accepted
    } rows[] = {
        {"bitmap", "BM\x36\x00\x00\x00", 0},
        {"GIF 87a", "GIF87a....", 0},
        {"GIF 89a", "GIF89a....", 0},
        {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 0},
        {"JPEG", "\xFF\xD8\xFF\xE0", 0},
        {"text file", "hello world", err::InvalidPicture},
        {"empty file", "", err::InvalidPicture},
        {"GIF of another version", "GIF90a", err::InvalidPicture},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row reuses the name pic.bmp, so the extension cannot influence the result.
        write_file(panel.project / "pic.bmp", r.bytes);
        int got = 0;
        try {
            panel.files.CheckPicture("Pic.BMP");
        } catch (const RuntimeError& e) { got = e.number; }
        EXPECT_EQ(got, r.expected);
    }
    EXPECT_THROW(panel.files.CheckPicture("none.bmp"), RuntimeError);
}

TEST(HostFileSystem, WriteTextReplacesTheFileAsWindows1252) {
    Panel panel;
    panel.files.WriteText("C:\\help.txt", "Name=Fußzeile\r\n");
    EXPECT_EQ(testing::read_file(panel.drive_c / "help.txt"), "Name=Fu\xDFzeile\r\n");
    // The other spelling must reach the file just written; reading "x" back shows that the old
    // content was replaced, not appended to.
    panel.files.WriteText("C:\\HELP.txt", "x");
    EXPECT_EQ(testing::read_file(panel.drive_c / "help.txt"), "x");
    try {
        // A missing file is created, but a missing folder is not.
        panel.files.WriteText("C:\\NoFolder\\help.txt", "x");
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::PathNotFound); }
    EXPECT_TRUE(panel.files.FolderExists("c:\\"));
    EXPECT_FALSE(panel.files.FolderExists("C:\\NoFolder"));
}

}  // namespace
}  // namespace qel
