// The efficiency picture's data intake: the six parts, their shapes and the fault rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "efficiency/effi_sheet.h"

namespace qel {
namespace {

using testing::cells;
using testing::deliver;
using testing::deliver_changed;
using testing::EffiPanel;
using testing::EffiSheet;
using testing::FakeLink;
using testing::kSecond;
using testing::NotingLinks;
using testing::shift_header;
using testing::start_noting;

using Parts = std::map<int32_t, Variant>;
using Reads = std::vector<std::pair<int, int>>;

// Every part is read, in this order, whatever is faulty (the chart part aside).
const Reads kFiveReads{{4, -1}, {0, -1}, {1, -1}, {2, 1}, {3, 1}};

// A second delivery in which every taken value differs from the default sheet's.
EffiSheet changed_sheet() {
    // Each target gets a value unlike the default sheet's, so a target still showing the default
    // is known to have refused the delivery. The shift time becomes 7 h = 25200 s against 28800 s,
    // Z 2000 against 1000, Y 500 against 250, and B half a day = 43200 s against 300 s. A follows
    // from B, so it changes too, although F and G stay as they are. The row numbers rise by 1000,
    // which turns the first alarm from 1 into 1001.
    EffiSheet s;
    s.b13 = Value(7 * 3600 * kSecond);
    s.Q(2) = 2000;
    s.Q(4) = 500;
    s.Q(17) = 0.5;
    s.h38[0] = Value(11.0);
    for (auto& row : s.alarms) row[0] = Value(to_double(row[0]) + 1000);
    for (auto& row : s.rejects) row[0] = Value(to_double(row[0]) + 1000);
    return s;
}

// The cast is unchecked. It holds only while the picture has been started with the test's fake
// links, so call this after start_noting.
FakeLink& data_link(EffiPanel& e) { return static_cast<FakeLink&>(deref(e.picture.DatenQel())); }

// Each case makes two deliveries to one panel: a good default sheet, then the changed sheet with
// one part spoiled. The letters in taken show how far the second delivery got. The order is B13,
// part 0, part 1, alarms, rejects, and a faulty part stops the ones after it. Inside part 0 the
// figures are judged one by one, so a bad Y costs only Y there, yet F, L and R are still lost.
TEST(EffiIntake, FaultRulesOfOneNotification) {
    // The expected outcome of one spoiled delivery. The spoil function gets the sheet as well as
    // the parts made from it, because some cases rebuild a whole table from changed rows.
    struct Case {
        const char* name;
        std::function<void(EffiSheet&, Parts&, FakeLink&)> spoil;
        bool fault;
        // Which targets took the second delivery: S SchichtZeit, Z, Y, B, A, F window data
        // part 1, L alarm list, R reject list.
        std::string taken;
    };
    const Case cases[] = {
        {"all parts good", [](EffiSheet&, Parts&, FakeLink&) {}, false, "SZYBAFLR"},
        {"B13 delivered as two cells",
         [](EffiSheet&, Parts& p, FakeLink&) {
             // B13 has to arrive as an array of exactly one cell. Since the shift time comes
             // first, this fault leaves every target at its first delivery's value.
             p[4] = cells({{1, 2}});
         },
         true, ""},
        {"B13 empty", [](EffiSheet&, Parts& p, FakeLink&) { p[4] = cells({{Value()}}); }, true, ""},
        {"B13 not an array", [](EffiSheet&, Parts& p, FakeLink&) { p[4] = Value(0.3); }, true, ""},
        {"B13 as text that is no number", [](EffiSheet&, Parts& p, FakeLink&) { p[4] = cells({{"x"}}); }, true, ""},
        {"part 0 with 23 rows",
         [](EffiSheet& s, Parts& p, FakeLink&) {
             // The array is one column wide, with the column as the first index and the row as the
             // second. All 23 cells carry good values from the sheet, so only the row count can
             // cause the fault.
             Array2D a(1, 23);
             for (int r = 0; r < 23; ++r) a.at(0, r) = s.q[static_cast<size_t>(r)];
             p[0] = a;
         },
         true, "S"},
        {"part 0 with an empty first cell",
         [](EffiSheet&, Parts& p, FakeLink&) { std::get<Array2D>(p[0]).at(0, 0) = Value(); }, true, "S"},
        {"Y is text: the other figures still taken",
         [](EffiSheet&, Parts& p, FakeLink&) { std::get<Array2D>(p[0]).at(0, 2) = Value("x"); }, true, "SZBA"},
        {"A overflows 32 bits",
         [](EffiSheet&, Parts& p, FakeLink&) {
             // Each time fits 32 bits alone, but together they do not: 1728000000 + 864000000 =
             // 2592000000, above the limit of 2147483647. Only the sum A fails, so B from the same
             // part is still taken and A keeps its 2820 s.
             std::get<Array2D>(p[0]).at(0, 18) = Value(20000.0);  // G: 1728000000 s
             std::get<Array2D>(p[0]).at(0, 16) = Value(10000.0);  // F: 864000000 s more
         },
         true, "SZYB"},
        {"part 1 as one column of four rows",
         [](EffiSheet&, Parts& p, FakeLink&) {
             // Four values are delivered, as many as window data part 1 has filled rows, but
             // standing in a column. The right number of cells in the wrong shape is still a
             // fault.
             p[1] = cells({{1}, {2}, {3}, {4}});
         },
         true, "SZYBA"},
        {"alarm table one row short",
         [](EffiSheet& s, Parts& p, FakeLink&) {
             // The parts were made before the spoiling, so changing the sheet alone would not
             // alter the delivery. The table has to be built again and put in place of part 2.
             s.alarms.pop_back();
             p[2] = EffiSheet::table(s.alarms);
         },
         true, "SZYBAF"},
        {"alarm rows all 248 but three",
         [](EffiSheet& s, Parts& p, FakeLink&) {
             // Rows 0 to 2 keep the numbers 1001 to 1003, too few for a list of ten. The alarm
             // list is still expected to show 1001, since rows found before the shortage stay
             // taken, but the reject list after it is skipped.
             for (size_t r = 3; r < s.alarms.size(); ++r) s.alarms[r][0] = Value(248);
             p[2] = EffiSheet::table(s.alarms);
         },
         true, "SZYBAFL"},
        {"reject table with an empty first cell",
         [](EffiSheet&, Parts& p, FakeLink&) { std::get<Array2D>(p[3]).at(0, 0) = Value(); }, true, "SZYBAFL"},
        {"the link fails every read", [](EffiSheet&, Parts&, FakeLink& l) { l.fail_read = true; }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is made without starting it, so that start_noting can start it with links that
        // record their reads.
        EffiPanel e(false);
        NotingLinks links;
        start_noting(e, links);
        deliver(e, EffiSheet{});
        // Without an accepted first delivery, a value that was refused later could not be told
        // from one that was never filled, so the test ends here.
        ASSERT_FALSE(e.picture.DatenFehler);

        EffiSheet second = changed_sheet();
        // These parts are a separate set that the case may damage before delivery. The record of
        // reads is then emptied, so that the comparison below sees the second delivery alone.
        Parts parts = second.parts();
        c.spoil(second, parts, data_link(e));
        links.reads.clear();
        deliver(e, parts);

        // A fault does not cut the reading short: even when the first part is bad or the link
        // fails every read, all five reads are made. Judging the parts is a separate matter from
        // fetching them.
        EXPECT_EQ(links.reads, kFiveReads);
        EXPECT_EQ(e.picture.DatenFehler, c.fault);
        const MainPictureEffi& p = e.picture;
        const Module& m = e.panel.module;
        // The second number in each pair below is what the first delivery left behind. For A the
        // two are 43200 + 2040 + 480 = 45720 and 300 + 2040 + 480 = 2820.
        auto took = [&](char target) { return c.taken.find(target) != std::string::npos; };
        EXPECT_EQ(p.figures().shift_time(), took('S') ? 25200 : 28800);
        EXPECT_EQ(p.figures()[11].Zahl, took('Z') ? 2000 : 1000);
        EXPECT_EQ(p.figures().z_base(), took('Z') ? 2000 : 1000);
        EXPECT_EQ(p.figures()[12].Zahl, took('Y') ? 500 : 250);
        EXPECT_EQ(p.figures()[22].Zeit, took('B') ? 43200 : 300);
        EXPECT_EQ(p.figures()[21].Zeit, took('A') ? 45720 : 2820);
        EXPECT_EQ(m.FensterDaten[1][1].Zahl, took('F') ? 11.0 : 1.0);
        EXPECT_EQ(m.FensterDaten[3][1].Text, took('L') ? "Alarms.Wrapper A.1001" : "Alarms.Wrapper A.1");
        EXPECT_EQ(m.FensterDaten[2][1].Text, took('R') ? "Rejects.Wrapper A.1001" : "Rejects.Wrapper A.1");
        // A data fault shows in DatenFehler only and must not appear among the panel's reported
        // errors.
        EXPECT_TRUE(e.panel.reported().empty());
    }
}

// Follows each delivered cell to the figure or window row it feeds. Neighbouring figures have
// different values, so cells that change places show up as a wrong number.
TEST(EffiIntake, CellMap) {
    EffiPanel e;
    deliver(e, EffiSheet{});
    const testing::TestEffi& p = e.picture;
    ASSERT_FALSE(p.DatenFehler);
    EXPECT_EQ(p.figures().shift_time(), 28800);
    EXPECT_EQ(p.figures().z_base(), 1000);
    // Counts go into Zahl and times, in seconds, into Zeit. Both fields are compared, so a value
    // landing in the wrong one fails as well. V is computed: 1000 - 250 - 33 = 717.
    struct Figure {
        int i;
        double zahl;
        int32_t zeit;
    } figures[] = {
        {11, 1000, 0}, {12, 250, 0}, {13, 33, 0},  {14, 10, 0},  {15, 717, 0},  // V = Z - Y - X
        {21, 0, 2820},                                                          // A = B + F + G
        {22, 0, 300},  {23, 0, 180}, {24, 0, 900}, {25, 0, 600}, {26, 0, 2040}, {27, 0, 480},
        {28, 0, 60},   {29, 0, 120}, {41, 853, 0}, {42, 900, 0}, {43, 12.5, 0},
    };
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.i);
        EXPECT_DOUBLE_EQ(p.figures()[f.i].Zahl, f.zahl);
        EXPECT_EQ(p.figures()[f.i].Zeit, f.zeit);
    }
    const Module& m = e.panel.module;
    // Window data part 1 has four filled rows, whose keys run from 13 to 16, hence 12 + row.
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(m.FensterDaten[1][row].Text, "QEL_MainPicture.Wrapper A." + std::to_string(12 + row));
        EXPECT_EQ(m.FensterDaten[1][row].Zahl, row);
        EXPECT_EQ(m.FensterDaten[1][row].Zeit, 0);
    }
    // The formulas differ on purpose between columns: for n = 3 the alarm row holds Zeit 3 and
    // Zahl 102, while the reject row holds Zahl 5 and no time.
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(m.FensterDaten[3][n].Text, "Alarms.Wrapper A." + std::to_string(n));
        EXPECT_EQ(m.FensterDaten[3][n].Zeit, n);
        EXPECT_EQ(m.FensterDaten[3][n].Zahl, n + 99);
        EXPECT_EQ(m.FensterDaten[2][n].Text, "Rejects.Wrapper A." + std::to_string(n));
        EXPECT_EQ(m.FensterDaten[2][n].Zahl, 2 * n - 1);
        EXPECT_EQ(m.FensterDaten[2][n].Zeit, 0);
    }
    // Rows the intake never fills stay empty.
    EXPECT_EQ(m.FensterDaten[1][5].Text, "");
    EXPECT_EQ(m.FensterDaten[4][1].Text, "");
    // Window part 3 gets the shift time in seconds as its greatest time value, here the 8 h of the
    // default sheet.
    EXPECT_EQ(to_double(e.picture.Window(3).get_member("MaxWertZeit")), 28800);

    // The keys follow the machine's name.
    e.picture.MaschinenName = "Wrapper B";
    deliver(e, EffiSheet{});
    EXPECT_EQ(m.FensterDaten[1][4].Text, "QEL_MainPicture.Wrapper B.16");
    EXPECT_EQ(m.FensterDaten[2][10].Text, "Rejects.Wrapper B.10");
    EXPECT_EQ(m.FensterDaten[3][1].Text, "Alarms.Wrapper B.1");
}

// Halves round to the even neighbour, for counts, for times and for numbers given as text. Times
// arrive as fractions of a day and are turned into whole seconds.
TEST(EffiIntake, RoundingOfBasesAndTimes) {
    struct Case {
        const char* name;
        std::function<void(EffiSheet&)> set;
        std::function<void(const MainPictureEffi&)> check;
    };
    const Case cases[] = {
        {"Z 1000.5: halves to even", [](EffiSheet& s) { s.Q(2) = 1000.5; },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures().z_base(), 1000); }},
        {"Z 1001.5: halves to even", [](EffiSheet& s) { s.Q(2) = 1001.5; },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures().z_base(), 1002); }},
        {"B half a day", [](EffiSheet& s) { s.Q(17) = 0.5; },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures()[22].Zeit, 43200); }},
        {"F from four one-second cells",
         [](EffiSheet& s) {
             // The four cells that make up F hold one second each, so the expected 4 shows that
             // all of them are added.
             for (int r : {18, 19, 21, 24}) s.Q(r) = kSecond;
         },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures()[26].Zeit, 4); }},
        {"D sums before it rounds",
         [](EffiSheet& s) {
             // The sum is 0.8 s and rounds to 1. Rounding each cell first would give 0 + 0 = 0.
             s.Q(16) = 0.4 * kSecond;
             s.Q(23) = 0.4 * kSecond;
         },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures()[24].Zeit, 1); }},
        {"shift time 2.5 s", [](EffiSheet& s) { s.b13 = 2.5 * kSecond; },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures().shift_time(), 2); }},
        {"cells as numeric text", [](EffiSheet& s) { s.Q(2) = "1234.5"; },
         [](const MainPictureEffi& p) { EXPECT_EQ(p.figures().z_base(), 1234); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for every case keeps values of an earlier case from passing a later check.
        EffiPanel e;
        deliver_changed(e, c.set);
        EXPECT_FALSE(e.picture.DatenFehler);
        c.check(e.picture);
    }
}

// Number 248 marks rows the alarm list leaves out; the list fills up from the rows behind them
// until it has ten entries.
TEST(EffiIntake, AlarmListSkips248AndNeverRunsPastTheRows) {
    EffiPanel e;
    EffiSheet s;
    // Three of the first five rows are skipped, so ten entries need thirteen delivered rows. The
    // numbers 12 and 7 then turn up twice, which shows that duplicates are kept.
    const int numbers[] = {248, 12, 248, 248, 7};
    for (size_t r = 0; r < 5; ++r) s.alarms[r][0] = Value(numbers[r]);
    deliver(e, s);
    ASSERT_FALSE(e.picture.DatenFehler);
    const Module& m = e.panel.module;
    // 12, 7, then rows 6.. (numbers 6, 7, ...) in delivered order.
    const char* expected[] = {"12", "7", "6", "7", "8", "9", "10", "11", "12", "13"};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(m.FensterDaten[3][n].Text, std::string("Alarms.Wrapper A.") + expected[n - 1]);
    EXPECT_EQ(m.FensterDaten[3][1].Zeit, 2);  // row 2's C cell
    // The second entry comes from the fifth delivered row, whose value is 5 + 99 = 104. The other
    // cells of a row move up together with its number.
    EXPECT_EQ(m.FensterDaten[3][2].Zahl, 104);

    // Only three rows besides 248: they are taken, the rest of the list keeps its rows.
    EffiSheet few;
    // Rows 3, 100 and 255 get the numbers 503, 600 and 755; all others are 248. Finding 755 shows
    // that the search goes on as far as row 255 rather than stopping after a fixed stretch.
    for (size_t r = 0; r < few.alarms.size(); ++r)
        few.alarms[r][0] = Value(r == 3 || r == 100 || r == 255 ? 500 + static_cast<int>(r) : 248);
    deliver(e, few);
    EXPECT_TRUE(e.picture.DatenFehler);
    EXPECT_EQ(m.FensterDaten[3][1].Text, "Alarms.Wrapper A.503");
    EXPECT_EQ(m.FensterDaten[3][2].Text, "Alarms.Wrapper A.600");
    EXPECT_EQ(m.FensterDaten[3][3].Text, "Alarms.Wrapper A.755");
    EXPECT_EQ(m.FensterDaten[3][4].Text, "Alarms.Wrapper A.7");
    EXPECT_EQ(m.FensterDaten[3][10].Text, "Alarms.Wrapper A.13");
    // The reject list comes after the fault and is skipped.
    EXPECT_EQ(m.FensterDaten[2][1].Text, "Rejects.Wrapper A.1");
}

// Unlike the alarm list, the reject list gives 248 no special meaning and takes it as an ordinary
// number. A number delivered as 4.0 appears in the key as 4, without decimals.
TEST(EffiIntake, RejectListTakesTheFirstTenRows) {
    EffiPanel e;
    EffiSheet s;
    s.rejects[0][0] = Value(248);
    s.rejects[1][0] = Value(4.0);
    deliver(e, s);
    const Module& m = e.panel.module;
    EXPECT_EQ(m.FensterDaten[2][1].Text, "Rejects.Wrapper A.248");
    EXPECT_EQ(m.FensterDaten[2][2].Text, "Rejects.Wrapper A.4");
    EXPECT_EQ(m.FensterDaten[2][10].Text, "Rejects.Wrapper A.10");
}

// Walks one panel through the life of the renewal flag: it is due at the start, cleared by a good
// notification, set again by a shift header, and kept through a faulty chart part until a good one
// arrives.
TEST(EffiIntake, ChartAddressOncePerShiftHeader) {
    EffiPanel e(false);
    NotingLinks links;
    start_noting(e, links);
    e.picture.chart().set_available(true);
    qel::Window& window4 = e.picture.Window(4);
    // The lambda below holds this variable by reference, so storing the count again later starts a
    // new observation.
    long none_before = window4.lets("NoneAnzeigen");
    auto notified = [&] { return window4.lets("NoneAnzeigen") > none_before; };
    auto read_chart_part = [&] {
        return std::find(links.reads.begin(), links.reads.end(), std::pair{5, -1}) != links.reads.end();
    };

    // Shown without a header yet: the first good notification hands over (an empty address).
    ASSERT_TRUE(e.picture.chart().renewal_due());
    links.reads.clear();
    deliver(e, EffiSheet{});
    EXPECT_TRUE(read_chart_part());
    EXPECT_EQ(e.picture.chart().shift_number(), "2");
    EXPECT_EQ(e.picture.chart().address(), "");
    EXPECT_TRUE(notified());
    EXPECT_FALSE(e.picture.chart().renewal_due());

    // A second good notification leaves window part 4 alone.
    none_before = window4.lets("NoneAnzeigen");
    // The total of all writes to the window is compared, not just NoneAnzeigen, so writing any
    // other member again would be noticed too.
    const long writes = window4.writes();
    links.reads.clear();
    deliver(e, EffiSheet{});
    EXPECT_FALSE(read_chart_part());
    EXPECT_EQ(window4.writes(), writes);

    // A new shift header asks again; a faulty chart part is a data fault and asks on.
    shift_header(e);
    ASSERT_TRUE(e.picture.chart().renewal_due());
    Parts parts = EffiSheet{}.parts();
    // The chart part is an array of one empty cell. The other five parts are good, so the fault
    // can come from this part alone.
    parts[5] = cells({{Value()}});
    deliver(e, parts);
    EXPECT_TRUE(e.picture.DatenFehler);
    EXPECT_TRUE(e.picture.chart().renewal_due());
    // No further shift header is sent before this delivery. The request left open by the faulty
    // part is what makes the chart part be read again.
    EffiSheet third;
    third.b6 = Value(3);
    deliver(e, third);
    EXPECT_EQ(e.picture.chart().shift_number(), "3");
    EXPECT_TRUE(notified());
    EXPECT_FALSE(e.picture.chart().renewal_due());
}

// The chart part needs the chart folder, a good shift date, good shift times and a due renewal.
// Each case takes away one of them, and the last block adds the fifth condition, that the other
// parts are free of faults.
TEST(EffiIntake, NoChartPartWithoutItsConditions) {
    struct Case {
        const char* name;
        std::function<void(testing::TestEffi&)> set;
    } cases[] = {
        {"no chart folder", [](testing::TestEffi& p) { p.chart().set_available(false); }},
        {"faulty shift date", [](testing::TestEffi& p) { p.DatumFehler = true; }},
        {"faulty shift times", [](testing::TestEffi& p) { p.ZeitFehler = true; }},
        {"no new shift header", [](testing::TestEffi& p) { p.chart().set_renewal_due(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffiPanel e(false);
        NotingLinks links;
        start_noting(e, links);
        e.picture.chart().set_available(true);
        // The case comes after the folder has been made available, so it can take that condition
        // away again.
        c.set(e.picture);
        links.reads.clear();
        deliver(e, EffiSheet{});
        EXPECT_EQ(links.reads, kFiveReads);
        EXPECT_EQ(e.picture.chart().shift_number(), "");
    }
    EffiPanel e(false);
    NotingLinks links;
    start_noting(e, links);
    e.picture.chart().set_available(true);
    links.reads.clear();
    Parts parts = EffiSheet{}.parts();
    // An empty value in place of the B13 array is a fault in the first part judged. The chart part
    // would otherwise be read, as the renewal is due from the start.
    parts[4] = Value();
    deliver(e, parts);
    EXPECT_EQ(links.reads, kFiveReads) << "a data fault before the chart part";
}

}  // namespace
}  // namespace qel
