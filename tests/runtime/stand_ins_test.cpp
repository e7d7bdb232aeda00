#include <gtest/gtest.h>

#include "runtime/host_paths.h"
#include "runtime/stand_ins.h"
#include "shared/ini_values.h"
#include "shared/module.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::TempDir;
using testing::read_file;

// What the library saves reaches the file and the log as one `ini-write` each, with
// the file as the library passed it.
TEST(StandIns, EveryIniWriteOfTheLibraryIsLogged) {
    TempDir dir;
    ProjectConfig config = parse_project(dir.path(), "");
    process_drive_map().clear_drives();
    StandIns stand_ins(config);
    Module module(stand_ins.services());
    const std::string file = (dir.path() / "Presets.ini").string();

    struct Row {
        const char* name;
        Value value;
        const char* key;
        const char* written;
    };
    const Row rows[] = {
        {"number", Value::number(3), "Shift", "3"},
        {"text", Value::text("Wrapper A"), "Machine", "Wrapper A"},
        {"flag", Value::boolean(true), "Chart", "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = stand_ins.log.entries().size();
        EXPECT_NE(SaveIni(module, row.value, "Operator", row.key, file, false), 0);
        ASSERT_EQ(stand_ins.log.entries().size(), before + 1);
        const LogEntry& e = stand_ins.log.entries().back();
        EXPECT_EQ(e.kind, "ini-write");
        EXPECT_EQ(*e.field("file"), Value::text(file));
        EXPECT_EQ(*e.field("section"), Value::text("Operator"));
        EXPECT_EQ(*e.field("key"), Value::text(row.key));
        EXPECT_EQ(*e.field("value"), Value::text(row.written));
    }
    EXPECT_EQ(read_file(dir.path() / "Presets.ini"), "[Operator]\r\nShift=3\r\nMachine=Wrapper A\r\nChart=true\r\n");

    // Deleting a key is a write too; its missing value shows as empty.
    EXPECT_NE(stand_ins.profile.WritePrivateProfileStringA("Operator", "Chart", nullptr, file.c_str()), 0);
    EXPECT_TRUE(stand_ins.log.entries().back().field("value")->is_empty());
}

}  // namespace
}  // namespace qel
