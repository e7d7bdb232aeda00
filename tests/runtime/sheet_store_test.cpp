/*
 * Checks how an item such as "T!B2,B2-C3" is parsed and how a store serves those cells from CSV
 * sheets to its links. Connecting a link or calling deliver posts an event; settle runs the queue,
 * the link's handler fires, and ReadPart then returns the cells of one range by its index in the
 * item. refresh picks up sheets that appeared or changed on disk, and a sheet missing from the
 * Sheets folder is taken from the archive folder. The later tests cover the edges: links that end
 * with events still queued, malformed items and sheets, and writing a cell.
 */
#include <gtest/gtest.h>

#include "runtime/sheet_store.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::TempDir;
using testing::write_file;

// Expected ranges are written as first column, first row, last column, last row, all counted from
// 1. B8-C8 is {2, 8, 3, 8}, and a single cell such as B7 has equal corners, {2, 7, 2, 7}. Ranges
// keep the order of the item, which ReadPart's index relies on.
TEST(ParseItem, GoodItems) {
    struct Row {
        const char* item;
        const char* topic;
        std::vector<CellRange> ranges;
    };
    const Row rows[] = {
        {"MAC01_2d!B7,B8-C8", "MAC01_2d", {{2, 7, 2, 7}, {2, 8, 3, 8}}},
        {"MAC01_1d!Q2-Q25,H38-K38,B41-D296,M41-N88,B13,B6",
         "MAC01_1d",
         {{17, 2, 17, 25}, {8, 38, 11, 38}, {2, 41, 4, 296}, {13, 41, 14, 88}, {2, 13, 2, 13}, {2, 6, 2, 6}}},
        {"MAC01_F(dWrapper A_EFCDAB_GH)!B7", "MAC01_F(dWrapper A_EFCDAB_GH)", {{2, 7, 2, 7}}},
        {"T!C8-B7", "T", {{2, 7, 3, 8}}},  // written backwards: the same rectangle
        {"a!b!B7", "a!b", {{2, 7, 2, 7}}},  // the ranges follow the last "!"
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        ParsedItem parsed = parse_item(row.item);
        EXPECT_EQ(parsed.topic, row.topic);
        // Fatal on purpose: the loop below indexes both lists by the same i.
        ASSERT_EQ(parsed.ranges.size(), row.ranges.size());
        for (size_t i = 0; i < row.ranges.size(); ++i) {
            EXPECT_EQ(parsed.ranges[i].first_column, row.ranges[i].first_column) << i;
            EXPECT_EQ(parsed.ranges[i].first_row, row.ranges[i].first_row) << i;
            EXPECT_EQ(parsed.ranges[i].last_column, row.ranges[i].last_column) << i;
            EXPECT_EQ(parsed.ranges[i].last_row, row.ranges[i].last_row) << i;
        }
    }
}

// Number 5 goes with faulty ranges and 52 with a topic that cannot serve as a sheet's file name.
// Since the topic becomes part of a path, separators and ".." are refused anywhere in it.
TEST(ParseItem, BadItemsFail) {
    struct Row {
        const char* item;
        int number;
        const char* why;
    };
    // A1-XFD1048576 spans 16384 columns by 1048576 rows, over 17 billion cells, so it has to be
    // refused before an array of that size is made.
    const Row rows[] = {
        {"MAC01_2d", 5, "no '!'"},
        {"MAC01_2d!", 5, "no ranges"},
        {"MAC01_2d!B7,", 5, "an empty range"},
        {"MAC01_2d!B7-", 5, "a range without its end"},
        {"MAC01_2d!7B", 5, "row before column"},
        {"MAC01_2d!B7-C8-D9", 5, "three corners"},
        {"MAC01_2d!A1-XFD1048576", 5, "too many cells"},
        {"!B7", 52, "empty topic"},
        {"a/b!B7", 52, "path separator"},
        {"a\\b!B7", 52, "backslash separator"},
        {"..!B7", 52, "parent folder"},
        {"x..y!B7", 52, "'..' inside"},
        {"x\ty!B7", 52, "control character"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            (void)parse_item(row.item);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted " << row.item;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, row.number);
        }
    }
}

// The store is built from the folder, the queue and the log, so it is declared after them and is
// destroyed before them.
class SheetStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    EventQueue events;
    EventLog log;
    SheetStore store{dir.path() / "Sheets", dir.path() / "Archive", events, log};

    // Writes the file behind the store's back; a connected link hears of it only after refresh.
    void sheet(const std::string& topic, const std::string& text) { write_file(dir.path() / "Sheets" / (topic + ".csv"), text); }

    // The link comes back unconnected. Its handler counts through the pointer, so the counter must
    // outlive the link; the tests declare the counter first.
    std::unique_ptr<ShiftDataLink> link(const std::string& name, int* notified) {
        auto l = store.CreateLink();
        l->Name = name;
        l->OnNewData = [notified] { ++*notified; };
        return l;
    }
};

TEST_F(SheetStoreTest, ReadPartShapes) {
    // Row 1 is empty, B2 and C2 hold x and y, and B3 to D3 hold 1, 2 and 3.
    sheet("T", ",,,\n,x,y\n,1,2,3\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("T!B2,B2-C3,A1-A1,C3-E9", 0, 5000);
    events.settle();
    ASSERT_EQ(n, 1);

    Array2D single = as_array(l->ReadPart(0, -1, 1, 0));
    EXPECT_EQ(single.columns(), 1);
    EXPECT_EQ(single.rows(), 1);
    EXPECT_EQ(single.at(0, 0), Value::text("x"));

    Array2D block = as_array(l->ReadPart(1, -1, 1, 0));
    ASSERT_EQ(block.columns(), 2);
    ASSERT_EQ(block.rows(), 2);
    EXPECT_EQ(block.at(1, 0), Value::text("y"));   // (column, row)
    EXPECT_EQ(block.at(0, 1), Value::number(1));
    EXPECT_EQ(block.at(1, 1), Value::number(2));

    EXPECT_EQ(as_array(l->ReadPart(2, -1, 1, 0)).at(0, 0), Value());  // an empty cell

    // C3-E9 is 3 columns by 7 rows even though the sheet ends at D3: at(1, 0) is D3, and at(2, 6)
    // is E9, which reads as empty.
    Array2D beyond = as_array(l->ReadPart(3, 1, 1, 0));  // reaches past the sheet
    ASSERT_EQ(beyond.columns(), 3);
    ASSERT_EQ(beyond.rows(), 7);
    EXPECT_EQ(beyond.at(1, 0), Value::number(3));
    EXPECT_EQ(beyond.at(2, 6), Value());

    // The item has four ranges, 0 to 3, so index 4 is an error and not an empty value.
    EXPECT_THROW((void)l->ReadPart(4, -1, 1, 0), RuntimeError);
}

// Both entries carry the link's name and the full item, which lets a log be matched up pair by
// pair.
TEST_F(SheetStoreTest, ConnectAndDisconnectAreLogged) {
    sheet("T", "1\n");
    int n = 0;
    auto l = link("SchichtQel", &n);
    l->Connect("T!B7,B8-C8", 0, 5000);
    l->Disconnect();
    l->Disconnect();  // a second one is nothing
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].kind, "connect");
    EXPECT_EQ(*log.entries()[0].field("link"), Value::text("SchichtQel"));
    EXPECT_EQ(*log.entries()[0].field("item"), Value::text("T!B7,B8-C8"));
    EXPECT_EQ(log.entries()[1].kind, "disconnect");
    EXPECT_EQ(*log.entries()[1].field("item"), Value::text("T!B7,B8-C8"));
}

TEST_F(SheetStoreTest, NoEventAfterDisconnectNotEvenAPostedOne) {
    sheet("T", "1\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("T!A1", 0, 5000);
    store.deliver();
    // One event from Connect and one from deliver. Both are still queued when the link
    // disconnects, and neither may reach the handler.
    EXPECT_EQ(events.pending(), 2u);
    l->Disconnect();
    events.settle();
    EXPECT_EQ(n, 0);
    store.deliver();
    events.settle();
    EXPECT_EQ(n, 0);
}

// The queued event outlives the link here, so running it must not touch the destroyed object.
TEST_F(SheetStoreTest, AReleasedLinkGetsNoEvent) {
    sheet("T", "1\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("T!A1", 0, 5000);
    l.reset();
    events.settle();
    EXPECT_EQ(n, 0);
}

// The item is parsed before anything is logged or subscribed. Reading a link without a connection
// gives an empty value and does not throw.
TEST_F(SheetStoreTest, MalformedItemLeavesNoSubscription) {
    int n = 0;
    auto l = link("DatenQel", &n);
    EXPECT_THROW(l->Connect("T!B7,", 0, 5000), RuntimeError);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(store.connected_items().empty());
    EXPECT_EQ(as_value(l->ReadPart(0, -1, 1, 0)), Value());
}

// Connecting to a missing sheet is no error: the link stays subscribed but gets no event until the
// sheet exists.
TEST_F(SheetStoreTest, ASheetThatAppearsLaterDelivers) {
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("Later!A1", 0, 5000);
    store.deliver();
    events.settle();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(as_value(l->ReadPart(0, -1, 1, 0)), Value());  // nothing delivered yet

    sheet("Later", "42\n");
    store.refresh();
    events.settle();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(42));

    store.refresh();  // unchanged: nothing
    events.settle();
    EXPECT_EQ(n, 1);

    // Both texts are 3 bytes long, so a comparison by file size alone would miss this change.
    sheet("Later", "43\n");  // same size, new content
    store.refresh();
    events.settle();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(43));
}

TEST_F(SheetStoreTest, DeliverRunsLinksInConnectOrder) {
    sheet("A", "1\n");
    sheet("B", "2\n");
    std::vector<std::string> order;
    auto a = store.CreateLink();
    auto b = store.CreateLink();
    a->OnNewData = [&] { order.push_back("a"); };
    b->OnNewData = [&] { order.push_back("b"); };
    b->Connect("B!A1", 0, 5000);
    a->Connect("A!A1", 0, 5000);
    events.settle();
    // Drops the calls that came from connecting, so that only the order of deliver is checked.
    // Links were created a, b but connected b, a.
    order.clear();
    store.deliver();
    events.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(SheetStoreTest, ArchiveSheetsAreReadWhenSheetsHasNone) {
    write_file(dir.path() / "Archive" / "Old.csv", "7\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("Old!A1", 0, 5000);
    events.settle();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(7));
    // The path returned has the file's own spelling, not that of the request.
    EXPECT_EQ(store.sheet_path("old"), dir.path() / "Archive" / "Old.csv");  // names match without regard to case
}

TEST_F(SheetStoreTest, SetCellRewritesTheSheetInSheets) {
    write_file(dir.path() / "Archive" / "Old.csv", "7,8\n");
    // B2 lies below the only row, so the sheet has to grow; the value must come back as a date and
    // not as the number 0.25.
    store.set_cell("Old", "B2", Value::date(0.25));
    Sheet s = read_sheet(dir.path() / "Sheets" / "Old.csv");
    EXPECT_EQ(s.cell(1, 1), Value::number(7));  // started from the archive's copy
    EXPECT_EQ(s.cell(2, 2), Value::date(0.25));
    EXPECT_EQ(testing::read_file(dir.path() / "Archive" / "Old.csv"), "7,8\n");  // the archive stays

    // Topics and cells are checked as in an item: no way out of the folder, and the column before
    // the row.
    EXPECT_THROW(store.set_cell("../x", "A1", Value::number(1)), RuntimeError);
    EXPECT_THROW(store.set_cell("T", "1A", Value::number(1)), RuntimeError);
}

TEST_F(SheetStoreTest, AMalformedSheetDeliversItsSoundPart) {
    // The quote in the third line is never closed. The two rows before it are still delivered, and
    // A3 reads as empty.
    sheet("Bad", std::string("1,2\n3,4\n\"open\n", 14));
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("Bad!A1-B3", 0, 5000);
    events.settle();
    ASSERT_EQ(n, 1);
    Array2D part = as_array(l->ReadPart(0, -1, 1, 0));
    EXPECT_EQ(part.at(1, 1), Value::number(4));
    EXPECT_EQ(part.at(0, 2), Value());
}

TEST_F(SheetStoreTest, AHandlerMayEndItsOwnLink) {
    sheet("T", "1\n");
    std::unique_ptr<ShiftDataLink> l = store.CreateLink();
    int n = 0;
    // The handler belongs to the link it destroys, so the reset comes last and nothing captured is
    // used after it. Connect and deliver have each posted an event, and the second must find no
    // link: n stays 1.
    l->OnNewData = [&] {
        ++n;
        l->Disconnect();
        l.reset();
    };
    l->Connect("T!A1", 0, 5000);
    store.deliver();
    events.settle();
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace qel
