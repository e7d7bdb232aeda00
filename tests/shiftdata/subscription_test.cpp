/*
 * Checks how a picture subscribes to the data of a shift, shows the header it receives and ends
 * its links again. The item texts are tested first; the other tests follow one path: BildInit, a
 * selected shift, NeueSchicht to make the links, OnNewData to deliver a header, Terminate to end
 * them. Most tests use either the panel's own links, observed through its log, or FakeLinks, whose
 * parts a test can fill. FaultyLinks adds links that throw a standard exception. Many cases run
 * for both the standard and the efficiency picture, since the two differ in data item, event
 * handling and the name used in the log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "shiftdata/items.h"
#include "shiftdata/test_picture.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::caption;
using testing::cells;
using testing::EffiTestPicture;
using testing::FakeLinks;
using testing::PicturePanel;
using testing::TestPicture;

TEST(Items, TopicsAndItems) {
    struct Row {
        const char* name;
        // The letters show where each character of the date lands: "ABCDEFGH" becomes EF, CD, AB,
        // an underscore and then the rest, GH. The archive form needs shift 8, at least two date
        // characters and a day limit other than 0; otherwise the plain topic of the shift is used.
        std::string archive_date;
        int16_t shift, max_days;
        std::string topic;
    } rows[] = {
        {"Shift2", "", 2, 150, "MAC01_2d"},
        {"Shift3", "", 3, 150, "MAC01_3d"},
        {"Archived", "ABCDEFGH", 8, 150, "MAC01_F(dWrapper A_EFCDAB_GH)"},
        {"ArchiveDisabled", "ABCDEFGH", 8, 0, "MAC01_8d"},
        {"OneCharacterDate", "A", 8, 150, "MAC01_8d"},
        {"NoDate", "", 8, 150, "MAC01_8d"},
        {"SixCharacterDate", "ABCDEF", 8, 150, "MAC01_F(dWrapper A_EFCDAB_)"},
        {"TwoCharacterDate", "AB", 8, 150, "MAC01_F(dWrapper A_AB_)"},
        {"DateWithCurrentShift", "ABCDEFGH", 3, 150, "MAC01_3d"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shift_topic("MAC01", "Wrapper A", r.archive_date, r.shift, r.max_days), r.topic);
    }
    // B7 is the one date cell and B8-C8 the start and end time side by side. The header tests
    // deliver their parts in just these shapes.
    EXPECT_EQ(header_item("MAC01_3d"), "MAC01_3d!B7,B8-C8");
    EXPECT_EQ(standard_data_item("MAC01_2d"), "MAC01_2d!B13-B18,B10,F38-K38");
    // Both lists start in row 41, so the last row is 41 + count - 1: 256 alarms end at 296 and 48
    // rejects at 88. With 320 and 64 the ends are 360 and 104.
    EXPECT_EQ(efficiency_data_item("MAC01_1d", 256, 48), "MAC01_1d!Q2-Q25,H38-K38,B41-D296,M41-N88,B13,B6");
    EXPECT_EQ(efficiency_data_item("MAC01_1d", 320, 64), "MAC01_1d!Q2-Q25,H38-K38,B41-D360,M41-N104,B13,B6");
}

// A test picture, initialised, with its links from a FakeLinks factory.
template <class P>
struct Subscribed {
    PicturePanel panel;
    FakeLinks links;
    P picture{panel.module};
    Subscribed() {
        // The factory must be in place before NeueSchicht asks it for links. The shift is set by
        // hand because BildInit leaves it at 0 in the efficiency picture.
        panel.module.services.links = &links;
        picture.BildInit(true);
        picture.GewaehlteSchicht = 1;
        picture.NeueSchicht();
    }
    // NeueSchicht makes the header link first and the data link second, so the header is the last
    // but one. With fewer than two links the index wraps around and at() throws.
    testing::FakeLink& header() { return *links.made.at(links.made.size() - 2); }
    // Part 0 is the date and part 1 the times. Both are put in place before OnNewData, which reads
    // them during the call. The arguments are copies, so a test can pass the same arrays again.
    void header_parts(Variant date, Variant times) {
        header().parts[0] = std::move(date);
        header().parts[1] = std::move(times);
        picture.SchichtQel()->OnNewData();
    }
};

// Until a header arrives, the date and time fields show "none" and the error display is switched
// on. The selected shift is also written back to its variable, the archive date is emptied and the
// button of the shift is pressed.
TEST(NeueSchicht, SubscribesTheSelectedShiftAfterShowingNone) {
    PicturePanel panel;
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.GewaehlteSchicht = 2;
    picture.NeueSchicht();
    EXPECT_EQ(panel.links_logged("connect"),
              (std::vector<std::string>{"SchichtQel MAC01_2d!B7,B8-C8", "DatenQel MAC01_2d!B13-B18,B10,F38-K38"}));
    EXPECT_TRUE(panel.links_logged("disconnect").empty()) << "no link to end yet";
    EXPECT_TRUE(picture.SchichtLinkOffen);
    EXPECT_TRUE(picture.DatenLinkOffen);
    EXPECT_EQ(picture.fehler_anzeigen, std::vector<bool>{true});
    EXPECT_EQ(picture.alte_werte_geloescht, 1);
    EXPECT_EQ(caption(picture.DatumAnzeige()), "none");
    EXPECT_EQ(caption(picture.ZeitAnzeige()), "none");
    EXPECT_EQ(to_int32(as_value(panel.var("Ch-1.intern<.angewaehlteschicht>"))), 2);
    EXPECT_EQ(to_text(as_value(panel.var("tr1<.dateforarchive>"))), "");
    EXPECT_TRUE(to_flag(picture.SchichtTaste(2).get("Pressed")));
}

TEST(NeueSchicht, EndsTheOldLinksBeforeMakingNewOnes) {
    PicturePanel panel;
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    // Entries up to this point belong to the first subscription and are skipped below.
    size_t before = panel.log.entries().size();
    picture.GewaehlteSchicht = 3;
    picture.NeueSchicht();
    std::vector<std::string> order;
    for (size_t i = before; i < panel.log.entries().size(); ++i) {
        const LogEntry& e = panel.log.entries()[i];
        if (e.kind == "connect" || e.kind == "disconnect")
            order.push_back(e.kind + " " + to_text(*e.field("link")) + " " + to_text(*e.field("item")));
    }
    // Each link is renewed completely before the next one: the header is ended and connected, then
    // the data. The disconnect carries the item of the old shift although GewaehlteSchicht is
    // already 3.
    EXPECT_EQ(order, (std::vector<std::string>{"disconnect SchichtQel MAC01_1d!B7,B8-C8",
                                               "connect SchichtQel MAC01_3d!B7,B8-C8",
                                               "disconnect DatenQel MAC01_1d!B13-B18,B10,F38-K38",
                                               "connect DatenQel MAC01_3d!B13-B18,B10,F38-K38"}));
}

TEST(NeueSchicht, EfficiencyLetsPendingEventsRunAndUsesItsDataItem) {
    PicturePanel panel;
    panel.program_ini("[Project]\nNumberOfAlarms=320\nNumberOfRejects=64\n");
    EffiTestPicture picture(panel.module);
    picture.BildInit(true);
    picture.GewaehlteSchicht = 1;
    bool ran = false;
    // The posted event only sets the flag, so ran can be true only if NeueSchicht itself let the
    // waiting events run.
    panel.events.post([&] { ran = true; });
    picture.NeueSchicht();
    EXPECT_TRUE(ran);
    EXPECT_EQ(picture.alte_werte_geloescht, 0);
    EXPECT_EQ(panel.links_logged("connect").back(), "DatenQel MAC01_1d!Q2-Q25,H38-K38,B41-D360,M41-N104,B13,B6");
}

TEST(NeueSchicht, EfficiencyPictureThatLeftMakesNoNewLinks) {
    PicturePanel panel;
    EffiTestPicture picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    // With BildBeendet set, NeueSchicht still ends the two old links but stops before making new
    // ones. Two disconnects and still two connects show this.
    panel.module.BildBeendet = true;
    picture.NeueSchicht();
    EXPECT_EQ(panel.log.of_kind("disconnect").size(), 2u);
    EXPECT_EQ(panel.log.of_kind("connect").size(), 2u);
    EXPECT_EQ(picture.SchichtQel(), nullptr);
    EXPECT_FALSE(picture.SchichtLinkOffen);
    EXPECT_FALSE(picture.DatenLinkOffen);

    // The standard picture ignores the flag.
    TestPicture norm(panel.module);
    norm.BildInit(true);
    norm.NeueSchicht();
    EXPECT_TRUE(norm.SchichtLinkOffen);
}

// A failing header link does not keep the data link from being tried. The operator gets message
// boxes, while nothing goes into the error reports.
TEST(NeueSchicht, FailingLinksAreToldToTheOperatorAndTheRestRuns) {
    PicturePanel panel;
    FakeLinks links;
    links.fail = true;
    panel.module.services.links = &links;
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    // Creation fails, so the connect fails as well: two boxes per link.
    EXPECT_EQ(panel.message_texts(),
              (std::vector<std::string>{"QEL Shift Fault 'new shift'", "QEL Shift Fault 'new shift'",
                                        "QEL Data Fault 'new shift'", "QEL Data Fault 'new shift'"}));
    EXPECT_FALSE(picture.SchichtLinkOffen);
    EXPECT_FALSE(picture.DatenLinkOffen);
    EXPECT_TRUE(panel.reported().empty());
    EXPECT_EQ(caption(picture.DatumAnzeige()), "none");
}

// Links whose own code fails with a standard exception, where the chosen call is made.
struct FaultyLinks : ShiftDataLinkFactory {
    struct Link : testing::FakeLink {
        using FakeLink::FakeLink;
        bool connect_fails = false;
        void Connect(const std::string& i, int32_t a, int32_t b) override {
            if (connect_fails) throw std::logic_error("connect mixed up");
            FakeLink::Connect(i, a, b);
        }
        Variant ReadPart(int32_t, int32_t, int32_t, int32_t) override { throw std::logic_error("part mixed up"); }
    };
    std::vector<std::string> journal;
    std::vector<Link*> made;
    bool connect_fails = false;
    std::unique_ptr<ShiftDataLink> CreateLink() override {
        // The flag is copied into the link here, so it has to be set before NeueSchicht creates
        // the links. The caller owns the link; made only keeps a plain pointer, which is invalid
        // once the picture drops the link.
        auto link = std::make_unique<Link>(journal);
        link->connect_fails = connect_fails;
        made.push_back(link.get());
        return link;
    }
};

// Joins procedure and text of each entry, as in "D NeueSchicht: connect mixed up", so one
// comparison checks both and their order.
std::vector<std::string> exceptions_logged(const PicturePanel& panel) {
    std::vector<std::string> out;
    for (const LogEntry* e : panel.log.of_kind("exception"))
        out.push_back(to_text(*e->field("procedure")) + ": " + to_text(*e->field("what")));
    return out;
}

// A fault of the code while a link is renewed is told to the operator like any
// failing action, and its text is left in the log under the picture's NeueSchicht.
template <class P>
void renewal_logs_the_fault(const std::string& prefix) {
    PicturePanel panel;
    FaultyLinks links;
    links.connect_fails = true;
    panel.module.services.links = &links;
    P picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    // Creating the link works here and only Connect throws, which makes one box per link instead
    // of the two seen when creation fails as well.
    EXPECT_EQ(panel.message_texts(),
              (std::vector<std::string>{"QEL Shift Fault 'new shift'", "QEL Data Fault 'new shift'"}));
    EXPECT_EQ(exceptions_logged(panel), (std::vector<std::string>{prefix + "NeueSchicht: connect mixed up",
                                                                  prefix + "NeueSchicht: connect mixed up"}));
    EXPECT_TRUE(panel.reported().empty());
}

TEST(NeueSchicht, AFaultOfTheCodeWhileRenewingALinkLeavesItsText) {
    renewal_logs_the_fault<TestPicture>("D ");
    renewal_logs_the_fault<EffiTestPicture>("E ");
}

// The header handler runs under the picture's own name: a fault of the code is logged there.
template <class P>
void header_fault_is_logged(const std::string& prefix) {
    PicturePanel panel;
    FaultyLinks links;
    panel.module.services.links = &links;
    P picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    picture.SchichtQel()->OnNewData();
    EXPECT_TRUE(picture.DatumFehler);
    EXPECT_TRUE(picture.ZeitFehler);
    // Date and times are read separately: the fault in the first read sets DatumFehler, and the
    // second read is still made. Hence two entries and both flags.
    EXPECT_EQ(exceptions_logged(panel), (std::vector<std::string>{prefix + "SchichtQel_OnNewData: part mixed up",
                                                                  prefix + "SchichtQel_OnNewData: part mixed up"}));
    EXPECT_TRUE(panel.reported().empty());
}

TEST(SchichtQelOnNewData, AFaultOfTheCodeIsLoggedUnderThePicturesName) {
    header_fault_is_logged<TestPicture>("D ");
    header_fault_is_logged<EffiTestPicture>("E ");
}

// Format 1 gives day.month.year, 2 gives year/month/day, and the values 5 and 0 both end in
// month-day-year. Times are fractions of a day: 0.25 is 06:00 and 14 / 24 is 14:00.
template <class P>
void shows_date_by_format() {
    struct Row {
        int16_t format;
        std::string date;
    } rows[] = {{1, "14.06.2024"}, {2, "2024/06/14"}, {5, "06-14-2024"}, {0, "06-14-2024"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.format));
        Subscribed<P> s;
        s.picture.DatumFormat = r.format;
        // NeueSchicht has already recorded a true here; clearing it leaves just the entry made by
        // the header.
        s.picture.fehler_anzeigen.clear();
        s.header_parts(cells({{Value::date(testing::date_of(2024, 6, 14))}}),
                       cells({{Value::date(0.25), Value::date(14.0 / 24)}}));
        EXPECT_EQ(caption(s.picture.DatumAnzeige()), r.date);
        EXPECT_EQ(caption(s.picture.ZeitAnzeige()), "06:00:00-14:00:00");
        EXPECT_FALSE(s.picture.DatumFehler);
        EXPECT_FALSE(s.picture.ZeitFehler);
        // Only the efficiency picture has its chart checked, and the branch is not compiled for
        // TestPicture. The chart gets the date as 14.06.2024 whatever DatumFormat says.
        if constexpr (std::is_same_v<P, EffiTestPicture>) {
            EXPECT_EQ(s.picture.chart().shift_date(), "14.06.2024");
            EXPECT_TRUE(s.picture.chart().renewal_due());
        }
        EXPECT_EQ(s.picture.fehler_anzeigen, std::vector<bool>{false});
        EXPECT_TRUE(s.panel.reported().empty());
    }
}

TEST(SchichtQel, ShowsDateByFormatAndTheShiftTimes) {
    {
        SCOPED_TRACE("standard");
        shows_date_by_format<TestPicture>();
    }
    {
        SCOPED_TRACE("efficiency");
        shows_date_by_format<EffiTestPicture>();
    }
}

TEST(SchichtQel, FaultyPartsShowNoneWithoutAReport) {
    const Value date = Value::date(testing::date_of(2024, 6, 14));
    const Array2D good_date = cells({{date}});
    const Array2D good_times = cells({{Value::date(0.25), Value::date(0.5)}});
    // The date must be a single cell with a date, and the times one row of two columns, so two
    // rows of one column are refused. A fault in one part leaves the other part shown.
    struct Row {
        const char* name;
        Variant date, times;
        bool date_fault, time_fault;
    } rows[] = {
        {"DateNotAnArray", Variant{date}, good_times, true, false},
        {"DateTwoCells", cells({{date, date}}), good_times, true, false},
        {"DateEmptyCell", cells({{Value()}}), good_times, true, false},
        {"DateEmptyArray", Array2D(), good_times, true, false},
        {"DateText", cells({{Value("Friday")}}), good_times, true, false},
        {"TimesOneColumnTwoRows", good_date, cells({{Value::date(0.25)}, {Value::date(0.5)}}), false, true},
        {"TimesStartEmpty", good_date, cells({{Value(), Value::date(0.5)}}), false, true},
        {"TimesText", good_date, cells({{Value("early"), Value::date(0.5)}}), false, true},
        {"NothingDelivered", Variant{Value()}, Variant{Value()}, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Subscribed<EffiTestPicture> s;
        s.header_parts(good_date, good_times);  // shown first, then replaced by the faulty header
        // The good header has already made the renewal due. Clearing it here proves that the
        // faulty header sets it again.
        s.picture.chart().set_renewal_due(false);
        s.header_parts(r.date, r.times);
        EXPECT_EQ(s.picture.DatumFehler, r.date_fault);
        EXPECT_EQ(s.picture.ZeitFehler, r.time_fault);
        EXPECT_EQ(caption(s.picture.DatumAnzeige()), r.date_fault ? "none" : "14.06.2024");
        EXPECT_EQ(caption(s.picture.ZeitAnzeige()), r.time_fault ? "none" : "06:00:00-12:00:00");
        EXPECT_TRUE(s.picture.chart().renewal_due()) << "the chart follows every header";
        EXPECT_TRUE(s.panel.reported().empty());
        // A later good header clears the flags.
        s.header_parts(good_date, good_times);
        EXPECT_FALSE(s.picture.DatumFehler);
        EXPECT_FALSE(s.picture.ZeitFehler);
        EXPECT_EQ(caption(s.picture.DatumAnzeige()), "14.06.2024") << "the same date as before \"none\"";
        EXPECT_EQ(caption(s.picture.ZeitAnzeige()), "06:00:00-12:00:00");
    }
}

// Here the read itself fails, not the content of the cells. Both fields count as faulty, and again
// nothing is reported.
TEST(SchichtQel, FailingReadSetsBothFlags) {
    Subscribed<TestPicture> s;
    s.header().fail_read = true;
    s.picture.SchichtQel()->OnNewData();
    EXPECT_TRUE(s.picture.DatumFehler);
    EXPECT_TRUE(s.picture.ZeitFehler);
    EXPECT_TRUE(s.panel.reported().empty());
}

TEST(SchichtQel, RepeatedHeaderWritesNothing) {
    Subscribed<TestPicture> s;
    auto date = cells({{Value::date(testing::date_of(2024, 6, 14))}});
    auto times = cells({{Value::date(0.25), Value::date(0.5)}});
    // Counts the writes of both fields together, so an unneeded write to either one is noticed.
    auto header_writes = [&] { return s.picture.DatumAnzeige().writes() + s.picture.ZeitAnzeige().writes(); };
    const long before = header_writes();
    s.header_parts(date, times);
    const long writes = header_writes();
    ASSERT_GT(writes, before) << "the first header shows date and times";
    s.header_parts(date, times);
    EXPECT_EQ(header_writes(), writes);
    s.picture.DatumFormat = 2;  // the same date in another format is written again
    s.header_parts(date, times);
    // Exactly one more write: the date changes its form, the times stay as they are.
    EXPECT_EQ(header_writes(), writes + 1);
    EXPECT_EQ(caption(s.picture.DatumAnzeige()), "2024/06/14");
}

TEST(Terminate, EndsEachLinkOnceHoweverOftenItRuns) {
    Subscribed<EffiTestPicture> s;
    // Drops the connect entries, so that only what Terminate does is compared.
    s.links.journal.clear();
    s.picture.Terminate();
    s.picture.Terminate();
    // The second call finds no links left and adds nothing. The row ends 296 and 88 come from the
    // default counts of 256 and 48.
    EXPECT_EQ(s.links.journal,
              (std::vector<std::string>{"disconnect SchichtQel MAC01_1d!B7,B8-C8",
                                        "disconnect DatenQel MAC01_1d!Q2-Q25,H38-K38,B41-D296,M41-N88,B13,B6"}));
    EXPECT_EQ(s.picture.SchichtQel(), nullptr);
    EXPECT_EQ(s.picture.DatenQel(), nullptr);
    EXPECT_FALSE(s.picture.SchichtLinkOffen);
    EXPECT_FALSE(s.picture.DatenLinkOffen);
    EXPECT_EQ(s.links.made.size(), 2u) << "no link is made again";
}

TEST(Terminate, WithTheRealLinksAndAnErrorDisplay) {
    PicturePanel panel;
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.NeueSchicht();
    // Raises an error first, so that an error display is there to be closed. Two calls of
    // Terminate close it only once.
    FehlerMeldung(panel.module, 5, "Invalid procedure call or argument", "x", "D Test");
    picture.Terminate();
    picture.Terminate();
    EXPECT_EQ(panel.links_logged("disconnect"),
              (std::vector<std::string>{"SchichtQel MAC01_1d!B7,B8-C8", "DatenQel MAC01_1d!B13-B18,B10,F38-K38"}));
    EXPECT_EQ(panel.log.of_kind("error-close").size(), 1u);
}

TEST(Terminate, APictureNeverInitialisedEndsNothing) {
    PicturePanel panel;
    TestPicture picture(panel.module);
    // Without BildInit before it, NeueSchicht leaves nothing that Terminate would have to
    // disconnect.
    picture.NeueSchicht();
    picture.Terminate();
    EXPECT_TRUE(panel.log.of_kind("disconnect").empty());
}

}  // namespace
}  // namespace qel
