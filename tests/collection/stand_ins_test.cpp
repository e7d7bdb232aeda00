#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "collection/stand_ins.h"
#include "services/host_paths.h"
#include "shared/ini_values.h"
#include "shared/module.h"
#include "shared/procedure.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;

// What the library saves reaches the file and the log as one `ini-write` each, with
// the file as the library passed it.
TEST(StandIns, EveryIniWriteOfTheLibraryIsLogged) {
    TempDir dir;
    ProjectConfig config = parse_project(dir.path(), "");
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

// A step ended by a standard-library exception is reported as the runtime error it
// stands for, and its own text reaches the log, so a fault of the code shows as one.
TEST(StandIns, StandardExceptionOfAStepIsReportedAndItsTextLogged) {
    TempDir dir;
    StandIns stand_ins(parse_project(dir.path(), ""));
    Module module(stand_ins.services());
    struct Row {
        const char* name;
        std::function<void()> step;
        int number;
        const char* what;  // nullptr: no exception text is logged
    };
    const Row rows[] = {
        {"out of range", [] { throw std::out_of_range("x"); }, err::Subscript, "x"},
        {"other exception", [] { throw std::logic_error("bad state"); }, err::InvalidCall, "bad state"},
        {"runtime error", [] { raise(err::TypeMismatch); }, err::TypeMismatch, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = stand_ins.log.entries().size();
        Procedure p(module, "D BildInit");
        bool next_ran = false;
        EXPECT_FALSE(p.step(row.step));
        p.step([&] { next_ran = true; });
        EXPECT_TRUE(next_ran);

        std::vector<const LogEntry*> errors, exceptions;
        for (size_t i = before; i < stand_ins.log.entries().size(); ++i) {
            const LogEntry& e = stand_ins.log.entries()[i];
            if (e.kind == "error") errors.push_back(&e);
            if (e.kind == "exception") exceptions.push_back(&e);
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(*errors[0]->field("number"), Value::number(row.number));
        if (!row.what) {
            EXPECT_TRUE(exceptions.empty());
            continue;
        }
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_EQ(*exceptions[0]->field("what"), Value::text(row.what));
        EXPECT_EQ(*exceptions[0]->field("procedure"), Value::text("D BildInit"));
    }
}

}  // namespace
}  // namespace qel
