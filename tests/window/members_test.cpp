/*
 * Checks how a window stores what is assigned to it by name: what a value is converted to, how
 * many writes it costs, and what a failed assignment leaves behind. Each table case gets its own
 * panel and window, so counts and reports start afresh and the order of the cases does not matter.
 * Values go in through let and come back through stored, while failed conversions appear as
 * reports on the panel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/error_of.h"
#include "window/window_fixture.h"

namespace qel {
namespace {

using testing::error_of;

// The members that keep a value hold it in the member table with their design values
// (no writes), and a changed value counts one write on the window itself.
TEST(WindowMembers, TheWindowPartKeepsItsValuesInTheTable) {
    struct Case {
        const char* member;
        Value set;
        Value design;
        Value shown;         // after the Let
        size_t reports = 0;  // failures of the Let's own steps
    };
    const Value design_font = "Lucida Sans Unicode|15.75|1";
    const Case cases[] = {
        {"NeueSchicht", "http://chart/1", "", "http://chart/1"},
        {"TasteEnabled", true, false, true},
        {"PlusEnabled", 1, false, true},
        {"MinusEnabled", "1", false, true},
        {"AnzeigeStatus", 1, 0, 1},
        {"MaxZeilen", "7", 0, 7},
        {"DatenTeil", 3.4, 0, 3},
        {"MitProzent", true, false, true},
        {"MaxWertNummer", 70000, 0, 70000},
        {"MaxWertZeit", 7450, 0, 7450},
        {"SpaltenStatus1", 2, 0, 2},
        {"SpaltenStatus2", 1, 0, 1},
        {"AnzahlZeilen", 4, 0, 4},
        {"Init", false, false, false},
        {"ÜberFont", "Arial|12|1", design_font, "Arial|12|1"},
        // Data part 0 has no rows: each row's description fails, in both Lets.
        {"TextFont", "Tahoma|9|0", design_font, "Tahoma|9|0", 2 * Window::kRows},
        {"HilfePosition", 12, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        testing::Panel panel;
        Window w(panel.module, "Window", 1);
        const long design_writes = w.writes();
        EXPECT_EQ(w.stored(c.member), c.design);

        w.let(c.member, c.set);
        // The expected count follows from the converted value, not from the one passed in.
        // DatenTeil gets 3.4, is shown as 3 and differs from its design value 0, so one write is
        // due; Init goes from false to false, so none is.
        const bool changed = !(c.design == c.shown);
        EXPECT_EQ(w.writes() - design_writes, changed ? 1 : 0) << "only the window's own stored value";
        EXPECT_EQ(w.stored(c.member), c.shown);
        w.let(c.member, c.set);
        EXPECT_EQ(w.writes() - design_writes, changed ? 1 : 0) << "an equal value writes nothing";
        // Both calls count as Lets, even the second one, which changes nothing.
        EXPECT_EQ(w.lets(c.member), 2);
        EXPECT_EQ(panel.reports().size(), c.reports);
    }
}

TEST(WindowMembers, TheWindowPartsActionsAndComputedReadsKeepNothing) {
    testing::Panel panel;
    Window w(panel.module, "Window", 1);
    for (const char* name : {"MaxHoehe", "ZeilenHöhe", "NeueDaten", "ModusGeändert", "NoneAnzeigen", "WebHeight",
                             "WebWidth", "HilfeAngefordert", "Terminate"}) {
        SCOPED_TRACE(name);
        // The name is known, yet nothing is stored under it, so stored raises NoSuchMember instead
        // of giving an empty value.
        EXPECT_TRUE(w.has_member(name));
        EXPECT_EQ(error_of([&] { (void)w.stored(name); }), err::NoSuchMember);
    }
    // Each Let by name is counted, and a Get by name reads what the Let stored.
    w.let("MaxZeilen", 5);
    EXPECT_EQ(to_int32(w.stored("MaxZeilen")), 5);
    EXPECT_EQ(w.lets("MaxZeilen"), 1);
    w.let("MaxZeilen", 6);
    EXPECT_EQ(to_int16(w.get_member("MaxZeilen")), 6);
    EXPECT_EQ(w.lets("MaxZeilen"), 2);
}

TEST(WindowMembers, AWindowPartLetThatFailsIsReportedAndKeepsTheValue) {
    struct Case {
        const char* member;
        Value bad;
        const char* report;
    };
    // Each value fails in conversion: 3e9 is above the 32-bit limit of 2147483647, 40000 is above
    // the 16-bit limit of 32767, and the others cannot be read as a number, a font or a flag.
    const Case cases[] = {
        {"MaxZeilen", "many", "W Let MaxZeilen"},      {"MaxWertNummer", 3e9, "W Let MaxWertNummer"},
        {"AnzahlZeilen", 40000, "W Let AnzahlZeilen"}, {"TextFont", 12, "W Let TextFont"},
        {"MitProzent", "yes", "W Let MitProzent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        testing::Panel panel;
        Window w(panel.module, "Window", 1);
        const Value before = w.stored(c.member);
        const long writes = w.writes();
        // The failure does not reach the caller: let returns normally, and the panel holds one
        // report naming the member.
        w.let(c.member, c.bad);
        EXPECT_EQ(w.stored(c.member), before);
        EXPECT_EQ(w.writes(), writes);
        EXPECT_EQ(panel.reported(), std::vector<std::string>{c.report});
    }
}

}  // namespace
}  // namespace qel
