/*
 * Tests the base class of controls whose members are set and read by name, using a small control
 * made for the purpose. Its fields register themselves under a name with the report names of their
 * Let and Get; let and get_member then find the member, run its action or use the stored value,
 * and report a failure through the module. The panel collects these reports, while the control
 * counts writes and Lets, and the tests compare the two sides.
 */
#include "shared/member_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/procedure.h"
#include "support/error_of.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;

using testing::error_of;

// A small gauge with every shape a member takes: stored members with and without an
// action, one of each kept type, set-only actions and computed reads.
class Gauge : public MemberControl {
public:
    // The fields below are constructed before this body runs, so Stufen is already declared and
    // the call changes its design value to 4 in place.
    explicit Gauge(Module& module) : MemberControl("Gauge", "Gauge", module, 1) {
        // A derived control may give a declared member a new design value.
        declare_member("Stufen", "G Let Stufen", "G Get Stufen", true, 4);
    }

    std::vector<std::string> steps;

private:
    // The first step fails and is reported, the second still runs: each step catches its own
    // failure. The text is recorded but not kept, so Adresse has no new stored value afterwards.
    void let_adresse(Procedure& p, const Value& v) {
        p.step([&] { raise(err::ObjectNotSet); });  // the view behind it is not there
        p.step([&] { steps.push_back("Adresse " + to_text(v)); });
    }
    // A member with an action has to keep its value itself. The conversion comes first and outside
    // a step, so a text such as "many" ends the action before anything is changed, and an equal
    // value returns before keep and the recorded step.
    void let_stufen(Procedure&, const Value& v) {
        const int16_t n = to_int16(v);
        if (n == m_stufen()) return;
        m_stufen.keep(n);
        steps.push_back("Stufen");
    }
    // Does something only while An is set; the value passed in plays no part.
    void let_neu(Procedure&, const Value&) {
        if (m_an()) steps.push_back("Neu");
    }
    // Computed on each read from the typed field: 300 * 4 = 1200 with the design value, 1800 once
    // Stufen is 6.
    Value get_hoehe(Procedure&) { return 300 * m_stufen(); }
    Value get_breite(Procedure&) { return to_int16(Value(1e6)); }  // overflows
    // The failure stays inside the step, so the value set before it is still returned.
    Value get_tiefe(Procedure& p) {
        Value depth = 100;
        p.step([&] { raise(err::ObjectNotSet); });
        return depth;
    }

    using G = Gauge;
    // The two report names are those of the Let and the Get, in that order. An empty one means the
    // member lacks that direction: Adresse can be set but not read, Hoehe read but not set.
    // Without an action the Let stores the converted value directly. The order of these fields is
    // the order of members().
    MemberField<std::string> m_adresse{*this, "Adresse", "G Let Adresse", "", &G::let_adresse};
    MemberField<int16_t> m_stufe{*this, "Stufe", "G Let Stufe", "G Get Stufe"};
    MemberField<int16_t> m_stufen{*this, "Stufen", "G Let Stufen", "G Get Stufen", &G::let_stufen};
    MemberField<int32_t> m_grenze{*this, "Grenze", "G Let Grenze", "G Get Grenze"};
    MemberField<bool> m_an{*this, "An", "G Let An", "G Get An"};
    MemberField<std::string> m_name{*this, "Name", "G Let Name", "G Get Name"};
    MemberField<Font> m_schrift{*this, "Schrift", "G Let Schrift", "G Get Schrift"};
    // A MemberAction stores nothing, so asking for its stored value fails even where it can be set
    // or read.
    MemberAction m_neu{*this, "Neu", "G Let Neu", "", &G::let_neu};
    MemberAction m_hoehe{*this, "Hoehe", "", "G Get Hoehe", nullptr, &G::get_hoehe};
    MemberAction m_breite{*this, "Breite", "", "G Get Breite", nullptr, &G::get_breite};
    MemberAction m_tiefe{*this, "Tiefe", "", "G Get Tiefe", nullptr, &G::get_tiefe};
};

TEST(MemberControl, AControlDeclaresEachMemberOnceInItsOrder) {
    Panel panel;
    Gauge g(panel.module);
    std::vector<std::string> names;
    for (const Member& m : g.members()) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Adresse", "Stufe", "Stufen", "Grenze", "An", "Name", "Schrift", "Neu",
                                               "Hoehe", "Breite", "Tiefe"}))
        << "a redeclared member keeps its place";
    EXPECT_EQ(g.writes(), 0) << "design values are no writes";
    EXPECT_EQ(to_int32(g.get_member("Stufen")), 4);
    EXPECT_EQ(to_int32(g.get_member("Hoehe")), 1200) << "the typed field reads the redeclared design value";
    // Without a design value of its own the field starts as the default of its type.
    EXPECT_EQ(g.stored("Schrift"), font_value(Font{}));
    EXPECT_TRUE(panel.reports().empty());
}

// Without an action a Let keeps the value in the member's type, with the panel
// platform's conversions; a value that cannot be converted is reported and the
// member keeps what it had.
TEST(MemberControl, AStoredMemberKeepsItsValueInItsType) {
    // stored is what the member holds after the Let: the converted value, or on an error the
    // design value it had before.
    struct Case {
        const char* member;
        Value set;
        Value stored;
        int error = 0;
        const char* why;
    };
    const Case cases[] = {
        {"Stufe", 2.5, 2, 0, "halves to even"},
        {"Stufe", 3.5, 4, 0, "halves to even"},
        {"Stufe", "7", 7, 0, "a number in text"},
        {"Stufe", Value(), 0, 0, "empty is zero"},
        {"Stufe", 40000, 0, err::Overflow, "beyond 16 bits"},
        {"Stufe", "many", 0, err::TypeMismatch, "no number"},
        {"Grenze", 70000, 70000, 0, "32 bits"},
        {"Grenze", 3e9, 0, err::Overflow, "beyond 32 bits"},
        {"An", 1, true, 0, "a number is a flag"},
        {"An", "yes", false, err::TypeMismatch, "no flag"},
        {"Name", 12, "12", 0, "a number's text"},
        {"Schrift", "Arial|12|1", "Arial|12|1", 0, "a font"},
        {"Schrift", 12, font_value(Font{}), err::InvalidCall, "no font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + ": " + c.why);
        Panel panel;
        Gauge g(panel.module);
        g.let(c.member, c.set);
        EXPECT_EQ(g.stored(c.member), c.stored);
        EXPECT_EQ(g.get_member(c.member), c.stored);
        // Empty converts to 0, which Stufe already holds, so that row is no error and yet no
        // write. The other rows without an error differ from the design value and count once.
        const bool changed = !c.error && !c.set.is_empty();
        EXPECT_EQ(g.writes(), changed ? 1 : 0);
        // The second Let is converted before it is compared: 2.5 becomes 2 again and equals the
        // stored 2, so the count stays. A value that fails does so both times, which gives the two
        // reports expected below.
        g.let(c.member, c.set);
        EXPECT_EQ(g.writes(), changed ? 1 : 0) << "an equal value writes nothing";
        const std::vector<testing::Report> reports = panel.reports();
        ASSERT_EQ(reports.size(), c.error ? 2u : 0u);
        for (const testing::Report& r : reports) {
            EXPECT_EQ(r.number, c.error);
            EXPECT_EQ(r.procedure, "G Let " + std::string(c.member));
        }
    }
}

TEST(MemberControl, MembersTheControlLacksFailWith438) {
    Panel panel;
    Gauge g(panel.module);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"unknown let", [&] { g.let("Wert", 1); }},
        {"unknown get", [&] { (void)g.get_member("Wert"); }},
        {"get of a set-only member", [&] { (void)g.get_member("Neu"); }},
        {"get of a set-only stored member", [&] { (void)g.get_member("Adresse"); }},
        {"let of a get-only member", [&] { g.let("Hoehe", 1); }},
        {"stored value of an action-only member", [&] { (void)g.stored("Neu"); }},
        {"stored value of a computed read", [&] { (void)g.stored("Hoehe"); }},
        {"lets of an unknown member", [&] { (void)g.lets("Wert"); }},
        {"a property is not a member", [&] { g.let("Left", 1); }},
    };
    // The error reaches the caller as an exception and is not reported by the control, unlike a
    // failure inside a member's action.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.call), err::NoSuchMember);
    }
    EXPECT_EQ(g.writes(), 0);
    EXPECT_TRUE(panel.reports().empty()) << "the caller reports a member it could not reach";
}

TEST(MemberControl, StoredMembersCountTheirWritesAndAnEqualValueWritesNothing) {
    Panel panel;
    Gauge g(panel.module);
    g.let("Stufe", 7);
    EXPECT_EQ(to_int32(g.stored("Stufe")), 7);
    EXPECT_EQ(g.writes(), 1);

    g.let("Stufen", 6);
    ASSERT_EQ(g.writes(), 2);
    EXPECT_EQ(g.steps, std::vector<std::string>{"Stufen"});
    g.let("Stufen", 6);
    EXPECT_EQ(g.writes(), 2) << "an equal value does nothing at all";
    EXPECT_EQ(g.steps.size(), 1u);
    EXPECT_EQ(to_int32(g.get_member("Hoehe")), 1800);
    // lets counts the calls, writes the changes: two Lets of 6 give 2 here but one write. A member
    // that exists and was not set gives 0, where an unknown name would fail.
    EXPECT_EQ(g.lets("Stufen"), 2) << "every Let by name counts, changed or not";
    EXPECT_EQ(g.lets("Hoehe"), 0);
}

TEST(MemberControl, ALetRunsUnderItsReportNameAndGoesOn) {
    Panel panel;
    Gauge g(panel.module);
    g.let("Adresse", "http://chart");
    EXPECT_EQ(panel.reported(), std::vector<std::string>{"G Let Adresse"});
    EXPECT_EQ(g.steps, std::vector<std::string>{"Adresse http://chart"}) << "the step after the failure runs";

    // A failure that escapes the action is reported under the member's name too.
    g.let("An", true);
    // An has to be set first, or the action would record nothing. The value false does not matter
    // to it.
    g.let("Neu", false);
    EXPECT_EQ(g.steps.back(), "Neu");
    g.let("Stufen", "many");
    EXPECT_EQ(panel.reported(), (std::vector<std::string>{"G Let Adresse", "G Let Stufen"}));
    EXPECT_EQ(to_int32(g.stored("Stufen")), 4) << "a failed Let keeps the stored value";
}

TEST(MemberControl, AGetRunsUnderItsReportNameAndAFailedResultIsEmpty) {
    Panel panel;
    Gauge g(panel.module);
    // The overflow leaves the Get itself, so there is no result to return and the caller receives
    // an empty value. Tiefe fails within a step and keeps its result. Both are reported under
    // their Get names.
    EXPECT_TRUE(g.get_member("Breite").is_empty());
    EXPECT_EQ(to_int32(g.get_member("Tiefe")), 100) << "a failing step inside the Get does not end it";
    EXPECT_EQ(panel.reported(), (std::vector<std::string>{"G Get Breite", "G Get Tiefe"}));
    EXPECT_EQ(g.writes(), 0);
}

}  // namespace
}  // namespace qel
