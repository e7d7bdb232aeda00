/*
 * Checks reading and writing of ini entries through LoadIniInteger, LoadIniString and SaveIni,
 * using a Panel that supplies the module, the project folder and a folder for drive C. The fixture
 * writes one Windows-1252 ini file, the tests call the functions and compare the results with the
 * messages and error reports the panel collected. Messages tell of missing entries or a wrong
 * value type, reports tell of failures inside a function, so the two lists are checked apart. The
 * last two tests use a panel of their own, without the prepared file.
 */
#include <gtest/gtest.h>

#include "shared/ini_values.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;
using testing::read_file;
using testing::write_file;

// Rebuilds the expected message word for word, because the tests compare whole message lists. The
// file name appears as the caller passed it, for example Parameter\Program.ini and not a resolved
// path.
std::string not_found(const std::string& file, const std::string& section, const std::string& key) {
    return "File '" + file + "' or Section [" + section + "] or Entry '" + key + "' not found";
}

class IniValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The numbers probe a signed 16-bit result: 65535 has the same low 16 bits as -1, and
        // 70000 - 65536 leaves 4464. Long holds 300 characters to exceed the 254 that
        // LoadIniString returns, and \xDF is the single Windows-1252 byte for ß.
        write_file(panel.project / "Parameter" / "Program.ini",
                   "[Machine1]\r\nQELMainPictureStatus=3\r\nAllBits=65535\r\nMinus=-1\r\nBig=70000\r\n"
                   "Empty=\r\nLong=" +
                       std::string(300, 'a') + "\r\nFooter=Fu\xDFzeile\r\n");
    }
    Panel panel;
    const std::string program = "Parameter\\Program.ini";
};

TEST_F(IniValuesTest, LoadIniInteger) {
    struct Row {
        const char* name;
        std::string section, key, file;
        bool resolve;
        int16_t expected;
        bool missing;  // the "not found" message comes when asked for
    } rows[] = {
        {"stored value", "Machine1", "QELMainPictureStatus", program, true, 3, false},
        {"missing file on a drive", "machine1", "qelmainpicturestatus", "C:\\none.ini", false, -1, true},
        {"missing key", "Machine1", "Nothing", program, true, -1, true},
        {"missing section", "Machine9", "QELMainPictureStatus", program, true, -1, true},
        {"missing file", "Machine1", "QELMainPictureStatus", "Parameter\\None.ini", true, -1, true},
        {"65535 cannot be told from missing", "Machine1", "AllBits", program, true, -1, true},
        {"stored -1 cannot be told from missing", "Machine1", "Minus", program, true, -1, true},
        {"only the low 16 bits count", "Machine1", "Big", program, true, static_cast<int16_t>(70000 - 65536), false},
    };
    for (const Row& r : rows) {
        // Both settings must return the same number; the flag decides only whether a missing entry
        // also gives a message.
        for (bool message : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (message ? ", message asked" : ", no message"));
            panel.forget_messages();
            EXPECT_EQ(LoadIniInteger(panel.module, r.section, r.key, r.file, r.resolve, message), r.expected);
            std::vector<std::string> expected;
            if (r.missing && message) expected.push_back(not_found(r.file, r.section, r.key));
            EXPECT_EQ(panel.message_texts(), expected);
        }
    }
    // A missing entry, section or file is an ordinary outcome here and must leave no error report.
    EXPECT_TRUE(panel.reports().empty());
}

TEST_F(IniValuesTest, LoadIniString) {
    struct Row {
        const char* name;
        std::string key;
        std::string expected;
        bool missing;
    } rows[] = {
        {"stored value", "QELMainPictureStatus", "3", false},
        {"Windows-1252 text arrives as UTF-8", "Footer", "Fußzeile", false},
        {"empty value counts as missing", "Empty", "", true},
        {"missing key", "Nothing", "", true},
        {"longer than 254 characters is cut", "Long", std::string(254, 'a'), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        panel.forget_messages();
        EXPECT_EQ(LoadIniString(panel.module, "Machine1", r.key, program, true, true), r.expected);
        std::vector<std::string> expected;
        if (r.missing) expected.push_back(not_found(program, "Machine1", r.key));
        EXPECT_EQ(panel.message_texts(), expected);
    }
    panel.forget_messages();
    EXPECT_EQ(LoadIniString(panel.module, "Machine1", "Nothing", program, true, false), "");
    EXPECT_TRUE(panel.message_texts().empty());
}

TEST_F(IniValuesTest, SaveIniWritesTheTextOfItsType) {
    struct Row {
        const char* name;
        Value value;
        std::string written;
    } rows[] = {
        {"flag true", Value(true), "true"},
        {"flag false", Value(false), "false"},
        {"16-bit integer", Value(-12), "-12"},
        {"fraction", Value(1.5), "1.5"},
        {"text with blanks around it", Value("  two words  "), "two words"},
        {"umlauts", Value("Fußzeile"), "Fußzeile"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows write the same key one after another, so a later save has to replace the
        // earlier text. The path is written with a small drive letter and read with a capital one.
        EXPECT_NE(SaveIni(panel.module, r.value, "QEL_MainEffi", "Modus", "c:\\WexolPresets.ini", false), 0);
        EXPECT_EQ(LoadIniString(panel.module, "QEL_MainEffi", "Modus", "C:\\WexolPresets.ini", false, false),
                  r.written);
    }
    // One section with one line is left after six saves, so no duplicates pile up. The UTF-8 text
    // of the last row is stored as Windows-1252.
    EXPECT_EQ(read_file(panel.drive_c / "WexolPresets.ini"), "[QEL_MainEffi]\r\nModus=Fu\xDFzeile\r\n");
    EXPECT_TRUE(panel.message_texts().empty());
}

TEST_F(IniValuesTest, SaveIniRefusesOtherTypesAndWritesNothing) {
    // An empty value and a date are refused with 0 and one message each. Clearing the list first
    // keeps the second pass from seeing the message of the first.
    for (const Value& v : {Value(), Value::date(45000)}) {
        panel.forget_messages();
        EXPECT_EQ(SaveIni(panel.module, v, "QEL_MainEffi", "Modus", "c:\\WexolPresets.ini", false), 0);
        EXPECT_EQ(panel.message_texts(), std::vector<std::string>{"Ini Save:  wrong data type"});
    }
    EXPECT_FALSE(std::filesystem::exists(panel.drive_c / "WexolPresets.ini"));
}

TEST_F(IniValuesTest, SaveIniResolvesTheProjectPath) {
    EXPECT_NE(SaveIni(panel.module, Value(7), "Machine1", "New", program, true), 0);
    EXPECT_EQ(LoadIniInteger(panel.module, "Machine1", "New", program, true, false), 7);
    EXPECT_EQ(LoadIniInteger(panel.module, "Machine1", "QELMainPictureStatus", program, true, false), 3);
}

TEST(IniValues, FailuresAreReportedUnderTheirOwnNames) {
    Panel panel;
    // Without a profile service the call fails inside the function, which differs from an entry
    // that is not found: LoadIniInteger returns 0 instead of -1.
    panel.module.services.profile = nullptr;
    EXPECT_EQ(LoadIniInteger(panel.module, "S", "K", "C:\\a.ini", false, true), 0);
    EXPECT_EQ(LoadIniString(panel.module, "S", "K", "C:\\a.ini", false, false), "");
    EXPECT_EQ(SaveIni(panel.module, Value(1), "S", "K", "C:\\a.ini", false), 0);
    ASSERT_EQ(panel.reports().size(), 3u);
    EXPECT_EQ(panel.reports()[0].procedure, "LoadIniInteger");
    EXPECT_EQ(panel.reports()[0].number, err::ObjectNotSet);
    EXPECT_EQ(panel.reports()[1].procedure, "LoadIniString");
    EXPECT_EQ(panel.reports()[2].procedure, "SaveIni");
    // A failed read yields 0, which is no "missing" value: no message.
    EXPECT_TRUE(panel.message_texts().empty());
}

TEST(IniValues, PathThatCannotBeResolvedIsReportedAndNothingIsWritten) {
    Panel panel;
    // With resolving switched on, a relative name that climbs out through .. ends in BadFileName,
    // and the save stops before a file is created.
    EXPECT_EQ(SaveIni(panel.module, Value(1), "S", "K", "..\\outside.ini", true), 0);
    ASSERT_EQ(panel.reports().size(), 1u);
    EXPECT_EQ(panel.reports()[0].procedure, "SaveIni");
    EXPECT_EQ(panel.reports()[0].number, err::BadFileName);
    EXPECT_FALSE(std::filesystem::exists(panel.dir.path() / "outside.ini"));
}

}  // namespace
}  // namespace qel
