/*
 * Checks which members of a Window control_json writes out, and in what form. For each stored
 * member a new window is dumped before and after one Let, and the two JSON texts are compared with
 * the design value and the converted value. A last window, left unwritten, shows that members
 * which act or compute have no entry.
 */
#include "shared/member_control.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/dump.h"
#include "support/panel.h"
#include "window/window.h"

namespace qel {
namespace {

using testing::Panel;

// The dump shows the members that keep a value as they are stored, with their design
// values before any write; actions and computed reads keep nothing and are not shown.
TEST(MemberDump, StoredMembersShowInTheDumpActionOnlyMembersDoNot) {
    // set is what the Let receives; shown is what remains after conversion to the member's own
    // type, so the two may differ in type and value.
    struct Case {
        const char* member;
        Value set;
        const char* design;  // as the dump shows it
        const char* shown;   // after the Let
    };
    // Conversion examples: PlusEnabled takes 1 and MinusEnabled the text "1", both stored as true;
    // MaxZeilen turns "7" into 7; DatenTeil rounds 3.4 to 3; MaxWertNummer holds 70000, beyond 16
    // bits.
    const Case cases[] = {
        {"NeueSchicht", "http://chart/1", "\"\"", "\"http://chart/1\""},
        {"TasteEnabled", true, "false", "true"},
        {"PlusEnabled", 1, "false", "true"},
        {"MinusEnabled", "1", "false", "true"},
        {"AnzeigeStatus", 1, "0", "1"},
        {"MaxZeilen", "7", "0", "7"},
        {"DatenTeil", 3.4, "0", "3"},
        {"MitProzent", true, "false", "true"},
        {"MaxWertNummer", 70000, "0", "70000"},
        {"MaxWertZeit", 7450, "0", "7450"},
        {"SpaltenStatus1", 2, "0", "2"},
        {"SpaltenStatus2", 1, "0", "1"},
        {"AnzahlZeilen", 4, "0", "4"},
        {"Init", false, "false", "false"},
        {"ÜberFont", "Arial|12|1", "\"Lucida Sans Unicode|15.75|1\"", "\"Arial|12|1\""},
        {"TextFont", "Tahoma|9|0", "\"Lucida Sans Unicode|15.75|1\"", "\"Tahoma|9|0\""},
        {"HilfePosition", 12, "0", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Panel panel;
        Window w(panel.module, "Window", 1);
        const Json before = control_json(w, nullptr);
        const Json* design = before.member(c.member);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(json_text(*design), c.design);

        w.let(c.member, c.set);
        const Json j = control_json(w, nullptr);
        EXPECT_EQ(json_text(*j.member(c.member)), c.shown);
        // Compared with the window's own counter, so the test does not fix how many writes a Let
        // makes.
        EXPECT_EQ(json_text(*j.member("Writes")), std::to_string(w.writes()));
    }
    Panel panel;
    Window w(panel.module, "Window", 1);
    const Json j = control_json(w, nullptr);
    for (const char* name : {"MaxHoehe", "ZeilenHöhe", "NeueDaten", "ModusGeändert", "NoneAnzeigen", "WebHeight",
                             "WebWidth", "HilfeAngefordert", "Terminate"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(j.member(name), nullptr);
    }
}

}  // namespace
}  // namespace qel
