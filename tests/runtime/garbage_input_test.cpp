// Outside input of every kind the panel reads — sheet files, items, values, scripts,
// Runtime.ini, INI files — made of random bytes and fragments of their own syntax.
// Each reader must either take it or refuse it with its documented failure; none may
// crash, hang or overrun a buffer (the sanitizer build checks the last).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "collection/csv.h"
#include "collection/sheet_store.h"
#include "runtime/script.h"
#include "services/host_files.h"
#include "services/literal.h"
#include "services/private_profile.h"
#include "services/project.h"
#include "shared/ini_table.h"
#include "shared/module.h"
#include "support/temp_project.h"

namespace qel {
namespace {

// Random text that leans on the syntax the readers look for, so that it reaches
// deep into them instead of failing on the first byte.
class Garbage {
public:
    explicit Garbage(uint32_t seed) : m_rng(seed) {}
    std::string next(size_t max_length) {
        static const char* const kPieces[] = {
            ",",   "\"",       "\"\"", "\r\n",       "\n",       "\r",    "[",    "]",  "=",     "!", "-", "B7",
            "Q25", "A1048576", "XFD1", "2024-06-14", "06:00:00", "empty", "true", "0x", "1e308", "-", ".", "..",
            "/",   "\\",       "ß",    "\xC3",       "\xFF",     "\t",    " ",    "#",  "@",     "(", ")"};
        std::string out;
        size_t length = m_rng() % (max_length + 1);
        while (out.size() < length) {
            if (m_rng() % 3 == 0) out += static_cast<char>(m_rng() % 256);
            else if (m_rng() % 17 == 0) out += std::string(1, '\0');
            else out += kPieces[m_rng() % std::size(kPieces)];
        }
        return out;
    }

private:
    std::mt19937 m_rng;
};

constexpr int kRounds = 1500;

TEST(GarbageInput, SheetsItemsAndValuesAreTakenOrRefused) {
    Garbage g(20261223);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = g.next(400);
        Sheet sheet = parse_sheet(text);
        for (int r = 1; r <= sheet.row_count() && r <= 5; ++r) (void)sheet.cell(1, r);
        try {
            ParsedItem item = parse_item(text);
            for (const auto& range : item.ranges) (void)sheet_part(sheet, range);
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(e.number == err::InvalidCall || e.number == err::BadFileName) << e.number;
        }
        try {
            (void)parse_literal(text);
        } catch (const std::invalid_argument&) {}
    }
}

TEST(GarbageInput, ScriptsAndRuntimeIniAreTakenOrRefusedWithAReason) {
    Garbage g(7);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = g.next(300);
        try {
            std::istringstream in(text);
            (void)parse_script(in);
        } catch (const ScriptError& e) { EXPECT_FALSE(e.reason.empty()); }
        try {
            (void)parse_project("/nonexistent-project", text);
        } catch (const std::runtime_error& e) { EXPECT_NE(std::string(e.what()), ""); }
    }
}

TEST(GarbageInput, IniFilesNeverOverrunTheCallersBuffer) {
    const DriveMap drives;  // the file is a host path
    testing::TempDir dir;
    const std::string file = (dir.path() / "garbage.ini").string();
    Garbage g(42);
    for (int i = 0; i < 300; ++i) {
        testing::write_file(file, "[S]\r\nK=1\r\n" + g.next(600));
        for (unsigned long size : {0ul, 1ul, 2ul, 7ul, 255ul}) {
            char buffer[300];
            std::memset(buffer, 'x', sizeof buffer);
            unsigned long n = GetPrivateProfileStringA("S", "K", "default", buffer, size, file.c_str(), drives);
            if (size == 0) {
                EXPECT_EQ(n, 0u);
                continue;
            }
            ASSERT_LT(n, size);
            EXPECT_EQ(buffer[n], '\0');
            EXPECT_EQ(buffer[size], 'x');  // nothing written past the size given
        }
        (void)GetPrivateProfileIntA("S", "K", -1, file.c_str(), drives);
    }
}

TEST(GarbageInput, TheTableReaderLoadsAnyFileWithinItsTables) {
    testing::TempDir dir;
    const std::string file = (dir.path() / "garbage.ini").string();
    DriveMap drives;
    HostFileSystem files{drives};
    Services services;
    services.files = &files;
    Module module(services);
    Garbage g(99);
    for (int i = 0; i < 300; ++i) {
        testing::write_file(file, g.next(2000));
        try {
            (void)OpenIni(module, file, false, false);
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, err::Subscript);  // only a capacity stop passes to the caller
        }
        EXPECT_LE(module.ini.section_count, IniTableState::kMaxSections);
        EXPECT_LE(module.ini.entry_count, IniTableState::kMaxEntries);
        (void)FindeIniEintrag(module, "S", "K", false);
        CloseIni(module);
    }
}

}  // namespace
}  // namespace qel
