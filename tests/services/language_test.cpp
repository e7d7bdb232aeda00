/*
 * Checks how a language store finds texts and reading direction in files named by language number,
 * such as 2.txt for language 2. Each test builds a store from the folder, a starting language and
 * a list of numbered names, then calls set_current before each question.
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

class LanguageTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        // The CR must be stripped with the line ending, or the text would be "Time" plus a CR.
        write_file(dir.path() / "1.txt", "\xEF\xBB\xBF# English\r\nEffi_Zeit=Time\r\ndirection=ltr\r\n");
        write_file(dir.path() / "2.txt", "Effi_Zeit=Zeit\nEffi_Zeit=zweite\n = no key\nno equals sign\n");
        write_file(dir.path() / "4.txt", "direction=rtl\n");
    }
};

TEST_F(LanguageTest, TextFallsBackToTheKey) {
    LanguageStore texts(dir.path(), 1, {{1, "English"}, {2, "Deutsch"}, {3, "العربية"}});
    struct Row {
        int language;
        const char* key;
        const char* text;
    };
    // A leading @ is dropped before the lookup and from the fallback as well, so "@Missing" gives
    // "Missing" and "@" alone gives an empty text.
    const Row rows[] = {
        {1, "@Effi_Zeit", "Time"},
        {1, "Effi_Zeit", "Time"},
        {2, "@Effi_Zeit", "Zeit"},  // the first of equal keys
        {2, "@Missing", "Missing"},
        {3, "@Effi_Zeit", "Effi_Zeit"},  // no texts file
        {1, "", ""},
        {1, "@", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.language) + " " + row.key);
        texts.set_current(row.language);
        EXPECT_EQ(texts.Text(row.key), row.text);
    }
}

TEST_F(LanguageTest, RightToLeft) {
    LanguageStore texts(dir.path(), 1, {{1, "English"}, {3, "العربية"}, {4, "Custom"}, {5, "arabic"}});
    struct Row {
        int language;
        bool rtl;
    };
    // Languages 3 and 5 have no file, so their names decide; 4 is right to left through its
    // direction line. Language 6 has neither name nor file and falls back to left to right.
    const Row rows[] = {{1, false}, {3, true}, {4, true}, {5, true}, {6, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        texts.set_current(row.language);
        EXPECT_EQ(texts.right_to_left(), row.rtl);
    }
}

}  // namespace
}  // namespace qel
