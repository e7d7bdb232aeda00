/*
 * Checks the reader that loads an INI file into tables of sections and entries and answers lookups
 * from them. OpenIni fills the tables and marks them loaded, InputIniString and InputIniBoolean
 * search them, and CloseIni has to come before the next OpenIni, even after one that failed. Some
 * tests feed lines from memory through LinesFile, which also shows whether the reader was
 * released; others switch the module to files on disk to cover paths and character conversion.
 * Table state stays in the module between calls, so each test closes what it opened.
 */
#include <gtest/gtest.h>

#include "shared/ini_table.h"
#include "shared/procedure.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;

// A file system holding one text file as lines; it tells whether the reader was released.
struct LinesFile : FileSystem {
    std::vector<std::string> lines;
    // Raised by the Reader constructor and lowered by its destructor, so it returns to 0 even when
    // an exception ends the reading early.
    int open_readers = 0;

    struct Reader : LineReader {
        Reader(LinesFile& f) : file(f) { ++file.open_readers; }
        ~Reader() override { --file.open_readers; }
        // Returns false once the lines are used up and then leaves the caller's string as it was.
        bool ReadLine(std::string& line) override {
            if (next >= file.lines.size()) return false;
            line = file.lines[next++];
            return true;
        }
        // The reader walks the file's own vector instead of a copy, so the LinesFile must outlive
        // it and its lines must not be replaced during reading.
        LinesFile& file;
        size_t next = 0;
    };

    bool FolderExists(const std::string&) override { return true; }
    std::unique_ptr<LineReader> OpenText(const std::string& path) override {
        // The comparison is exact, so this also checks that OpenIni passes the name on unchanged
        // when its third argument is false.
        if (path != "Settings.ini") raise(err::FileNotFound);
        return std::make_unique<Reader>(*this);
    }
    void CheckPicture(const std::string&) override {}
    void WriteText(const std::string&, const std::string&) override {}
};

class IniTableTest : public ::testing::Test {
protected:
    // Sends the module's file access to the lines in memory. Tests that need real files point it
    // back to panel.files before opening.
    void SetUp() override { panel.module.services.files = &file; }
    // Replaces the lines before OpenIni runs, even if the call is then refused because a table is
    // still loaded.
    bool open(std::vector<std::string> lines, bool message = true) {
        file.lines = std::move(lines);
        return OpenIni(panel.module, "Settings.ini", false, message);
    }
    Panel panel;
    LinesFile file;
};

TEST_F(IniTableTest, Lookups) {
    ASSERT_TRUE(open({
        "before=header",
        "[Footer]",
        "key1=Fuß.bmp",
        "Taste2 = spaced ",
        "eq=a=b",
        "nothing=",
        "; comment=with equals",
        "bare line",
        "[footer]",
        "key1=second section",
        "[Empty]",
        "[Next]",
        "Missing=in next section",
        "flagA=TRUE",
        "flagB=true",
        "flagC=yes",
        "flagD=",
        "value=[not] an entry",
    }));
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        std::string expected;
        bool found;
    } rows[] = {
        {"section and key without regard to case", "FOOTER", "KEY1", "Fuß.bmp", true},
        {"first of equal sections wins", "footer", "key1", "Fuß.bmp", true},
        {"blanks are part of key and value", "Footer", "Taste2 ", " spaced ", true},
        {"blanks are part of the key", "Footer", "Taste2", "", false},
        {"further equals signs stay in the value", "Footer", "eq", "a=b", true},
        {"empty value is found", "Footer", "nothing", "", true},
        {"comment with equals is an entry", "Footer", "; comment", "with equals", true},
        {"entries before the first header are never found", "", "before", "", false},
        {"section without entries", "Empty", "Missing", "", false},
        {"key of the following section is not found", "Footer", "flagA", "", false},
        {"no such section", "Header", "key1", "", false},
        {"value with brackets was read as a header", "Next", "value", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Messages pile up in the panel, so they are cleared to leave only what this row's lookup
        // produces.
        panel.forget_messages();
        EXPECT_EQ(InputIniString(panel.module, r.section, r.key, true), r.expected);
        std::vector<std::string> expected;
        // An empty result alone is ambiguous: "nothing=" is found and gives "" without a message,
        // while a missing key gives "" with one. The message check separates the two.
        if (!r.found)
            expected.push_back("Section [" + std::string(r.section) + "] or Entry '" + r.key +
                               "' in file 'Settings.ini' not found");
        EXPECT_EQ(panel.message_texts(), expected);
    }
    // Sections are numbered from 1 in file order, equal names included: Footer 1, footer 2, Empty
    // 3, Next 4. The brackets inside the value therefore open section 5.
    EXPECT_EQ(panel.module.ini.sections[5].name, "not");  // "value=[not] an entry"

    struct Flag {
        const char* key;
        bool expected;
    } flags[] = {{"flagA", true}, {"flagB", true}, {"flagC", false}, {"flagD", false}, {"flagE", false}};
    // Only the word true, in any case, counts as true here; "yes", an empty value and the absent
    // flagE all give false.
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(InputIniBoolean(panel.module, "Next", f.key, false), f.expected);
    }
    CloseIni(panel.module);
    EXPECT_FALSE(panel.module.ini.loaded);
    EXPECT_TRUE(panel.reports().empty());
}

TEST_F(IniTableTest, MissingFileLeavesTheReaderLoadedUntilClosed) {
    panel.module.services.files = &panel.files;
    // The failed open still marks the table as loaded. Without the CloseIni below, another attempt
    // is refused before it gets as far as reporting the missing file.
    EXPECT_FALSE(OpenIni(panel.module, "Missing.ini", true, false));
    EXPECT_TRUE(panel.message_texts().empty());
    EXPECT_TRUE(panel.module.ini.loaded);
    EXPECT_FALSE(OpenIni(panel.module, "Missing.ini", true, true));  // still loaded: refused, no message
    EXPECT_TRUE(panel.message_texts().empty());
    CloseIni(panel.module);

    EXPECT_FALSE(OpenIni(panel.module, "Missing.ini", true, true));
    // With the third argument true the name is resolved first, so the message shows the full host
    // path and not the name passed in.
    const std::string path = (panel.project / "Missing.ini").string();
    EXPECT_EQ(panel.message_texts(), std::vector<std::string>{"File '" + path + "' not found"});
    CloseIni(panel.module);
}

TEST_F(IniTableTest, OpenWhileLoadedEmptiesTheCounts) {
    ASSERT_TRUE(open({"[A]", "k=v"}));
    // Refused because the first table is still loaded, but not without effect: the section count
    // drops to 0, so even the key read before is no longer found. Only closing and opening again
    // brings it back.
    EXPECT_FALSE(open({"[A]", "k=v"}));
    EXPECT_EQ(panel.module.ini.section_count, 0);
    EXPECT_EQ(InputIniString(panel.module, "A", "k", false), "");
    CloseIni(panel.module);
    ASSERT_TRUE(open({"[A]", "k=v"}));
    EXPECT_EQ(InputIniString(panel.module, "A", "k", false), "v");
    CloseIni(panel.module);
}

TEST_F(IniTableTest, ReadsWindows1252FilesWithCarriageReturns) {
    panel.module.services.files = &panel.files;
    // The lone \r after the header and the \r\n after the entries both have to end a line;
    // otherwise the header and Bild1 would run together.
    testing::write_file(panel.project / "QEL_MainPictureExt" / "QEL_MainPictureExt.ini",
                        "[Footer]\rBild1=Fu\xDFzeile.bmp\r\nAktiv1=True\r\n");
    ASSERT_TRUE(OpenIni(panel.module, "QEL_MainPictureExt\\QEL_MainPictureExt.ini", true, true));
    EXPECT_EQ(InputIniString(panel.module, "Footer", "Bild1", true), "Fußzeile.bmp");
    EXPECT_TRUE(InputIniBoolean(panel.module, "footer", "AKTIV1", true));
    CloseIni(panel.module);
    EXPECT_TRUE(panel.message_texts().empty());
}

TEST_F(IniTableTest, CapacityStopsTheReadingAndTheCallerReportsIt) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        // Counts expected after the failure: the items that fit, without the one that went over
        // the limit.
        int16_t sections, entries;
    } rows[] = {
        {"1001 section headers", {}, 1000, 0},
        {"10001 entries", {}, 1, 10000},
    };
    // One header more than fits: S1 to S1000 are stored and S1001 raises Subscript.
    for (int s = 1; s <= 1001; ++s) rows[0].lines.push_back("[S" + std::to_string(s) + "]");
    rows[1].lines.push_back("[Big]");
    // The entry limit is tested inside a single section, so the section limit plays no part: k1 to
    // k10000 are stored and k10001 raises.
    for (int e = 1; e <= 10001; ++e) rows[1].lines.push_back("k" + std::to_string(e) + "=" + std::to_string(e));

    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        panel.forget_reports();
        bool next_step_ran = false;
        {
            Procedure p(panel.module, "D BildShow");
            // The raise passes out of OpenIni and is caught by the step, so open gives no result
            // here. The report carries the name of the calling procedure.
            p.step([&] { (void)open(r.lines); });
            p.step([&] { next_step_ran = true; });
        }
        ASSERT_EQ(panel.reports().size(), 1u);
        EXPECT_EQ(panel.reports()[0].number, err::Subscript);
        EXPECT_EQ(panel.reports()[0].procedure, "D BildShow");
        EXPECT_TRUE(next_step_ran);
        EXPECT_EQ(file.open_readers, 0);  // the file was released
        EXPECT_TRUE(panel.module.ini.loaded);
        EXPECT_EQ(panel.module.ini.section_count, r.sections);
        EXPECT_EQ(panel.module.ini.entry_count, r.entries);
        // Numbering starts at 1, so 1000 sections need indexes up to 1000 and thus 1001 elements;
        // in the same way 10000 entries need 10001.
        EXPECT_LE(panel.module.ini.sections.size(), 1001u);
        EXPECT_LE(panel.module.ini.entries.size(), 10001u);
        // What was read before the limit can be looked up.
        EXPECT_EQ(InputIniString(panel.module, "Big", "k10000", false), r.entries ? "10000" : "");
        EXPECT_EQ(panel.module.ini.sections[1].name, r.entries ? "Big" : "S1");
        // The table is still loaded after the failure, so without this the next row's open would
        // be refused instead of reaching its own limit.
        CloseIni(panel.module);
    }
}

}  // namespace
}  // namespace qel
