#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "efficiency/chart_address.h"
#include "shared/ini_table.h"
#include "shared/procedure.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;

std::string many_sections() {
    std::string text;
    for (int s = 1; s <= IniTableState::kMaxSections + 1; ++s) text += "[S" + std::to_string(s) + "]\n";
    return text;
}

std::string many_entries() {
    std::string text = "[Big]\n";
    for (int e = 1; e <= IniTableState::kMaxEntries + 1; ++e) text += "k" + std::to_string(e) + "=1\n";
    return text;
}

// A failure whose value came from a variable, a settings file or the chart template
// names that place in its row and in its log entry; number, text and source stay the
// platform's.
TEST(ErrorPlace, TheRowNamesWhereTheFailingValueCameFrom) {
    struct Case {
        const char* name;
        std::function<void(Panel&, Procedure&)> fail;
        double number;
        std::string description;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"a text where the chart template's list of integers was expected",
         [](Panel&, Procedure& p) {
             (void)AdresseFuerProdukctioChart(p, Variant(Value::text("PAGE?M1=A")), {"A", "", "", "", 1, 1});
         },
         13, "Type mismatch", "tr1<.chartstring>"},
        {"a variable the store does not hold",
         [](Panel& panel, Procedure& p) { p.step([&] { (void)panel.variables.ReadVariable("tr1<.missing>"); }); }, 5,
         "Unknown variable 'tr1<.missing>'", "tr1<.missing>"},
        {"a section beyond the table's capacity",
         [](Panel& panel, Procedure& p) {
             panel.project_file("Many.ini", many_sections());
             p.step([&] { (void)OpenIni(panel.module, "Many.ini", true, false); });
         },
         9, "Subscript out of range", "Many.ini [S1001]"},
        {"an entry beyond the table's capacity",
         [](Panel& panel, Procedure& p) {
             panel.project_file("Big.ini", many_entries());
             p.step([&] { (void)OpenIni(panel.module, "Big.ini", true, false); });
         },
         9, "Subscript out of range", "Big.ini [Big] k10001"},
        {"a failure from nowhere in particular", [](Panel&, Procedure& p) { p.step([] { raise(err::InvalidCall); }); },
         5, "Invalid procedure call or argument", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        {
            Procedure p(panel.module, "D BildInit");
            c.fail(panel, p);
        }
        const std::vector<ErrorRow> rows = error_rows(panel.errors);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].number, c.number);
        EXPECT_EQ(rows[0].text, c.description);
        EXPECT_EQ(rows[0].procedure, "D BildInit");
        EXPECT_EQ(rows[0].where, c.where);

        const std::vector<const LogEntry*> logged = panel.log.of_kind("error");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(to_text(*logged[0]->field("description")), c.description);
        const Value* where = logged[0]->field("where");
        if (c.where.empty()) {
            EXPECT_EQ(where, nullptr);  // the entry keeps its form
        } else {
            ASSERT_NE(where, nullptr);
            EXPECT_EQ(to_text(*where), c.where);
        }
    }
}

// The same failure from two places is two rows, each counted on its own.
TEST(ErrorPlace, RepeatsCollapseOnlyForTheSamePlace) {
    Panel panel;
    {
        Procedure p(panel.module, "NeueSchicht");
        for (const char* name : {"a", "b", "a"}) p.step([&] { (void)panel.variables.ReadVariable(name); });
    }
    const std::vector<ErrorRow> rows = error_rows(panel.errors);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].where, "a");
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[1].where, "b");
    EXPECT_EQ(rows[1].count, 1);
}

}  // namespace
}  // namespace qel
