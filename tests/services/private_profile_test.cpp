/*
 * Exercises reading and writing of INI files through functions shaped like the Windows private
 * profile calls, which look up the drive of a path in a map from drive letters to host folders.
 * Each test starts from the same sample file on a temporary drive C. Writes are checked by
 * comparing the whole file, so a changed line ending shows up too. The last tests put something
 * unreadable at the file's name and check that a write leaves it alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;
using testing::read_file;
using testing::write_file;

// The repeated Name, the spaced header, the mismatched quotes and the line without an equals sign
// each back a row below. Refused writes are compared with this whole text, and the list of
// sections is checked against its headers.
const char* const kSample =
    "[General]\r\n"
    "  Name = Value One  \r\n"
    "name=second\r\n"
    "[ Spaced Section ]\r\n"
    "Key=1\r\n"
    "[Quotes]\r\n"
    "D=\"quoted text\"\r\n"
    "S='single'\r\n"
    "M=\"mismatch'\r\n"
    "NoEquals\r\n"
    "[Numbers]\r\n"
    "minus=-1\r\n"
    "mix=12abc\r\n"
    "word=abc\r\n"
    "plus=+7\r\n"
    "wrap=4294967297\r\n"
    "empty=\r\n"
    "quoted_empty=\"\"\r\n";

class PrivateProfileTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the panel's drive folder is known by then. Each
    // test gets a fresh sample and may write to it.
    void SetUp() override { write_file(file_path(), kSample); }
    std::filesystem::path file_path() const { return panel.drive_c / "Sample.ini"; }
    std::string file = "C:\\sample.INI";  // drive path, other case than on disk
    Panel panel;

    // The default ends in blanks, so a row that expects dflt also shows that trailing blanks of a
    // default are removed. The returned length leaves out the terminator and must match the text
    // in the buffer.
    std::string get(const char* section, const char* key, const char* def = "dflt   ") {
        char buffer[256];
        unsigned long n =
            GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file.c_str(), panel.drives);
        EXPECT_EQ(n, std::strlen(buffer));
        return buffer;
    }
};

TEST_F(PrivateProfileTest, StringLookups) {
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        std::string expected;
    } rows[] = {
        {"section and key without regard to case", "GENERAL", "NAME", "Value One"},
        {"first of equal keys wins", "General", "name", "Value One"},
        {"blanks inside the brackets dropped", "spaced section", "key", "1"},
        {"blanks around the requested names dropped", " Spaced Section ", "  Key ", "1"},
        {"double quotes dropped", "Quotes", "D", "quoted text"},
        {"single quotes dropped", "Quotes", "S", "single"},
        {"quotes that do not match stay", "Quotes", "M", "\"mismatch'"},
        {"line without = is no key", "Quotes", "NoEquals", "dflt"},
        {"missing section: default without trailing blanks", "Nowhere", "Key", "dflt"},
        {"key of another section is not found", "Quotes", "minus", "dflt"},
        {"empty value is an empty string", "Numbers", "empty", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(get(r.section, r.key), r.expected);
    }
}

// The number is read from the start of the value and reduced to 32 bits: 4294967297 is 2^32 + 1
// and gives 1. A value that starts with no number is 0, while an empty one counts as absent and
// gives the default, 77 here.
TEST_F(PrivateProfileTest, IntegerLookups) {
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        unsigned expected;
    } rows[] = {
        {"-1 wraps to 32 bits", "Numbers", "minus", 0xFFFFFFFFu},
        {"leading number of the value", "Numbers", "mix", 12u},
        {"value that does not start with a number", "Numbers", "word", 0u},
        {"plus sign", "Numbers", "plus", 7u},
        {"wraps modulo 2^32", "Numbers", "wrap", 1u},
        {"empty value gives the default", "Numbers", "empty", 77u},
        {"empty quoted value gives the default", "Numbers", "quoted_empty", 77u},
        {"missing key gives the default", "Numbers", "none", 77u},
        {"missing section gives the default", "None", "minus", 77u},
        {"blanks around the value", "Spaced Section", "KEY", 1u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GetPrivateProfileIntA(r.section, r.key, 77, file.c_str(), panel.drives), r.expected);
    }
    EXPECT_EQ(GetPrivateProfileIntA("Numbers", "none", -1, file.c_str(), panel.drives), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntA("Numbers", "minus", 5, "C:\\missing.ini", panel.drives), 5u);
}

TEST_F(PrivateProfileTest, StringIsCutToTheBufferAndNeverOverruns) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 4 leaves room for three characters of "Value One" and the terminator, so 3 is
    // returned. Byte 4 lies past that size and must keep its fill.
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", buffer, 4, file.c_str(), panel.drives), 3u);
    EXPECT_STREQ(buffer, "Val");
    EXPECT_EQ(buffer[4], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    // With size 0 there is no room even for the terminator, so the buffer stays as it was; with
    // size 1 the terminator is all that fits.
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", buffer, 0, file.c_str(), panel.drives), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", buffer, 1, file.c_str(), panel.drives), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "", nullptr, 10, file.c_str(), panel.drives), 0u);
}

TEST_F(PrivateProfileTest, NullSectionListsTheSections) {
    char buffer[64];
    unsigned long n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str(), panel.drives);
    // Each name has its own terminator and the count includes the last of them: 8 + 15 + 7 + 8 =
    // 38. One more terminator at buffer[n] closes the list. The explicit length is needed because
    // a string built from the bare literal would end at the first null.
    EXPECT_EQ(std::string(buffer, n), std::string("General\0Spaced Section\0Quotes\0Numbers\0", 38));
    EXPECT_EQ(buffer[n], '\0');
}

TEST_F(PrivateProfileTest, MissingFileGivesTheDefault) {
    file = "C:\\nothing.ini";
    EXPECT_EQ(get("General", "Name", "fallback  "), "fallback");
    file = "Z:\\unmapped.ini";
    EXPECT_EQ(get("General", "Name", "fallback"), "fallback");
}

TEST_F(PrivateProfileTest, FusszeileSurvivesARoundTripAsWindows1252) {
    const std::string text = "Fußzeile";
    ASSERT_NE(WritePrivateProfileStringA("Footer", "Text", text.c_str(), "C:\\new.ini", panel.drives), 0);
    // The ß is two bytes in the UTF-8 text but the single byte 0xDF in the file, so the write and
    // the read must both convert.
    EXPECT_EQ(read_file(panel.drive_c / "new.ini"), "[Footer]\r\nText=Fu\xDFzeile\r\n");
    file = "C:\\new.ini";
    EXPECT_EQ(get("Footer", "Text"), text);
}

TEST_F(PrivateProfileTest, WritesKeepEveryOtherLine) {
    const auto path = panel.drive_c / "Lines.ini";
    // Bare line feeds, and a last line without a line end. Untouched lines must keep these, while
    // lines that are added end in CR LF.
    write_file(path, "; comment\n[A]\nx=1\n\n[B]\ny=2");
    const char* f = "C:\\Lines.ini";

    ASSERT_NE(WritePrivateProfileStringA("a", "z", "3", f, panel.drives), 0);  // new key: end of its section
    EXPECT_EQ(read_file(path), "; comment\n[A]\nx=1\nz=3\r\n\n[B]\ny=2");
    ASSERT_NE(WritePrivateProfileStringA(" B ", " Y ", "5", f, panel.drives), 0);  // replaced in place
    EXPECT_EQ(read_file(path), "; comment\n[A]\nx=1\nz=3\r\n\n[B]\ny=5");
    ASSERT_NE(WritePrivateProfileStringA("C", "k", "v", f, panel.drives), 0);  // new section: end of the file
    // The unfinished line y=5 gets a line end first; otherwise the new header would be joined to
    // it.
    EXPECT_EQ(read_file(path), "; comment\n[A]\nx=1\nz=3\r\n\n[B]\ny=5\r\n[C]\r\nk=v\r\n");
    ASSERT_NE(WritePrivateProfileStringA("A", "x", nullptr, f, panel.drives), 0);      // null value: key deleted
    ASSERT_NE(WritePrivateProfileStringA("B", nullptr, nullptr, f, panel.drives), 0);  // null key: section deleted
    // The blank line stays because it stands before the [B] header and so belongs to section A.
    EXPECT_EQ(read_file(path), "; comment\n[A]\nz=3\r\n\n[C]\r\nk=v\r\n");

    // Only the target remains in the folder: the temporary file was renamed over it.
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(panel.drive_c)) ++files;
    EXPECT_EQ(files, 2);  // Sample.ini and Lines.ini
}

// A line break in the value would start a section of its own. Blanks before a key are dropped on
// reading, so a line beginning with " [Evil]" would come back as a header.
TEST_F(PrivateProfileTest, RefusedWritesChangeNothing) {
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* file;
    } rows[] = {
        {"line break in the value", "General", "Name", "a\r\n[Evil]", "C:\\sample.ini"},
        {"equals sign in the key", "General", "a=b", "x", "C:\\sample.ini"},
        {"key that would read as a header", "General", " [Evil]", "x", "C:\\sample.ini"},
        {"null section", nullptr, "Name", "x", "C:\\sample.ini"},
        {"folder that does not exist", "General", "Name", "x", "C:\\NoFolder\\a.ini"},
        {"unmapped drive", "General", "Name", "x", "Q:\\a.ini"},
        {"name leaving its root", "General", "Name", "x", "C:\\..\\a.ini"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WritePrivateProfileStringA(r.section, r.key, r.value, r.file, panel.drives), 0);
        EXPECT_EQ(read_file(file_path()), kSample);
    }
    EXPECT_FALSE(std::filesystem::exists(panel.drive_c / "NoFolder"));
    EXPECT_FALSE(std::filesystem::exists(panel.dir.path() / "a.ini"));
}

// Runs body in a child process that file permissions apply to (root gives itself up to
// "nobody"); its result is the child's exit code.
int in_unprivileged_child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, since after setuid the process may no longer change it. Exit
        // code 100 keeps a failed change apart from a result of 0.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // _exit skips the exit handlers and the stream flushing of the test program, of which the
        // child holds a copy.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status carries 8 bits, so body has to return small values. A child ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PrivateProfileTest, FileThatCannotBeReadIsNotWrittenOver) {
    namespace fs = std::filesystem;
    // The folder lets anyone replace the file; only reading it is denied.
    fs::permissions(file_path().parent_path(), fs::perms::all);
    fs::permissions(file_path(), fs::perms::none);
    // Root could read the file in spite of its permissions, hence the child. Test failures
    // recorded there would be lost with it, so the outcome travels as the exit code: 101 when the
    // file could still be opened, otherwise the result of the write, where 0 means refused.
    int written = in_unprivileged_child([&] {
        if (std::ifstream(file_path())) return 101;  // the failure is not there
        return WritePrivateProfileStringA("General", "Name", "x", file.c_str(), panel.drives);
    });
    fs::permissions(file_path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(read_file(file_path()), kSample);
}

TEST_F(PrivateProfileTest, WhatIsNoProfileFileReadsAsUnreadableAndStays) {
    namespace fs = std::filesystem;
    const fs::path odd = panel.drive_c / "Odd.ini";
    struct Row {
        const char* name;
        std::function<void()> make;
    } rows[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(odd); }},
        {"link to a device", [&] { fs::create_symlink("/dev/null", odd); }},
        {"over the size limit",
         [&] {
             // The file begins with a valid Name key, so the default can come only from the size,
             // one byte over 8 MiB.
             write_file(odd, "[General]\r\nName=big\r\n");
             fs::resize_file(odd, (8u << 20) + 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.make();
        // Looks at the link itself, so a link is recorded as a link and not as the device it
        // points to.
        const fs::file_status before = fs::symlink_status(odd);
        char buffer[64];
        EXPECT_EQ(
            GetPrivateProfileStringA("General", "Name", "dflt", buffer, sizeof buffer, "C:\\Odd.ini", panel.drives),
            4u);
        EXPECT_STREQ(buffer, "dflt");
        EXPECT_EQ(WritePrivateProfileStringA("General", "Name", "x", "C:\\Odd.ini", panel.drives), 0);
        EXPECT_EQ(fs::symlink_status(odd).type(), before.type());
        // The next row makes its own entry under the same name. Of a link, this removes the link
        // and not its target.
        fs::remove_all(odd);
    }
}

}  // namespace
}  // namespace qel
