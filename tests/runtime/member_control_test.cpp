#include "shared/member_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dump.h"
#include "shared/procedure.h"
#include "support/panel.h"
#include "window/window.h"

namespace qel {
namespace {

using testing::Panel;

int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) { return e.number; }
    return 0;
}

std::vector<std::string> procedures(const Panel& panel) { return panel.reported(); }

// A window part's interface as a table: stored members, members with an action,
// computed reads. The actions are small stand-ins with the shapes the real ones have.
class TableWindow : public MemberControl {
public:
    explicit TableWindow(Module& module) : MemberControl("Window", "Window", module, 1) {
        using R = Row<TableWindow>;
        static const R rows[] = {
            {"NeueSchicht", "W Let NeueSchicht", "", &TableWindow::LetNeueSchicht},
            {"MaxHoehe", "", "W Get MaxHoehe", nullptr, &TableWindow::GetMaxHoehe, false},
            {"ZeilenHöhe", "", "W Get ZeilenHöhe", nullptr, &TableWindow::GetZeilenHoehe, false},
            {"TasteEnabled", "W Let TasteEnabled", "W Get TasteEnabled", &TableWindow::LetWhenChanged},
            {"PlusEnabled", "W Let PlusEnabled", "W Get PlusEnabled", &TableWindow::LetWhenChanged},
            {"MinusEnabled", "W Let MinusEnabled", "W Get MinusEnabled", &TableWindow::LetWhenChanged},
            {"AnzeigeStatus", "W Let AnzeigeStatus", "W Get AnzeigeStatus"},
            {"MaxZeilen", "W Let MaxZeilen", "W Get MaxZeilen"},
            {"DatenTeil", "W Let DatenTeil", "W Get DatenTeil"},
            {"NeueDaten", "W Let NeueDaten", "", &TableWindow::LetNeueDaten, nullptr, false},
            {"MitProzent", "W Let MitProzent", "W Get MitProzent"},
            {"MaxWertNummer", "W Let MaxWertNummer", "W Get MaxWertNummer"},
            {"MaxWertZeit", "W Let MaxWertZeit", "W Get MaxWertZeit"},
            {"SpaltenStatus1", "W Let SpaltenStatus1", "W Get SpaltenStatus1"},
            {"SpaltenStatus2", "W Let SpaltenStatus2", "W Get SpaltenStatus2"},
            {"AnzahlZeilen", "W Let AnzahlZeilen", "W Get AnzahlZeilen", &TableWindow::LetAnzahlZeilen},
            {"Init", "W Let Init", "W Get Init"},
            {"ÜberFont", "W Let ÜberFont", "", nullptr, nullptr, false},
            {"TextFont", "W Let TextFont", "", nullptr, nullptr, false},
            {"ModusGeändert", "W Let ModusGeändert", "", nullptr, nullptr, false},
            {"NoneAnzeigen", "W Let NoneAnzeigen", "", nullptr, nullptr, false},
            {"WebHeight", "", "W Get WebHeight", nullptr, &TableWindow::GetWebHeight, false},
            {"WebWidth", "", "W Get WebWidth", nullptr, nullptr, false},
            {"Terminate", "W Terminate", "", nullptr, nullptr, false},
        };
        declare_members(rows);
        declare_member("AnzahlZeilen", "W Let AnzahlZeilen", "W Get AnzahlZeilen", true, 4);  // design value
    }

    std::vector<std::string> steps;

private:
    void LetNeueSchicht(Procedure& p, Member& m, const Value& v) {
        p.step([&] { raise(err::ObjectNotSet); });  // the chart view is not there
        p.step([&] { steps.push_back("NeueSchicht " + to_text(v)); });
        (void)m;
    }
    void LetWhenChanged(Procedure&, Member& m, const Value& v) {
        if (loosely_equal(m.value, v)) return;
        store(m, v);
        steps.push_back(m.name);
    }
    void LetAnzahlZeilen(Procedure&, Member& m, const Value& v) {
        const int16_t rows = to_int16(v);
        if (to_int16(m.value) == rows) return;
        store(m, rows);
        steps.push_back(m.name);
    }
    void LetNeueDaten(Procedure&, Member&, const Value&) {
        if (to_flag(stored("Init"))) steps.push_back("WerteAnzeigen");
    }
    Value GetMaxHoehe(Procedure&, const Member&) { return 300 * to_int16(stored("AnzahlZeilen")); }
    Value GetZeilenHoehe(Procedure&, const Member&) { return to_int16(Value(1e6)); }  // overflows
    Value GetWebHeight(Procedure& p, const Member&) {
        Value h = 100;
        p.step([&] { raise(err::ObjectNotSet); });
        return h;
    }
};

TEST(MemberControl, AWindowDeclaresItsMembersAsATable) {
    Panel panel;
    TableWindow w(panel.module);
    EXPECT_EQ(w.members().size(), 24u) << "a redeclared member replaces its row";
    EXPECT_EQ(w.writes(), 0) << "design values are no writes";
    EXPECT_EQ(to_int32(w.get_member("AnzahlZeilen")), 4);
    EXPECT_EQ(to_int32(w.get_member("MaxHoehe")), 1200);
    // The members that only store give back what they were set to.
    int stored_only = 0;
    for (size_t i = 0; i < w.members().size(); ++i) {
        const Member& m = w.members()[i];
        if (m.let || m.get || m.let_report.empty() || m.get_report.empty()) continue;
        SCOPED_TRACE(m.name);
        ++stored_only;
        w.let(m.name, 3);
        EXPECT_EQ(to_int32(w.get_member(m.name)), 3);
    }
    EXPECT_EQ(w.writes(), stored_only);
    EXPECT_TRUE(panel.reports().empty());
}

TEST(MemberControl, MembersTheControlLacksFailWith438) {
    Panel panel;
    TableWindow w(panel.module);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"unknown let", [&] { w.let("Wert", 1); }},
        {"unknown get", [&] { (void)w.get_member("Wert"); }},
        {"get of a set-only member", [&] { (void)w.get_member("NeueDaten"); }},
        {"let of a get-only member", [&] { w.let("MaxHoehe", 1); }},
        {"stored value of an action-only member", [&] { (void)w.stored("TextFont"); }},
        {"a property is not a member", [&] { w.let("Left", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.call), err::NoSuchMember);
    }
    EXPECT_EQ(w.writes(), 0);
    EXPECT_TRUE(panel.reports().empty()) << "the caller reports a member it could not reach";
}

TEST(MemberControl, StoredMembersCountTheirWritesAndAnEqualValueWritesNothing) {
    Panel panel;
    TableWindow w(panel.module);
    w.let("MaxZeilen", 7);
    EXPECT_EQ(to_int32(w.stored("MaxZeilen")), 7);
    EXPECT_EQ(w.writes(), 1);

    w.let("AnzahlZeilen", 6);
    ASSERT_EQ(w.writes(), 2);
    EXPECT_EQ(w.steps, std::vector<std::string>{"AnzahlZeilen"});
    w.let("AnzahlZeilen", 6);
    EXPECT_EQ(w.writes(), 2) << "an equal value does nothing at all";
    EXPECT_EQ(w.steps.size(), 1u);
    EXPECT_EQ(to_int32(w.get_member("MaxHoehe")), 1800);
}

TEST(MemberControl, ALetRunsUnderItsReportNameAndGoesOn) {
    Panel panel;
    TableWindow w(panel.module);
    w.let("NeueSchicht", "http://chart");
    EXPECT_EQ(procedures(panel), std::vector<std::string>{"W Let NeueSchicht"});
    EXPECT_EQ(w.steps, std::vector<std::string>{"NeueSchicht http://chart"}) << "the step after the failure runs";

    // A failure that escapes the action is reported under the member's name too.
    w.let("Init", true);
    w.let("NeueDaten", false);
    EXPECT_EQ(w.steps.back(), "WerteAnzeigen");
    w.let("AnzahlZeilen", "many");
    EXPECT_EQ(procedures(panel), (std::vector<std::string>{"W Let NeueSchicht", "W Let AnzahlZeilen"}));
    EXPECT_EQ(to_int32(w.stored("AnzahlZeilen")), 4) << "a failed Let keeps the stored value";
}

TEST(MemberControl, AGetRunsUnderItsReportNameAndAFailedResultIsEmpty) {
    Panel panel;
    TableWindow w(panel.module);
    EXPECT_TRUE(w.get_member("ZeilenHöhe").is_empty());
    EXPECT_EQ(to_int32(w.get_member("WebHeight")), 100) << "a failing step inside the Get does not end it";
    EXPECT_EQ(procedures(panel), (std::vector<std::string>{"W Get ZeilenHöhe", "W Get WebHeight"}));
    EXPECT_EQ(w.writes(), 0);
}

TEST(MemberControl, StoredMembersShowInTheDumpActionOnlyMembersDoNot) {
    Panel panel;
    TableWindow w(panel.module);
    w.let("MaxZeilen", 7);
    const Json j = control_json(w, nullptr);
    ASSERT_NE(j.member("MaxZeilen"), nullptr);
    EXPECT_EQ(json_text(*j.member("MaxZeilen")), "7");
    EXPECT_EQ(json_text(*j.member("AnzahlZeilen")), "4");
    EXPECT_EQ(json_text(*j.member("Writes")), "1");
    EXPECT_EQ(j.member("NeueDaten"), nullptr);
    EXPECT_EQ(j.member("MaxHoehe"), nullptr) << "a computed read keeps nothing";
}

// The same model on the real window part: the members that keep a value are in
// its table, show in the dump with their design values (no writes), and a changed
// value counts one write on the window itself.
TEST(MemberControl, TheWindowPartKeepsItsValuesInTheTable) {
    struct Case {
        const char* member;
        Value set;
        const char* design;  // as the dump shows it
        const char* shown;   // after the Let
        size_t reports = 0;  // failures of the Let's own steps
    };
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
        // Data part 0 has no rows: each row's description fails, in both Lets.
        {"TextFont", "Tahoma|9|0", "\"Lucida Sans Unicode|15.75|1\"", "\"Tahoma|9|0\"", 2 * Window::kRows},
        {"HilfePosition", 12, "0", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Panel panel;
        Window w(panel.module, "Window", 1);
        const long design_writes = w.writes();
        const Json before = control_json(w, nullptr);
        const Json* design = before.member(c.member);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(json_text(*design), c.design);

        w.let(c.member, c.set);
        const bool changed = std::string(c.design) != c.shown;
        EXPECT_EQ(w.writes() - design_writes, changed ? 1 : 0) << "only the window's own stored value";
        const Json j = control_json(w, nullptr);
        EXPECT_EQ(json_text(*j.member(c.member)), c.shown);
        EXPECT_EQ(json_text(*j.member("Writes")), std::to_string(w.writes()));
        w.let(c.member, c.set);
        EXPECT_EQ(w.writes() - design_writes, changed ? 1 : 0) << "an equal value writes nothing";
        EXPECT_EQ(w.lets(c.member), 2);
        EXPECT_EQ(panel.reports().size(), c.reports);
    }
}

TEST(MemberControl, TheWindowPartsActionsAndComputedReadsKeepNothing) {
    Panel panel;
    Window w(panel.module, "Window", 1);
    const Json j = control_json(w, nullptr);
    for (const char* name : {"MaxHoehe", "ZeilenHöhe", "NeueDaten", "ModusGeändert", "NoneAnzeigen", "WebHeight",
                             "WebWidth", "HilfeAngefordert", "Terminate"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w.has_member(name));
        EXPECT_EQ(j.member(name), nullptr);
        EXPECT_EQ(error_of([&] { (void)w.stored(name); }), err::NoSuchMember);
    }
    // Typed calls run the same members, not counted as Lets by name.
    w.Let_MaxZeilen(5);
    EXPECT_EQ(to_int32(w.stored("MaxZeilen")), 5);
    EXPECT_EQ(w.lets("MaxZeilen"), 0);
    w.let("MaxZeilen", 6);
    EXPECT_EQ(w.Get_MaxZeilen(), 6);
}

TEST(MemberControl, AWindowPartLetThatFailsIsReportedAndKeepsTheValue) {
    struct Case {
        const char* member;
        Value bad;
        const char* report;
    };
    const Case cases[] = {
        {"MaxZeilen", "many", "W Let MaxZeilen"},      {"MaxWertNummer", 3e9, "W Let MaxWertNummer"},
        {"AnzahlZeilen", 40000, "W Let AnzahlZeilen"}, {"TextFont", 12, "W Let TextFont"},
        {"MitProzent", "yes", "W Let MitProzent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Panel panel;
        Window w(panel.module, "Window", 1);
        const Value before = w.stored(c.member);
        const long writes = w.writes();
        w.let(c.member, c.bad);
        EXPECT_EQ(w.stored(c.member), before);
        EXPECT_EQ(w.writes(), writes);
        EXPECT_EQ(procedures(panel), std::vector<std::string>{c.report});
    }
}

}  // namespace
}  // namespace qel
