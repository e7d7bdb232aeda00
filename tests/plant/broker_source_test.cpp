// The panel's side of the plant link: the sheet store's links over a real broker's
// retained sheets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "collection/broker_sheets.h"
#include "plant/broker.h"
#include "services/archive.h"
#include "services/event_queue.h"

namespace qel {
namespace {

using namespace testing;

// The first three levels of each topic below; the panel gets the same text as its Prefix, so both
// ends must use this one constant.
const std::string kPrefix = "acme/hall2/line4";

// For example topic("MAC01", "sheets", "MAC01_1d") gives "acme/hall2/line4/MAC01/sheets/MAC01_1d".
// The kind "sheets" marks a live sheet and "archive" an archived one.
std::string topic(const std::string& machine, const std::string& kind, const std::string& sheet) {
    return kPrefix + "/" + machine + "/" + kind + "/" + sheet;
}

// A publisher of the test's own: sends retained messages and waits for the broker's answer.
struct Sender {
    MqttClient client;
    // Returns only after the connection stands or the wait has failed. EXPECT is used because an
    // ASSERT returns from its function, which a constructor does not permit.
    explicit Sender(const Broker& broker) : client(Reader::settings(broker, std::nullopt), {}) {
        EXPECT_TRUE(eventually([&] { return client.connected(); }));
    }
    // Once this returns, the broker has answered for the message, so a panel that syncs next is
    // not racing the publisher. A failed ASSERT leaves only send(), not the calling test, which
    // goes on.
    void send(const std::string& to, const std::string& payload) {
        MqttPublication how;
        how.sheet = true;
        ASSERT_TRUE(client.publish(to, payload, how));
        ASSERT_TRUE(eventually([&] { return client.acknowledged(); }));
    }
};

// The store of a panel reading the broker, and links that count what they are told.
struct Panel {
    EventQueue events;
    EventLog log;
    SheetStore store;
    // Refers to the source that the store owns. It is declared after the store because members are
    // initialised in the order of declaration, and it is read out of the finished store.
    BrokerSheets& broker;

    // The cast holds because the source handed to the store one line earlier is a BrokerSheets.
    // The queue and the log come first among the members since the store and the source are built
    // with them and must be gone before them.
    explicit Panel(const BrokerSettings& settings)
        : store({}, {}, std::make_unique<BrokerSheets>(settings, log), events, log),
          broker(static_cast<BrokerSheets&>(store.source())) {}
    explicit Panel(const Broker& b, const std::string& machine = "MAC01")
        : Panel(BrokerSettings{b.url(), kPrefix, {}, {}}) {
        // The settings name no machine; it is chosen here, once the other constructor has built
        // the store.
        broker.show_machine(machine);
    }

    struct Link {
        std::unique_ptr<ShiftDataLink> link;
        int told = 0;
        // Parts count from 0 in the order the item names its cells: of "MAC01_1d!B1,C1,A1", part 1
        // is C1. One part is read as an array of which only the first value is taken.
        [[nodiscard]] Value cell(int part = 0) const { return as_array(link->ReadPart(part, -1, 1, 0)).at(0, 0); }
    };
    std::unique_ptr<Link> connect(const std::string& item) {
        auto l = std::make_unique<Link>();
        l->link = store.CreateLink();
        // The callback holds the plain pointer, as the owning one moves to the caller while the
        // Link itself stays where it is on the heap. It is set before Connect, so a call made
        // while connecting is counted too.
        l->link->OnNewData = [raw = l.get()] { ++raw->told; };
        l->link->Connect(item, 0, 5000);
        events.settle();
        return l;
    }
    // As the scenario line sync does.
    bool sync() {
        // The order matters: first the source takes what the broker holds, then the store looks at
        // the source, then the queued events reach the links. After a failed wait the other two
        // steps still run, so a test can look at the state that results.
        const bool all = broker.sync(5s);
        store.refresh();
        events.settle();
        return all;
    }
};

// A broker holding a live sheet of MAC01, and a panel with a link to its cell B1 that read it.
struct OneSheet {
    // Declared in the order of need. They are destroyed in reverse, so the link goes before the
    // panel whose store made it, and the broker goes last.
    Broker broker;
    Sender sender{broker};
    const std::string live = topic("MAC01", "sheets", "MAC01_1d");
    std::unique_ptr<Panel> panel;
    std::unique_ptr<Panel::Link> link;

    OneSheet() {
        sender.send(live, "a,1,2\n");
        // The panel starts after the sheet was sent, so what it reads is the message the broker
        // kept, not one passed on as it arrived.
        panel = std::make_unique<Panel>(broker);
        link = panel->connect("MAC01_1d!B1");
        EXPECT_TRUE(panel->sync());
        EXPECT_EQ(link->cell(), Value::number(1));
    }
};

TEST(BrokerSource, ReadsTheTypedCellsOfTheShownMachinesSheets) {
    Broker broker;
    Sender sender(broker);
    sender.send(topic("MAC01", "sheets", "MAC01_1d"), "x,42,2026-01-02\n");
    sender.send(topic("MAC02", "sheets", "MAC02_1d"), "y,7\n");
    Panel panel(broker);
    // The cells are named out of sheet order on purpose: B1 is part 0, C1 part 1 and A1 part 2.
    auto first = panel.connect("MAC01_1d!B1,C1,A1");
    auto second = panel.connect("MAC02_1d!B1");
    ASSERT_TRUE(panel.sync());
    // Three cells of one sheet changed together, and the link hears of it once.
    EXPECT_EQ(first->told, 1);
    EXPECT_EQ(first->cell(0), Value::number(42));
    EXPECT_EQ(first->cell(1).kind(), Value::Kind::Date);
    EXPECT_EQ(first->cell(2), Value::text("x"));
    EXPECT_EQ(second->told, 0);  // another machine's sheet

    // The machine key switched: the other machine's sheets, and no longer the first one's.
    panel.broker.show_machine("MAC02");
    ASSERT_TRUE(panel.sync());
    EXPECT_EQ(second->told, 1);
    EXPECT_EQ(second->cell(), Value::number(7));
    EXPECT_TRUE(panel.store.sheet("MAC01_1d").rows.empty());
    // Sent after the switch, so it must not reach the store. The count of 1 below also shows that
    // emptying the first machine's sheet told its link nothing.
    sender.send(topic("MAC01", "sheets", "MAC01_1d"), "x,43\n");
    ASSERT_TRUE(panel.sync());
    EXPECT_EQ(first->told, 1);
    EXPECT_EQ(panel.broker.state().machine, "MAC02");
}

TEST(BrokerSource, TellsALinkOnlyWhenTheCellsItNamesChanged) {
    OneSheet one;
    Panel& panel = *one.panel;
    auto c = panel.connect("mac01_1D!C1");  // topics match without regard to case, as file names
    ASSERT_TRUE(panel.sync());
    ASSERT_EQ(one.link->told, 1);
    ASSERT_EQ(c->told, 1);

    // B1 stays 1 while C1 goes from 2 to 3, so of two links on the same sheet only the second is
    // told again.
    one.sender.send(one.live, "a,1,3\n");
    ASSERT_TRUE(panel.sync());
    EXPECT_EQ(one.link->told, 1);
    EXPECT_EQ(c->told, 2);
    EXPECT_EQ(c->cell(), Value::number(3));

    one.sender.send(one.live, "a,1,3\n");                          // sent again as it was
    one.sender.send(topic("MAC01", "sheets", "MAC01_2d"), "z\n");  // a sheet no link reads
    ASSERT_TRUE(panel.sync());
    EXPECT_EQ(one.link->told, 1);
    EXPECT_EQ(c->told, 2);
}

TEST(BrokerSource, ListsTheShownMachinesArchivedShifts) {
    Broker broker;
    Sender sender(broker);
    sender.send(topic("MAC01", "archive", "MAC01_F(dWrapper A_260102_01)"), "1\n");
    sender.send(topic("MAC01", "archive", "MAC01_F(dWrapper A_260103_02)"), "2\n");
    sender.send(topic("MAC01", "sheets", "MAC01_F(dWrapper A_260104_01)"), "3\n");  // live, not archived
    sender.send(topic("MAC02", "archive", "MAC02_F(dWrapper A_260105_01)"), "4\n");
    Panel panel(broker);
    ASSERT_TRUE(panel.sync());
    DriveMap drives;
    // The listing gets a fixed day, 10 January 2026, so the shifts' age does not depend on when
    // the test runs.
    ArchiveListing listing({}, drives, [] { return serial_from_civil(2026, 1, 10); });
    // The names come from the broker's archive topics and not from a folder. Of the four sheets
    // sent, one is live and one belongs to MAC02, which leaves two.
    listing.add_names([&] { return panel.broker.archived_names(); });
    const auto shifts = listing.List("", "Wrapper A", "_", 150);
    ASSERT_EQ(shifts.size(), 2u);
    // The newest comes first. The result turns the name's date round and adds the shift: 260103_02
    // becomes 03, 01, 26 and 02.
    EXPECT_EQ(shifts[0].result, "03012602");
    EXPECT_EQ(shifts[1].result, "02012601");
    // An archived sheet reads as a live one does.
    auto l = panel.connect("MAC01_F(dWrapper A_260103_02)!A1");
    ASSERT_TRUE(panel.sync());
    EXPECT_EQ(l->cell(), Value::number(2));
}

TEST(BrokerSource, ReadsWhatIsSoundOfASheetAndRefusesWhatIsTooLarge) {
    OneSheet one;
    Panel& panel = *one.panel;
    struct Row {
        const char* name;
        std::string payload;
        Value cell;  // what the link reads then
        bool refused;
    };
    // The rows build on each other, so their order counts. The second payload is 4 bytes over the
    // limit and would make B1 9; it is refused whole, and the link keeps the 2 of the first row.
    const Row rows[] = {
        {"a sheet broken after its first row", "a,2\n\"open,3\n", Value::number(2), false},
        {"a sheet over the size limit", "a,9\n" + std::string(kMaxSheetPayloadBytes, '#'), Value::number(2), true},
        {"a sound sheet again", "a,4\n", Value::number(4), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The log keeps its entries from row to row, so each row compares with the count before
        // it.
        const size_t refusals = panel.log.of_kind("refused").size();
        one.sender.send(one.live, row.payload);
        ASSERT_TRUE(panel.sync());
        EXPECT_EQ(one.link->cell(), row.cell);
        EXPECT_EQ(panel.log.of_kind("refused").size(), refusals + (row.refused ? 1 : 0));
    }

    // An empty retained payload deletes the sheet.
    one.sender.send(one.live, "");
    ASSERT_TRUE(panel.sync());
    EXPECT_TRUE(panel.store.sheet("MAC01_1d").rows.empty());
    EXPECT_EQ(panel.store.data_version("MAC01_1d"), 0u);
}

TEST(BrokerSource, ReadsFreshDataFromARestartedBrokerWithoutARestart) {
    OneSheet one;
    Panel& panel = *one.panel;
    ASSERT_TRUE(panel.broker.state().connected);

    one.broker.restart();  // holds nothing now
    // Wait until the loss is noticed; otherwise the check of the kept value could pass while the
    // panel still counted as connected.
    ASSERT_TRUE(eventually([&] {
        panel.store.refresh();
        return !panel.broker.state().connected;
    }));
    EXPECT_EQ(one.link->cell(), Value::number(1));  // the last values stay
    // A new publisher, connected to the restarted broker, sends the sheet again because the broker
    // no longer holds it.
    Sender again(one.broker);
    again.send(one.live, "a,2\n");
    ASSERT_TRUE(panel.sync());
    EXPECT_TRUE(panel.broker.state().connected);
    EXPECT_EQ(one.link->cell(), Value::number(2));
    // Once for the 1 and once for the 2: neither losing the broker nor coming back to an empty one
    // told the link anything.
    EXPECT_EQ(one.link->told, 2);
}

TEST(BrokerSource, ReadsATlsBrokerOnlyThroughItsCertificate) {
    TestCa tls;
    ASSERT_EQ(tls.made(), "");
    for (const auto& row : TestCa::kCases) {
        SCOPED_TRACE(row.name);
        const auto broker = tls.broker(row.certificate);
        Panel panel(BrokerSettings{broker->url(true), kPrefix, tls.dir.path() / row.ca, {}});
        panel.broker.show_machine("MAC01");
        // A certificate that does not pass makes sync return false; the constructor does not throw
        // for it.
        EXPECT_EQ(panel.sync(), row.passes);
        EXPECT_EQ(panel.broker.state().connected, row.passes);
        // The reason must name TLS, or a broker that was simply out of reach would pass as a
        // refused certificate.
        if (!row.passes) {
            EXPECT_NE(panel.broker.state().reason.find("TLS failed"), std::string::npos) << panel.broker.state().reason;
        }
    }
}

TEST(BrokerSource, SignsInOnlyWithCredentialsItsOwnerAloneMayRead) {
    const std::string secret = "s3cret-never-shown";
    TempDir dir;
    const fs::path passwords = password_file(dir.path(), "panel", secret);
    Broker broker("allow_anonymous false\npassword_file " + passwords.string() + "\n");
    const fs::path credentials = dir.path() / "credentials";

    // Others may read the file: refused at start, saying why, without what it holds.
    write_file(credentials, "user=panel\npassword=" + secret + "\n");
    ::chmod(credentials.c_str(), 0644);
    // The file is judged while the panel is built, before a machine is shown or a sync runs. The
    // error must name the file so that its owner can find it.
    try {
        Panel panel(BrokerSettings{broker.url(), kPrefix, {}, credentials});
        ADD_FAILURE() << "a file others may read was taken";
    } catch (const PlantLinkError& e) {
        EXPECT_NE(std::string(e.what()).find(credentials.string()), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }

    struct Row {
        const char* name;
        std::string password;
        bool reads;
    };
    // The wrong password contains the right one, so the search of the log below finds either of
    // them if it was written there.
    const Row rows[] = {{"a wrong password", secret + "x", false}, {"the right password", secret, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The file still has mode 0644 from the first part, so its mode is set again before the
        // panel is built. With that, only the password differs between the rows.
        write_file(credentials, "user=panel\npassword=" + row.password + "\n");
        ::chmod(credentials.c_str(), 0600);
        Panel panel(BrokerSettings{broker.url(), kPrefix, {}, credentials});
        panel.broker.show_machine("MAC01");
        EXPECT_EQ(panel.sync(), row.reads);
        EXPECT_EQ(panel.broker.state().connected, row.reads);
        if (!row.reads) {
            EXPECT_NE(panel.broker.state().reason.find("Not authorized"), std::string::npos)
                << panel.broker.state().reason;
        }
        // Looks through each field of each entry, after the refused sign-in as well as after the
        // good one.
        for (const auto& entry : panel.log.entries())
            for (const auto& [key, value] : entry.fields)
                EXPECT_EQ(value.raw_text().find(secret), std::string::npos) << entry.kind;
    }
}

}  // namespace
}  // namespace qel
