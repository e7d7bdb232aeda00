// qel-sheet-publish against a real broker: what the plant sees of a machine's folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "plant/broker.h"

namespace qel {
namespace {

using namespace testing;

// Machine::start hands this prefix to the publisher, and the readers subscribe to it with "/#"
// appended. They therefore also receive topics a test did not expect, which the loops over all()
// depend on.
const std::string kPrefix = "acme/hall2/line4";

// The sheet is the file's name without ".csv": topic("sheets", "MAC01_1d") gives
// "acme/hall2/line4/MAC01/sheets/MAC01_1d". MAC01 is fixed here and has to match the --machine
// that Machine::start passes.
std::string topic(const std::string& kind, const std::string& sheet) {
    return kPrefix + "/MAC01/" + kind + "/" + sheet;
}
// Built from kPrefix while the program starts up, so it has to stay below it: strings in one
// source file are initialised in the order they are defined.
const std::string kState = kPrefix + "/MAC01/state";

// Looks for the publisher beside the running test binary, so the tests do not depend on the
// directory they are started from. The /proc link ties this to Linux.
std::string publisher_program() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "qel-sheet-publish").string();
}

// A machine's sheet folders and its publisher.
struct Machine {
    // Has to come before sheets and archive, which are initialised from it. Members are destroyed
    // in reverse order, so the publisher goes before the folder it works in.
    TempDir dir;
    fs::path sheets = dir.path() / "Sheets";
    fs::path archive = dir.path() / "Archiv";
    // Empty until start() is called; a test must not dereference it earlier.
    std::optional<Process> publisher;

    // Both folders exist before the publisher does, so a test can fill them first and call start()
    // afterwards.
    Machine() {
        fs::create_directories(sheets);
        fs::create_directories(archive);
    }
    void start(const Broker& broker, std::vector<std::string> extra = {}) { start(broker.url(), std::move(extra)); }
    // Extra options go behind the fixed ones. The URL is a parameter of its own because the TLS
    // test needs a different one from broker.url(). A second call would replace the Process of the
    // first.
    void start(const std::string& url, std::vector<std::string> extra) {
        std::vector<std::string> argv = {publisher_program(), "--broker", url,        "--prefix",      kPrefix,
                                         "--machine",         "MAC01",    "--sheets", sheets.string(), "--archive",
                                         archive.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        publisher.emplace(argv, dir.path());
    }
};

bool online(const MqttMessage& m) { return m.payload == "online"; }

// Follows one set of files through their whole life: published at the start, retained for later
// readers, changed, and removed.
TEST(SheetPublish, PutsTheMachinesSheetsOnTheBrokerAndFollowsTheirFiles) {
    Broker broker;
    Machine machine;
    // Maps each topic to the exact bytes expected there. CRLF and LF line ends, a quoted comma, a
    // UTF-8 letter and a file name with a space and parentheses would each show up a publisher
    // that rewrites what it reads.
    const std::map<std::string, std::string> sheets = {
        {topic("sheets", "MAC01_1d"), "Wrapper A,1000\r\n2024-06-14,06:00:00\r\n"},
        {topic("sheets", "MAC01_2d"), "\"quoted, text\",\xC3\xA4\n"},
        {topic("archive", "MAC01_F(dWrapper A_240614_02)"), "archived,1\n"},
    };
    write_file(machine.sheets / "MAC01_1d.csv", sheets.at(topic("sheets", "MAC01_1d")));
    write_file(machine.sheets / "MAC01_2d.csv", sheets.at(topic("sheets", "MAC01_2d")));
    write_file(machine.archive / "MAC01_F(dWrapper A_240614_02).csv",
               sheets.at(topic("archive", "MAC01_F(dWrapper A_240614_02)")));
    // These two must stay unpublished: one has another machine's name in front, the other has the
    // right name but not the .csv ending. The loop over reader.all() further down would catch
    // either.
    write_file(machine.sheets / "MAC02_1d.csv", "another machine's\n");
    write_file(machine.sheets / "MAC01_notes.txt", "not a sheet\n");
    machine.start(broker);

    {
        // Waits until every sheet has reached the broker. Without this the next reader might
        // subscribe too early and get a sheet as a live message, without the retained flag.
        Reader live(broker, kPrefix + "/#");
        for (const auto& [name, bytes] : sheets)
            ASSERT_TRUE(live.last(name, [&](const MqttMessage& m) { return m.payload == bytes; }))
                << name << machine.publisher->errors();
    }
    // A reader that comes later gets every sheet from the broker's retained messages.
    Reader reader(broker, kPrefix + "/#");
    for (const auto& [name, bytes] : sheets) {
        SCOPED_TRACE(name);
        const auto m = reader.last(name);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->payload, bytes);
        // In MQTT a message the broker had already stored arrives at a new subscriber with the
        // retain flag set, which tells it from one forwarded as it is published.
        EXPECT_TRUE(m->retained);
        EXPECT_EQ(m->content_type, "text/csv; charset=utf-8");
    }
    ASSERT_TRUE(reader.last(kState, online));
    for (const auto& m : reader.all())
        EXPECT_TRUE(m.topic == kState || sheets.contains(m.topic)) << m.topic << " is not a sheet of MAC01";

    // The reader is still subscribed, so it sees the new content arrive. The predicate is needed
    // because the old content is already among its messages.
    write_file(machine.sheets / "MAC01_1d.csv", "Wrapper A,1001\r\n");
    EXPECT_TRUE(reader.last(topic("sheets", "MAC01_1d"),
                            [](const MqttMessage& m) { return m.payload == "Wrapper A,1001\r\n"; }));
    // A removed file is announced by an empty payload. In MQTT an empty retained message also
    // deletes the stored one, so the reader called later must not get this topic at all.
    fs::remove(machine.sheets / "MAC01_2d.csv");
    EXPECT_TRUE(reader.last(topic("sheets", "MAC01_2d"), [](const MqttMessage& m) { return m.payload.empty(); }));
    // The broker keeps the change and forgets the removed sheet.
    Reader later(broker, kPrefix + "/#");
    // Waiting for the two sheets that remain gives the check for absence below its meaning:
    // straight after subscribing, all() could lack the removed sheet merely because nothing had
    // arrived yet.
    ASSERT_TRUE(later.last(topic("archive", "MAC01_F(dWrapper A_240614_02)")));
    const auto changed = later.last(topic("sheets", "MAC01_1d"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->payload, "Wrapper A,1001\r\n");
    for (const auto& m : later.all()) EXPECT_NE(m.topic, topic("sheets", "MAC01_2d"));
    // Read at the end, so it covers the whole run: neither the foreign files nor the change and
    // removal may have caused a message on standard error.
    EXPECT_EQ(machine.publisher->errors(), "");
}

// The publisher has to notice the break, connect again by itself and send live and archived sheets
// once more, without any file having changed.
TEST(SheetPublish, GivesARestartedBrokerEverySheetAgain) {
    Broker broker;
    Machine machine;
    write_file(machine.sheets / "MAC01_1d.csv", "live\n");
    write_file(machine.archive / "MAC01_F(x).csv", "archived\n");
    machine.start(broker);
    {
        // The restart must not come before the first connection and publication, or the test would
        // only show a late first start.
        Reader reader(broker, kPrefix + "/#");
        ASSERT_TRUE(reader.last(topic("archive", "MAC01_F(x)"))) << machine.publisher->errors();
    }
    broker.restart();
    // The first try again comes a second after the break.
    Reader reader(broker, kPrefix + "/#");
    // Four seconds leave room for the one-second pause before the next try and for sending
    // everything again.
    EXPECT_TRUE(reader.last(kState, online, 4s)) << machine.publisher->errors();
    EXPECT_TRUE(reader.last(topic("sheets", "MAC01_1d"), 4s));
    EXPECT_TRUE(reader.last(topic("archive", "MAC01_F(x)"), 4s));
    // The word "again" in the message shows that the publisher really reconnected, so the sheets
    // above cannot be explained by the first connection alone.
    EXPECT_NE(machine.publisher->errors().find("connected to " + broker.url() + " again"), std::string::npos)
        << machine.publisher->errors();
}

// Writes the same sheet three times in two halves with a pause between them, and accepts only
// complete versions on the topic.
TEST(SheetPublish, SendsAFileBeingWrittenOnlyWhole) {
    Broker broker;
    Machine machine;
    machine.start(broker);
    Reader reader(broker, kPrefix + "/#");
    ASSERT_TRUE(reader.last(kState, online)) << machine.publisher->errors();

    // Collects each complete content written so far, since the final loop looks at the messages of
    // all three rounds together.
    std::set<std::string> whole;
    for (int round = 0; round < 3; ++round) {
        const std::string head = "round," + std::to_string(round) + "\n", tail = std::string(4000, 'x') + "\n";
        whole.insert(head + tail);
        // Truncating empties the file first, so the publisher could also meet it with no bytes. An
        // empty payload is not in the set of whole contents and would fail the test as well.
        std::ofstream out(machine.sheets / "MAC01_1d.csv", std::ios::binary | std::ios::trunc);
        // The flush makes the head visible to other processes. In round 0 the file then holds the
        // 8 bytes of "round,0" and its line end, while the whole content is 4009 bytes.
        out << head << std::flush;
        std::this_thread::sleep_for(50ms);  // well within the publisher's settle time
        out << tail << std::flush;
        out.close();
        // Waits for this round's content before the next round truncates the file; otherwise a
        // version could be overwritten before it was ever sent.
        ASSERT_TRUE(
            reader.last(topic("sheets", "MAC01_1d"), [&](const MqttMessage& m) { return m.payload == head + tail; }));
    }
    for (const auto& m : reader.all())
        if (m.topic == topic("sheets", "MAC01_1d")) {
            EXPECT_TRUE(whole.contains(m.payload)) << "half a file: " << m.payload;
        }
}

// With --expiry 1 the live sheet has to vanish from the broker, while the archived sheet and the
// state remain.
TEST(SheetPublish, LetsOnlyLiveSheetsExpireWhenAsked) {
    Broker broker;
    Machine machine;
    write_file(machine.sheets / "MAC01_1d.csv", "live\n");
    write_file(machine.archive / "MAC01_F(x).csv", "archived\n");
    machine.start(broker, {"--expiry", "1"});
    {
        // The sheet must have been on the broker once, or its absence later would prove nothing
        // about expiry.
        Reader reader(broker, kPrefix + "/#");
        ASSERT_TRUE(reader.last(topic("sheets", "MAC01_1d"))) << machine.publisher->errors();
    }
    std::this_thread::sleep_for(2500ms);  // the broker counts whole seconds
    Reader later(broker, kPrefix + "/#");
    ASSERT_TRUE(later.last(topic("archive", "MAC01_F(x)")));
    ASSERT_TRUE(later.last(kState));
    // Checked only after the archive and the state have arrived, so the reader is known to be
    // receiving retained messages.
    for (const auto& m : later.all()) EXPECT_NE(m.topic, topic("sheets", "MAC01_1d"));
}

// Each refused file has to be named on standard error with its reason, and a good sheet beside
// them must still get through.
TEST(SheetPublish, RefusesWhatThePlantLinkCannotCarry) {
    struct Row {
        const char* file;
        std::string bytes;
        const char* said;  // on standard error
    };
    // The first file is a single byte over the limit. The other two names hold "+" and "#", which
    // MQTT forbids in the topic of a publication.
    const Row rows[] = {
        {"MAC01_big.csv", std::string(kMaxSheetPayloadBytes + 1, 'x'), "more than the limit"},  // a reader's limit
        {"MAC01_a+b.csv", "1\n", "cannot travel over MQTT"},  // a wildcard of a subscription
        {"MAC01_a#b.csv", "1\n", "cannot travel over MQTT"},
    };
    Broker broker;
    Machine machine;
    for (const auto& row : rows) write_file(machine.sheets / row.file, row.bytes);
    write_file(machine.sheets / "MAC01_1d.csv", "sound\n");
    // A link out of the folder is no sheet of it, as for the panel's folder.
    write_file(machine.dir.path() / "elsewhere.csv", "not the machine's\n");
    // The link's own name would pass as a sheet of MAC01, so only its target outside the folder
    // can keep it from being published.
    fs::create_symlink(machine.dir.path() / "elsewhere.csv", machine.sheets / "MAC01_out.csv");
    machine.start(broker);
    Reader reader(broker, kPrefix + "/#");
    ASSERT_TRUE(reader.last(topic("sheets", "MAC01_1d"))) << machine.publisher->errors();
    // The good sheet may reach the reader before the complaint about the big file is written, so
    // the errors are polled before they are copied and searched.
    ASSERT_TRUE(eventually([&] { return machine.publisher->errors().find("MAC01_big") != std::string::npos; }));
    const std::string errors = machine.publisher->errors();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The reason is searched for from the file's name onwards, so the name has to come first
        // in the message.
        const auto line_at = errors.find(row.file);
        ASSERT_NE(line_at, std::string::npos) << errors;
        EXPECT_NE(errors.find(row.said, line_at), std::string::npos) << errors;
    }
    for (const auto& m : reader.all())
        EXPECT_TRUE(m.topic == kState || m.topic == topic("sheets", "MAC01_1d")) << m.topic;
}

// Whether it ends in an orderly way or is killed, live readers and the broker's retained state
// must both say "offline".
TEST(SheetPublish, LeavesOfflineBehindHoweverItEnds) {
    struct Row {
        const char* name;
        int signal;
        int exit_code;
    };
    // Both signals that can be handled end in exit code 0. SIGKILL cannot be caught, and wait()
    // reports it the way a shell does: 128 + 9 = 137.
    const Row rows[] = {
        {"stopped", SIGTERM, 0},
        {"interrupted", SIGINT, 0},
        {"killed", SIGKILL, 128 + SIGKILL},  // the broker sends its will
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new broker for each row, so that an "offline" retained from the row before cannot
        // satisfy this one.
        Broker broker;
        Machine machine;
        write_file(machine.sheets / "MAC01_1d.csv", "1\n");
        machine.start(broker);
        Reader reader(broker, kPrefix + "/#");
        ASSERT_TRUE(reader.last(topic("sheets", "MAC01_1d"))) << machine.publisher->errors();
        machine.publisher->signal(row.signal);
        EXPECT_EQ(machine.publisher->wait(), row.exit_code) << machine.publisher->errors();
        EXPECT_TRUE(reader.last(kState, [](const MqttMessage& m) { return m.payload == "offline"; }));
        Reader later(broker, kPrefix + "/#");  // what the broker keeps
        const auto state = later.last(kState);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->payload, "offline");
        EXPECT_TRUE(later.last(topic("sheets", "MAC01_1d")));  // the sheets stay
    }
}

// Every unusable setup must end with exit code 2 and a message that names the cause, without
// giving away the password.
TEST(SheetPublish, StartsOnlyWithAUsableSetupAndSaysWhyNot) {
    const std::string secret = "s3cret-never-shown";
    TempDir dir;
    const fs::path open_credentials = dir.path() / "open.txt";
    write_file(open_credentials, "user=mac01\npassword=" + secret + "\n");
    ::chmod(open_credentials.c_str(), 0644);
    const fs::path sheets = dir.path() / "Sheets";
    fs::create_directories(sheets);
    // A port nobody listens on. It also serves the rows that should fail before any connection is
    // tried.
    const std::string nobody = "mqtt://127.0.0.1:" + std::to_string(free_port());
    // Option and value alternate here, and the loop below steps through them two at a time.
    const std::vector<std::string> needed = {"--prefix", kPrefix, "--machine", "MAC01", "--sheets", sheets.string()};

    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* said;
    };
    const std::vector<Row> rows = {
        {"no scheme", {"--broker", "127.0.0.1:1883"}, "expected mqtt://host[:port]"},
        {"another scheme", {"--broker", "http://127.0.0.1"}, "expected mqtt://host[:port]"},
        {"a port out of range", {"--broker", "mqtt://127.0.0.1:70000"}, "expected mqtt://host[:port]"},
        {"TLS without a CA", {"--broker", "mqtts://127.0.0.1"}, "needs --ca"},
        {"no broker", {}, "--broker is missing"},
        {"a wildcard machine", {"--broker", nobody, "--machine", "MAC+"}, "machine 'MAC+'"},
        {"an unknown option", {"--broker", nobody, "--verbose"}, "unknown argument '--verbose'"},
        {"credentials others may read",
         {"--broker", nobody, "--credentials", open_credentials.string()},
         "others than its owner"},
        {"nobody listening", {"--broker", nobody}, "cannot connect to the broker"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's own arguments come first, then each needed pair whose option is not there yet.
        // For "a wildcard machine" MAC+ stays and MAC01 is not added, while --prefix and --sheets
        // are.
        std::vector<std::string> argv = {publisher_program()};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        // A machine given twice would be a usage error of its own.
        for (size_t i = 0; i < needed.size(); i += 2)
            if (std::find(argv.begin(), argv.end(), needed[i]) == argv.end())
                argv.insert(argv.end(), {needed[i], needed[i + 1]});
        Process publisher(argv, dir.path());
        EXPECT_EQ(publisher.wait(6s), 2);
        EXPECT_NE(publisher.errors().find(row.said), std::string::npos) << publisher.errors();
        // Both output streams are searched. The row with the open credentials file is the one in
        // which the publisher is pointed at the secret.
        EXPECT_EQ((publisher.errors() + publisher.output()).find(secret), std::string::npos);
    }
    // Help works without any of the needed options, exits with 0 and writes to standard output.
    Process help({publisher_program(), "--help"}, dir.path());
    EXPECT_EQ(help.wait(), 0);
    EXPECT_NE(help.output().find("Exit status"), std::string::npos);
}

TEST(SheetPublish, SignsInWithItsCredentials) {
    const std::string secret = "s3cret-never-shown";
    TempDir dir;
    const fs::path passwords = password_file(dir.path(), "mac01", secret);
    Broker broker("allow_anonymous false\npassword_file " + passwords.string() + "\n");

    struct Row {
        const char* name;
        std::string password;
        // Also decides which branch runs below: with a value the publisher must exit with it,
        // without one it must come online and stop on SIGTERM.
        std::optional<int> exit_code;  // none: it runs
    };
    const Row rows[] = {
        {"the right password", secret, std::nullopt},
        {"a wrong password", secret + "x", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Machine machine;
        const fs::path credentials = machine.dir.path() / "credentials";
        write_file(credentials, "# the machine's account\nuser=mac01\npassword=" + row.password + "\n");
        ::chmod(credentials.c_str(), 0600);
        machine.start(broker, {"--credentials", credentials.string()});
        if (row.exit_code) {
            EXPECT_EQ(machine.publisher->wait(6s), row.exit_code);
            EXPECT_NE(machine.publisher->errors().find("cannot connect to the broker"), std::string::npos)
                << machine.publisher->errors();
        } else {
            Credentials account;
            account.user = "mac01";
            account.password = secret;
            // This broker turns anonymous clients away, so the reader has to sign in too. It uses
            // the right password directly, not the row's.
            Reader reader(broker, kPrefix + "/#", account);
            EXPECT_TRUE(reader.last(kState, online)) << machine.publisher->errors();
            machine.publisher->signal(SIGTERM);
            EXPECT_EQ(machine.publisher->wait(), 0);
        }
        // Looks for the password this row really used, so a wrong one must not be echoed in the
        // refusal either.
        EXPECT_EQ((machine.publisher->errors() + machine.publisher->output()).find(row.password), std::string::npos);
    }
}

// Runs through the certificate cases of TestCa: a sheet arrives where the case passes, and the
// publisher gives up with exit code 2 where it does not.
TEST(SheetPublish, ReachesATlsBrokerOnlyThroughItsCertificate) {
    TestCa tls;
    ASSERT_EQ(tls.made(), "");
    const fs::path& d = tls.dir.path();

    for (const auto& row : TestCa::kCases) {
        SCOPED_TRACE(row.name);
        const auto broker = tls.broker(row.certificate);
        Machine machine;
        write_file(machine.sheets / "MAC01_1d.csv", "over TLS\n");
        machine.start(broker->url(true), {"--ca", (d / row.ca).string()});
        if (row.passes) {
            // The reader uses ca.crt whatever the row gives the publisher, so the row's CA file
            // tests the publisher alone.
            MqttSettings settings = Reader::settings(*broker, std::nullopt);
            settings.broker.tls = true;
            settings.ca_file = d / "ca.crt";
            Reader reader(settings, kPrefix + "/#");
            const auto sheet = reader.last(topic("sheets", "MAC01_1d"));
            ASSERT_TRUE(sheet) << machine.publisher->errors();
            EXPECT_EQ(sheet->payload, "over TLS\n");
        } else {
            EXPECT_EQ(machine.publisher->wait(6s), 2);
            EXPECT_NE(machine.publisher->errors().find("TLS failed"), std::string::npos) << machine.publisher->errors();
        }
    }
}

// Runs the example's own configuration and password script, so a change to either that breaks the
// accounts' rights fails here.
TEST(SheetPublish, KeepsToTheExampleBrokersAccounts) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TempDir dir;
    // Works on a copy, because the script runs inside the folder and the source tree should not
    // change.
    fs::copy(fs::path(source) / "examples/plant", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(run({"/bin/bash", "make-passwords.sh"}, dir.path()), "");
    // The example's configuration, on a port of the test's own.
    std::string config;
    std::ifstream in(dir.path() / "mosquitto.conf");
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("listener ")) config += line + "\n";
    Broker broker(config, dir.path());
    // Differs from kPrefix, which is why the publisher's arguments are put together by hand below
    // and not by Machine::start.
    const auto prefix = std::string("acme/hamburg/hall2/line4");

    struct Row {
        const char* name;
        const char* account;
        const char* machine;
        bool published;
    };
    const Row rows[] = {
        {"a machine writes its own topics", "MAC01", "MAC01", true},
        {"but no other machine's", "MAC01", "MAC02", false},
        {"a panel writes nothing", "panel", "MAC03", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Machine machine;
        // The file carries the row's machine name, so the publisher takes it as its own sheet and
        // only the broker's access rules decide whether it arrives.
        write_file(machine.sheets / (std::string(row.machine) + "_1d.csv"), "1\n");
        std::vector<std::string> argv = {publisher_program(),
                                         "--broker",
                                         broker.url(),
                                         "--prefix",
                                         prefix,
                                         "--machine",
                                         row.machine,
                                         "--sheets",
                                         machine.sheets.string(),
                                         "--credentials",
                                         (dir.path() / "credentials" / row.account).string()};
        Process publisher(argv, machine.dir.path());
        const Credentials panel = read_credentials(dir.path() / "credentials/panel");
        Reader reader(broker, prefix + "/#", panel);
        const std::string sheet = prefix + "/" + row.machine + "/sheets/" + row.machine + "_1d";
        if (row.published) {
            EXPECT_TRUE(reader.last(sheet)) << publisher.errors();
        } else {
            // Waits for the refusal first. After that a short look is enough to show that the
            // sheet did not reach the reader.
            EXPECT_TRUE(eventually([&] {
                return publisher.errors().find("the broker refused a publication: Not authorized") != std::string::npos;
            })) << publisher.errors();
            EXPECT_FALSE(reader.last(sheet, 300ms));
        }
    }
}

}  // namespace
}  // namespace qel
