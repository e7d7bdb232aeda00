/*
 * Checks the sheet store against real files in a temporary folder, from parsing an item string to
 * telling a link that its cells changed. A test writes CSV files under Sheets or Archive, connects
 * a link, and has the store look at the files with deliver or refresh. Notifications are posted to
 * an event queue, so handler counts change when settle runs, not when the store finds the change.
 * ReadPart then shows the cells the link was last given. The later tests change files and folders
 * behind the store's back, to pin down what a check may skip and what it must still notice.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "collection/sheet_store.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(ParseItem, GoodItems) {
    struct Row {
        const char* item;
        const char* topic;
        std::vector<CellRange> ranges;
    };
    // Ranges are listed as first column, first row, last column, last row, counted from 1. H38-K38
    // thus becomes {8, 38, 11, 38}, since H is the 8th letter and K the 11th. A single cell such
    // as B7 is a range whose corners coincide: {2, 7, 2, 7}.
    const Row rows[] = {
        {"MAC01_2d!B7,B8-C8", "MAC01_2d", {{2, 7, 2, 7}, {2, 8, 3, 8}}},
        {"MAC01_1d!Q2-Q25,H38-K38,B41-D296,M41-N88,B13,B6",
         "MAC01_1d",
         {{17, 2, 17, 25}, {8, 38, 11, 38}, {2, 41, 4, 296}, {13, 41, 14, 88}, {2, 13, 2, 13}, {2, 6, 2, 6}}},
        {"MAC01_F(dWrapper A_EFCDAB_GH)!B7", "MAC01_F(dWrapper A_EFCDAB_GH)", {{2, 7, 2, 7}}},
        {"T!C8-B7", "T", {{2, 7, 3, 8}}},   // written backwards: the same rectangle
        {"a!b!B7", "a!b", {{2, 7, 2, 7}}},  // the ranges follow the last "!"
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        ParsedItem parsed = parse_item(row.item);
        EXPECT_EQ(parsed.topic, row.topic);
        // A wrong count has to end the test here, because the loop below indexes parsed.ranges by
        // the expected size.
        ASSERT_EQ(parsed.ranges.size(), row.ranges.size());
        for (size_t i = 0; i < row.ranges.size(); ++i) {
            EXPECT_EQ(parsed.ranges[i].first_column, row.ranges[i].first_column) << i;
            EXPECT_EQ(parsed.ranges[i].first_row, row.ranges[i].first_row) << i;
            EXPECT_EQ(parsed.ranges[i].last_column, row.ranges[i].last_column) << i;
            EXPECT_EQ(parsed.ranges[i].last_row, row.ranges[i].last_row) << i;
        }
    }
}

TEST(ParseItem, BadItemsFail) {
    struct Row {
        const char* item;
        int number;
        const char* why;
    };
    // The number tells which half of the item was bad: 5 for the ranges, 52 for the topic. The
    // rows with 52 all carry the valid range B7, so nothing but the topic can cause the error. XFD
    // is column 16384, so A1-XFD1048576 has well-formed corners and fails purely for its
    // 17,179,869,184 cells.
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
            // ADD_FAILURE does not throw, so an accepted item is reported and the remaining rows
            // still run.
            ADD_FAILURE() << "accepted " << row.item;
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, row.number); }
    }
}

// Gives a test its own folder, queue, log and store. The declaration order matters: the store is
// built from the three members above it and, being last, is destroyed before them.
class SheetStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    EventQueue events;
    EventLog log;
    SheetStore store{dir.path() / "Sheets", dir.path() / "Archive", events, log};

    // Writes to Sheets, never to Archive, and replaces the text of a sheet that is already there.
    // The store is not told, so a test must call deliver or refresh, or connect a link, before the
    // new text can show.
    void sheet(const std::string& topic, const std::string& text) {
        write_file(dir.path() / "Sheets" / (topic + ".csv"), text);
    }

    // The link comes back unconnected. Its handler keeps the raw pointer, so the counter must
    // outlive the link and any settle that may still run the handler.
    std::unique_ptr<ShiftDataLink> link(const std::string& name, int* notified) {
        auto l = store.CreateLink();
        l->Name = name;
        l->OnNewData = [notified] { ++*notified; };
        return l;
    }

    // A link connected to the item, after a delivery and a refresh.
    std::unique_ptr<ShiftDataLink> delivered(const std::string& item, int* notified) {
        // Connect, deliver and refresh are the three ways a sheet gets looked at. Going through
        // all of them before settling lets a caller that expects no notification rule out each one
        // at once.
        auto l = link("DatenQel", notified);
        l->Connect(item, 0, 5000);
        store.deliver();
        store.refresh();
        events.settle();
        return l;
    }
};

TEST_F(SheetStoreTest, ReadPartShapes) {
    // Row 1 is empty, row 2 has B2 = x and C2 = y, and row 3 has B3 = 1, C3 = 2 and D3 = 3.
    sheet("T", ",,,\n,x,y\n,1,2,3\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    // The first argument of ReadPart picks one of these ranges by its place in the item, from 0:
    // B2 is part 0 and C3-E9 is part 3.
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
    EXPECT_EQ(block.at(1, 0), Value::text("y"));  // (column, row)
    EXPECT_EQ(block.at(0, 1), Value::number(1));
    EXPECT_EQ(block.at(1, 1), Value::number(2));

    EXPECT_EQ(as_array(l->ReadPart(2, -1, 1, 0)).at(0, 0), Value());  // an empty cell

    // C3-E9 keeps its full 3 by 7 shape although the sheet ends at D3. Position (1, 0) is D3,
    // which holds 3, and (2, 6) is E9, which reads as an empty value. Positions count from 0 here
    // too, although the second argument is 1 instead of -1.
    Array2D beyond = as_array(l->ReadPart(3, 1, 1, 0));  // reaches past the sheet
    ASSERT_EQ(beyond.columns(), 3);
    ASSERT_EQ(beyond.rows(), 7);
    EXPECT_EQ(beyond.at(1, 0), Value::number(3));
    EXPECT_EQ(beyond.at(2, 6), Value());

    // The item has four ranges, so index 4 is the first one past the end and must throw instead of
    // giving an empty part.
    EXPECT_THROW((void)l->ReadPart(4, -1, 1, 0), RuntimeError);
}

TEST_F(SheetStoreTest, ConnectAndDisconnectAreLogged) {
    sheet("T", "1\n");
    int n = 0;
    auto l = link("SchichtQel", &n);
    l->Connect("T!B7,B8-C8", 0, 5000);
    l->Disconnect();
    l->Disconnect();  // a second one is nothing
    // Two entries for three calls: the repeated Disconnect adds none. The disconnect entry still
    // names the item, so the item has to be known until the entry is written.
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
    // One notification comes from Connect, which posts for a sheet that exists, and one from
    // deliver. Both are still waiting when the link disconnects.
    EXPECT_EQ(events.pending(), 2u);
    l->Disconnect();
    events.settle();
    EXPECT_EQ(n, 0);
    // The first settle covered what was already posted; this one shows that a later delivery no
    // longer reaches the link.
    store.deliver();
    events.settle();
    EXPECT_EQ(n, 0);
}

TEST_F(SheetStoreTest, AReleasedLinkGetsNoEvent) {
    sheet("T", "1\n");
    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("T!A1", 0, 5000);
    // The link is destroyed while the notification from Connect is still queued, so settling must
    // neither call the handler nor touch the dead link.
    l.reset();
    events.settle();
    EXPECT_EQ(n, 0);
}

TEST_F(SheetStoreTest, MalformedItemLeavesNoSubscription) {
    int n = 0;
    auto l = link("DatenQel", &n);
    // The item is rejected before anything is recorded: no log entry, no connected item, and a
    // read that gives a plain empty value instead of an array.
    EXPECT_THROW(l->Connect("T!B7,", 0, 5000), RuntimeError);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(store.connected_items().empty());
    EXPECT_EQ(as_value(l->ReadPart(0, -1, 1, 0)), Value());
}

TEST_F(SheetStoreTest, ASheetThatAppearsLaterDelivers) {
    int n = 0;
    auto l = link("DatenQel", &n);
    // Connecting to a sheet that does not exist is no error. The link stays subscribed, and the
    // refresh after the file appears serves it without a new Connect.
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

    // Both texts are three bytes long, so a check that compared file sizes alone would miss this
    // change.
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
    // b connects first although a was created first, so the expected order can come from
    // connecting and not from creation.
    b->Connect("B!A1", 0, 5000);
    a->Connect("A!A1", 0, 5000);
    // The two connects post notifications of their own. They are run and cleared here, so that
    // order holds only what deliver causes.
    events.settle();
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
    EXPECT_EQ(store.sheet_path("old"), dir.path() / "Archive" / "Old.csv");  // names match without regard to case
}

TEST_F(SheetStoreTest, SetCellRewritesTheSheetInSheets) {
    write_file(dir.path() / "Archive" / "Old.csv", "7,8\n");
    // The archive's text is \"7,8\", so B2 lies in a row that does not exist yet and the sheet has
    // to grow. The value must also come back as a date, not as the plain number 0.25.
    store.set_cell("Old", "B2", Value::date(0.25));
    Sheet s = read_sheet(dir.path() / "Sheets" / "Old.csv");
    EXPECT_EQ(s.cell(1, 1), Value::number(7));  // started from the archive's copy
    EXPECT_EQ(s.cell(2, 2), Value::date(0.25));
    EXPECT_EQ(testing::read_file(dir.path() / "Archive" / "Old.csv"), "7,8\n");  // the archive stays

    // The two calls fail for different reasons: the first has a topic that would leave the folder,
    // the second a cell address with the row before the column.
    EXPECT_THROW(store.set_cell("../x", "A1", Value::number(1)), RuntimeError);
    EXPECT_THROW(store.set_cell("T", "1A", Value::number(1)), RuntimeError);
}

// A write to one cell rewrites a whole file, so a sheet that could be read only in part would lose
// the rest. Refusing the write is the rule, and the file must then be byte for byte what it was.
TEST_F(SheetStoreTest, ACellWriteNeverDropsRows) {
    std::string rows;
    for (int r = 1; r <= 296; ++r) rows += std::to_string(r) + ",x\r\n";
    struct Row {
        const char* why;
        std::string file;  // the sheet as it is
        Value value;       // written to A1
        int number;
    };
    // InvalidCall stands for a bad value and PathFileAccess for an existing sheet that cannot be
    // read whole. The NUL case gives its length, 3, because a plain literal would end at the NUL.
    // The first \"10,x\" and \"11,x\" in the text are rows 10 and 11 themselves, as 110 and 111
    // come later, so exactly row 10 is swapped. The oversized sheet holds kMaxSheetBytes of filler
    // on top of its rows, which puts it over the limit.
    const Row cases[] = {
        {"a control byte in the value", rows, Value::text(std::string("a\x01b")), err::InvalidCall},
        {"a NUL in the value", rows, Value::text(std::string("a\0b", 3)), err::InvalidCall},
        {"a sheet with a control byte in row 10",
         rows.substr(0, rows.find("10,x")) + "10,\x02\r\n" + rows.substr(rows.find("11,x")), Value::number(1),
         err::PathFileAccess},
        {"a sheet with an unclosed quote", rows + "\"open\r\n", Value::number(1), err::PathFileAccess},
        {"a sheet over the size a reader takes", rows + std::string(kMaxSheetBytes, 'y') + "\r\n", Value::number(1),
         err::PathFileAccess},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        sheet("T", row.file);
        try {
            store.set_cell("T", "A1", row.value);
            ADD_FAILURE() << "written";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, row.number); }
        EXPECT_EQ(testing::read_file(dir.path() / "Sheets" / "T.csv"), row.file);
    }
    // A sound sheet takes the write and keeps every row.
    sheet("T", rows);
    // A tab is a control character that a cell may hold, unlike those refused above. C5 is also a
    // new column, since row 5 is just \"5,x\".
    store.set_cell("T", "C5", Value::text("tab\there"));
    Sheet s = store.sheet("T");
    EXPECT_EQ(s.fault, "");
    EXPECT_EQ(s.row_count(), 296);
    EXPECT_EQ(s.cell(1, 296), Value::number(296));
    EXPECT_EQ(s.cell(3, 5), Value::text("tab\there"));
}

TEST_F(SheetStoreTest, ASymbolicLinkLeadingOutOfItsFolderIsRefused) {
    namespace fs = std::filesystem;
    write_file(dir.path() / "outside" / "secret.csv", "42\n");
    fs::create_directories(dir.path() / "Sheets");
    fs::create_directories(dir.path() / "Archive");
    // Out leads out of Sheets, Old leads out of Archive, and Dir.csv is a link to a folder instead
    // of a file. The topic \"out\" in the loop below checks that the lookup without regard to case
    // refuses the link as well.
    fs::create_symlink(dir.path() / "outside" / "secret.csv", dir.path() / "Sheets" / "Out.csv");
    fs::create_symlink(dir.path() / "outside" / "secret.csv", dir.path() / "Archive" / "Old.csv");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "Sheets" / "Dir.csv");
    // A link that stays inside its folder is an ordinary entry.
    sheet("Real", "7\n");
    // The target is relative, so it resolves beside the link itself and stays within Sheets.
    fs::create_symlink("Real.csv", dir.path() / "Sheets" / "Alias.csv");

    for (const char* topic : {"Out", "out", "Old", "Dir"}) {
        SCOPED_TRACE(topic);
        int n = 0;
        auto l = delivered(std::string(topic) + "!A1", &n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(as_value(l->ReadPart(0, -1, 1, 0)), Value());
        try {
            (void)store.sheet_path(topic);
            ADD_FAILURE() << "resolved";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
        EXPECT_THROW(store.set_cell(topic, "A1", Value::number(1)), RuntimeError);
    }
    // A refused write must not go through the link to the outside file, and must not put an
    // ordinary file in the link's place either.
    EXPECT_EQ(testing::read_file(dir.path() / "outside" / "secret.csv"), "42\n");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "Sheets" / "Out.csv"));

    int n = 0;
    auto l = link("DatenQel", &n);
    l->Connect("Alias!A1", 0, 5000);
    events.settle();
    ASSERT_EQ(n, 1);
    EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(7));
}

// A FIFO at a sheet's name would hold the panel in the open until something writes to
// it; a writer released after a while shows what a blocked reader would have taken.
TEST_F(SheetStoreTest, AFifoAtASheetsNameIsAnUnreadableSheet) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "Sheets");
    ASSERT_EQ(::mkfifo((dir.path() / "Sheets" / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir.path() / "Sheets" / "Pipe.csv").c_str(), 0600), 0);
    // Linked stays inside its folder, so the rule about links leading out does not cover it. It
    // has to be refused for what it points to.
    fs::create_symlink("fifo", dir.path() / "Sheets" / "Linked.csv");
    // Stops and joins the thread on every way out of the test. A std::thread still joinable when
    // destroyed would end the whole program.
    struct Writer {
        std::atomic<bool> done = false;
        std::thread thread;
        ~Writer() {
            done = true;
            thread.join();
        }
    } writer;
    // The thread starts after writer exists because its loop reads writer.done. The destructor's
    // join also keeps writer and the folder alive until the loop has ended.
    writer.thread = std::thread([&] {
        while (!writer.done) {
            // Sleeping before the first write leaves a blocking open stuck for about 300 ms, after
            // which it would get the 666. A cell holding 666 would therefore betray a store that
            // waited on the FIFO.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Read and write, so that the open never waits and a write without a reader is no fault.
            for (const char* name : {"Sheets/fifo", "Sheets/Pipe.csv"}) {
                const int fd = ::open((dir.path() / name).c_str(), O_RDWR | O_NONBLOCK);
                if (fd < 0) continue;
                (void)!::write(fd, "666\n", 4);
                ::close(fd);
            }
        }
    });
    for (const char* topic : {"Pipe", "Linked"}) {
        SCOPED_TRACE(topic);
        int n = 0;
        auto l = delivered(std::string(topic) + "!A1", &n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(store.sheet(topic).cell(1, 1), Value());
        try {
            // Reading gives an empty cell, but writing must fail: taking the FIFO for an empty
            // sheet would let a write replace it.
            store.set_cell(topic, "A1", Value::number(1));
            ADD_FAILURE() << "written";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::PathFileAccess); }
    }
}

TEST_F(SheetStoreTest, ALinkIsToldOnlyOfTheCellsItsItemNames) {
    sheet("T", "1,2\n3,4\n5,6\n");
    int header = 0, data = 0;
    auto h = link("SchichtQel", &header);
    auto d = link("DatenQel", &data);
    h->Connect("T!A1", 0, 5000);
    d->Connect("T!B2-B3", 0, 5000);
    events.settle();
    ASSERT_EQ(header, 1);  // the first delivery after a connect
    ASSERT_EQ(data, 1);

    // The write does change the file, so the counts stay put only if the store compares the named
    // cells and not the file as a whole.
    store.set_cell("T", "D9", Value::number(8));  // a cell neither names
    store.refresh();
    events.settle();
    EXPECT_EQ(header, 1);
    EXPECT_EQ(data, 1);

    // B3 is the second row of B2-B3, hence position (0, 1) in the part. The link on A1 of the same
    // sheet must stay silent.
    store.set_cell("T", "B3", Value::number(60));
    store.refresh();
    events.settle();
    EXPECT_EQ(header, 1);
    ASSERT_EQ(data, 2);
    EXPECT_EQ(as_array(d->ReadPart(0, -1, 1, 0)).at(0, 1), Value::number(60));

    // The same cells written by another program in a file of another size and layout.
    sheet("T", "\"1\",\"2\"\r\n3,4,,,\r\n5,60\r\n,,,,,,,\r\n");
    // What counts is the values: the quoted \"1\" still reads as the number 1, and B2 and B3 are
    // still 4 and 60. The extra commas, the CRLF line ends and the loss of D9 lie outside both
    // items.
    store.refresh();
    events.settle();
    EXPECT_EQ(header, 1);
    EXPECT_EQ(data, 2);

    store.deliver();  // tells every link, changed or not
    events.settle();
    EXPECT_EQ(header, 2);
    EXPECT_EQ(data, 3);
}

TEST_F(SheetStoreTest, KeepsOnlyTheSheetsItsLinksRead) {
    int n = 0;
    auto l = link("DatenQel", &n);
    for (int i = 0; i < 20; ++i) {
        const std::string topic = "T" + std::to_string(i);
        sheet(topic, std::to_string(i) + "\n");
        // The same link connects again without a Disconnect, so each Connect replaces the item
        // before it. That leaves it on T19 after twenty rounds.
        l->Connect(topic + "!A1", 0, 5000);
        events.settle();
        EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(i));
    }
    auto other = link("SchichtQel", &n);
    other->Connect("T3!A1", 0, 5000);
    events.settle();
    // Twenty notifications from the loop and one from the second link, which counts into the same
    // n.
    ASSERT_EQ(n, 21);
    EXPECT_EQ(store.kept_sheets(), 2u);  // T19 and T3
    other.reset();
    // The sheet of a released link is given up at the next delivery, so the count is taken after
    // one.
    store.deliver();
    events.settle();
    EXPECT_EQ(store.kept_sheets(), 1u);
}

// The cells read of a file are those its connected links name now, of the file its topic
// leads to now: a link that names more, a link that goes and a copy that appears in
// Sheets are each seen at the next delivery, though the file itself stayed as it was.
TEST_F(SheetStoreTest, TheCellsReadFollowTheLinksAndTheirFiles) {
    write_file(dir.path() / "Archive" / "T.csv", "1\n2\n3\n");
    int n = 0;
    auto near = link("SchichtQel", &n);
    near->Connect("T!A1", 0, 5000);
    events.settle();
    EXPECT_EQ(as_array(near->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(1));

    auto far = link("DatenQel", &n);
    // The file is unchanged since row 1 was read for the other link. A store that trusted its
    // earlier reading would have no row 3 to give.
    far->Connect("T!A3", 0, 5000);  // beyond the rows read so far
    events.settle();
    EXPECT_EQ(as_array(far->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(3));

    far.reset();
    // Two things change before the next delivery: the link that needed row 3 is gone, and the
    // topic now leads to another file. The first link must get 4 from Sheets, not 1 from Archive.
    sheet("T", "4\n5\n6\n");  // Sheets now has the topic's sheet
    store.deliver();
    events.settle();
    EXPECT_EQ(as_array(near->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(4));

    auto again = link("DatenQel", &n);
    again->Connect("T!A2-A3", 0, 5000);
    events.settle();
    const Array2D part = as_array(again->ReadPart(0, -1, 1, 0));
    EXPECT_EQ(part.at(0, 0), Value::number(5));
    EXPECT_EQ(part.at(0, 1), Value::number(6));

    // With A2-A3 no longer wanted, the sheet must still be kept for the first link, which goes on
    // reading A1.
    again->Disconnect();
    store.deliver();
    events.settle();
    EXPECT_EQ(as_array(near->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(4));
    EXPECT_EQ(store.kept_sheets(), 1u);
}

// A delivery right after a change sees it, however the sheet changed, though most
// deliveries find the folders quiet and read nothing.
TEST(SheetStoreChanges, ADeliveryRightAfterAChangeSeesIt) {
    namespace fs = std::filesystem;
    using Change = std::function<void(const fs::path& root)>;
    // Opening for both input and output keeps the existing file and its length instead of
    // truncating or recreating it. The file must exist, and the text should be as long as the old
    // one, as \"2\\n\" is for \"1\\n\".
    auto in_place = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << text;
    };
    const struct {
        const char* how;
        bool in_archive;  // the sheet starts in Archive, not in Sheets
        Change change;
        const char* after;         // the file that holds the sheet after the change
        bool second_name = false;  // the sheet has a second name, elsewhere.csv, from the start
    } cases[] = {
        {"rewritten in place, same size, times put back", false,
         [&](const fs::path& root) {
             const fs::path file = root / "Sheets" / "T.csv";
             struct stat before {};
             ASSERT_EQ(::stat(file.c_str(), &before), 0);
             in_place(file, "2\n");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             // Size, access time and modification time now match the old state. The file's status
             // change time cannot be set back this way, so it still gives the change away.
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
         },
         "Sheets/T.csv"},
        {"replaced by a rename", false,
         [](const fs::path& root) {
             write_file(root / "Sheets" / "T.new", "2\n");
             // The name stays the same but now leads to a different file, so a store that held on
             // to the old one would keep reading 1.
             fs::rename(root / "Sheets" / "T.new", root / "Sheets" / "T.csv");
         },
         "Sheets/T.csv"},
        {"removed, so the archive's copy counts", false,
         [](const fs::path& root) {
             // The archive's copy is in place before the one in Sheets goes, so the topic has a
             // sheet throughout.
             write_file(root / "Archive" / "T.csv", "2\n");
             fs::remove(root / "Sheets" / "T.csv");
         },
         "Archive/T.csv"},
        {"a copy appears in Sheets over the archive's", true,
         [](const fs::path& root) { write_file(root / "Sheets" / "T.csv", "2\n"); }, "Sheets/T.csv"},
        {"the archive's copy rewritten", true,
         [&](const fs::path& root) { in_place(root / "Archive" / "T.csv", "2\n"); }, "Archive/T.csv"},
        {"the Sheets folder renamed away and made anew", false,
         [](const fs::path& root) {
             fs::rename(root / "Sheets", root / "Gone");
             // write_file creates the missing folder, so the path leads to a new folder while the
             // old one lives on as Gone.
             write_file(root / "Sheets" / "T.csv", "2\n");
         },
         "Sheets/T.csv"},
        {"written through a second name of the file", false,
         [&](const fs::path& root) { in_place(root / "elsewhere.csv", "2\n"); }, "elsewhere.csv", true},
        {"the archive's copy written through a second name", true,
         [&](const fs::path& root) { in_place(root / "elsewhere.csv", "2\n"); }, "elsewhere.csv", true},
        {"changed to a name of other case", false,
         [](const fs::path& root) {
             fs::remove(root / "Sheets" / "T.csv");
             write_file(root / "Sheets" / "t.CSV", "2\n");
         },
         "Sheets/t.CSV"},
        {"replaced by a symbolic link to a file in a folder inside", false,
         [](const fs::path& root) {
             write_file(root / "Sheets" / "sub" / "T.csv", "2\n");
             fs::remove(root / "Sheets" / "T.csv");
             fs::create_symlink("sub/T.csv", root / "Sheets" / "T.csv");
         },
         "Sheets/sub/T.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh folder and store for each case, as the changes rename and remove things the next
        // case needs.
        TempDir dir;
        const fs::path root = dir.path();
        fs::create_directories(root / "Sheets");
        fs::create_directories(root / "Archive");
        write_file(root / (c.in_archive ? "Archive" : "Sheets") / "T.csv", "1\n");
        if (c.second_name)
            fs::create_hard_link(root / (c.in_archive ? "Archive" : "Sheets") / "T.csv", root / "elsewhere.csv");
        EventQueue events;
        EventLog log;
        SheetStore store(root / "Sheets", root / "Archive", events, log);
        auto l = store.CreateLink();
        l->Connect("T!A1", 0, 5000);
        // Repeated deliveries over unchanged files bring the store to the state in which it may
        // skip reading. The change below has to break that state.
        for (int i = 0; i < 3; ++i) store.deliver();
        events.settle();
        ASSERT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(1));
        c.change(root);
        store.deliver();
        events.settle();
        EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(2));
        // And the next change as well, wherever the sheet is now.
        in_place(root / c.after, "3\n");
        // The write just above goes through c.after, which may be another file than at the start,
        // such as Sheets/sub/T.csv behind the link. The store must have moved its attention there
        // during the previous delivery.
        store.deliver();
        events.settle();
        EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(3));
    }
}

// A check that reads one sheet only (a link connecting) still looks at the others' files;
// a later quiet check must not take their old readings for what it saw.
TEST_F(SheetStoreTest, ACheckThatReadsOneSheetLeavesTheOthersUnread) {
    sheet("A", "1\n");
    sheet("B", "1\n");
    int n = 0;
    auto a = link("SchichtQel", &n);
    auto b = link("DatenQel", &n);
    a->Connect("A!A1", 0, 5000);
    b->Connect("B!A1", 0, 5000);
    store.deliver();
    events.settle();
    std::ofstream(dir.path() / "Sheets" / "B.csv", std::ios::binary | std::ios::in | std::ios::out) << "2\n";
    auto c = link("Other", &n);
    // This connect makes the store read A while B has a change it has not read. If the check
    // marked both as up to date, the next deliver would skip B and its link would keep the 1.
    c->Connect("A!A1", 0, 5000);
    store.deliver();
    events.settle();
    EXPECT_EQ(as_array(b->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(2));
}

// A folder above Sheets renamed leaves the watched folder as it was: the sheet now at
// the path is seen once the watch no longer stands for a look at the files.
TEST(SheetStoreChanges, AFolderAboveRenamedIsSeenSoon) {
    namespace fs = std::filesystem;
    TempDir dir;
    write_file(dir.path() / "p" / "Sheets" / "T.csv", "1\n");
    EventQueue events;
    EventLog log;
    SheetStore store(dir.path() / "p" / "Sheets", {}, events, log);
    auto l = store.CreateLink();
    l->Connect("T!A1", 0, 5000);
    events.settle();
    // The folder the store watches moves along to q and sees no change inside it, while the old
    // path now leads to a new folder with another T.csv.
    fs::rename(dir.path() / "p", dir.path() / "q");
    write_file(dir.path() / "p" / "Sheets" / "T.csv", "2\n");
    // The wait has to be longer than the time for which a quiet watch may replace a look at the
    // files. A longer time in the store would need a longer wait here.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    store.deliver();
    events.settle();
    EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(2));
}

// The change descriptor wakes a front end for a folder put in the place of Sheets after
// the old one went, and for every change in the new one.
TEST(SheetStoreChanges, TheWatchFollowsTheSheetsFolderByItsPath) {
    namespace fs = std::filesystem;
    using Change = std::function<void(const fs::path& root)>;
    const Change moved = [](const fs::path& root) { fs::rename(root / "Sheets", root / "Gone"); };
    const struct {
        const char* how;
        Change gone, made;
    } cases[] = {
        {"moved away, a new one made", moved, [](const fs::path& root) { fs::create_directory(root / "Sheets"); }},
        {"removed, a new one made", [](const fs::path& root) { fs::remove_all(root / "Sheets"); },
         [](const fs::path& root) { fs::create_directory(root / "Sheets"); }},
        {"moved away, another one renamed into its place", moved,
         [](const fs::path& root) {
             fs::create_directory(root / "Next");
             fs::rename(root / "Next", root / "Sheets");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const fs::path root = dir.path();
        write_file(root / "Sheets" / "T.csv", "1\n");
        EventQueue events;
        EventLog log;
        SheetStore store(root / "Sheets", {}, events, log);
        auto l = store.CreateLink();
        l->Connect("T!A1", 0, 5000);
        events.settle();
        ASSERT_GE(store.change_descriptor(), 0);
        // The timeout of 0 makes this a pure question that never waits, and polling leaves the
        // event in place until refresh takes it. The descriptor is fetched anew on each call, so
        // the test does not rely on it staying the same.
        auto woken = [&] {
            pollfd p{store.change_descriptor(), POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        };
        ASSERT_FALSE(woken());
        c.gone(root);
        EXPECT_TRUE(woken());
        // This refresh runs while Sheets does not exist. It must clear the wake-up and still leave
        // the store able to notice a folder arriving at that path.
        store.refresh();
        EXPECT_FALSE(woken());
        c.made(root);
        EXPECT_TRUE(woken());
        store.refresh();
        // The folder's arrival has already been taken in, so this wake-up can come only from a
        // watch on the new folder.
        write_file(root / "Sheets" / "T.csv", "2\n");
        EXPECT_TRUE(woken());
        store.refresh();
        events.settle();
        EXPECT_EQ(as_array(l->ReadPart(0, -1, 1, 0)).at(0, 0), Value::number(2));
        // One more change after a refresh shows that the watch on the new folder lasts beyond its
        // first event.
        write_file(root / "Sheets" / "T.csv", "3\n");
        EXPECT_TRUE(woken());
    }
}

TEST_F(SheetStoreTest, AMalformedSheetDeliversItsSoundPart) {
    // The text is 4 + 4 + 6 = 14 bytes, ending in a quote that never closes. Rows 1 and 2 are
    // delivered as usual, and A3 reads as empty instead of holding \"open\".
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

// The handler destroys the link, and with it the function object that is running. The call must
// survive that, and the handler itself touches no capture after the reset.
TEST_F(SheetStoreTest, AHandlerMayEndItsOwnLink) {
    sheet("T", "1\n");
    std::unique_ptr<ShiftDataLink> l = store.CreateLink();
    int n = 0;
    l->OnNewData = [&] {
        ++n;
        l->Disconnect();
        l.reset();
    };
    l->Connect("T!A1", 0, 5000);
    // Two notifications are queued, from Connect and from deliver. The first ends the link, so the
    // second must find nobody to call and n stays 1.
    store.deliver();
    events.settle();
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace qel
