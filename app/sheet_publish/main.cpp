// qel-sheet-publish: puts one machine's sheet folders on the plant broker, whole files
// only, and keeps them there while it runs.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ending_signals.h"
#include "app/sheet_publish/sheet_scan.h"
#include "collection/folder_watch.h"
#include "collection/mqtt_client.h"
#include "collection/plant_link.h"

namespace {

using namespace qel;
using namespace std::chrono_literals;

constexpr auto kSettle = 200ms;     // a file unchanged this long is taken as written
constexpr auto kPoll = 5s;          // the slow look beside the folder watch
constexpr auto kFirstConnect = 5s;  // how long the start waits for the broker
constexpr auto kLastWords = 2s;     // for "offline" to be acknowledged at the end

constexpr const char* kUsage = R"(Usage: qel-sheet-publish --broker URL --prefix PREFIX --machine MACHINE --sheets DIR
                         [--archive DIR] [--credentials FILE] [--ca FILE] [--expiry SECONDS]

Publishes every sheet of DIR (and of the archive DIR) whose topic starts with MACHINE_ on
the broker, retained, as PREFIX/MACHINE/sheets/TOPIC (PREFIX/MACHINE/archive/TOPIC), once at
start and again whenever a file changed; only whole files are sent, a removed sheet as an
empty payload. PREFIX/MACHINE/state is "online" while it runs and "offline" after it (the
broker's will when it ends without saying so). SIGTERM or SIGINT: "offline", then exit 0.

  --broker URL          mqtt://host[:port] (1883) or mqtts://host[:port] (TLS, 8883)
  --prefix PREFIX       the plant's path of topics, e.g. acme/hamburg/hall2/line4
  --machine MACHINE     the machine's data topic, e.g. MAC01
  --sheets DIR          the folder of the live sheets (MACHINE_*.csv)
  --archive DIR         the folder of the archived sheets
  --credentials FILE    lines user=... and password=...; only its owner may read it
  --ca FILE             the CA certificates the broker's certificate is checked against
                        (required with mqtts://; the check cannot be turned off)
  --expiry SECONDS      live sheets expire on the broker after this long
  --help                this text

Exit status: 0 after SIGTERM or SIGINT, 2 for a usage error or when the broker cannot be
reached at start.
)";

struct Usage {
    std::string message;
};

// Empty archive, credentials and ca paths mean that the argument was not given; without an expiry,
// live sheets are published with no time limit.
struct Options {
    BrokerAddress broker;
    std::string prefix, machine;
    std::filesystem::path sheets, archive, credentials, ca;
    std::optional<uint32_t> expiry;
};

void say(const std::string& text) { std::cerr << "qel-sheet-publish: " << text << std::endl; }

Options parse(int argc, char** argv) {
    std::map<std::string, std::string> given;
    const std::vector<std::string> known = {"--broker",  "--prefix",      "--machine", "--sheets",
                                            "--archive", "--credentials", "--ca",      "--expiry"};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        // Cuts at the first '=' only, so --sheets=/data/a=b gives the value /data/a=b. An unknown
        // name is cut too, and is then refused below without its value.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (std::find(known.begin(), known.end(), arg) != known.end()) {
            if (++i == argc) throw Usage{arg + " needs a value"};
            value = argv[i];
        }
        if (std::find(known.begin(), known.end(), arg) == known.end()) throw Usage{"unknown argument '" + arg + "'"};
        if (!given.emplace(arg, value).second) throw Usage{arg + " given twice"};
    }
    for (const char* required : {"--broker", "--prefix", "--machine", "--sheets"})
        if (!given.contains(required)) throw Usage{std::string(required) + " is missing"};
    Options o;
    // The PlantTopics object is thrown away: it is built only so that a prefix or machine it
    // rejects is reported here as a usage error, before a connection is tried.
    try {
        o.broker = parse_broker(given["--broker"]);
        o.prefix = given["--prefix"];
        o.machine = given["--machine"];
        (void)PlantTopics(o.prefix, o.machine);
    } catch (const PlantLinkError& e) { throw Usage{e.what()}; }
    o.sheets = given["--sheets"];
    if (given.contains("--archive")) o.archive = given["--archive"];
    for (const auto& dir : {o.sheets, o.archive})
        if (!dir.empty() && !std::filesystem::is_directory(dir)) throw Usage{"no folder '" + dir.string() + "'"};
    if (given.contains("--credentials")) o.credentials = given["--credentials"];
    if (given.contains("--ca")) o.ca = given["--ca"];
    if (o.broker.tls && o.ca.empty()) throw Usage{"mqtts:// needs --ca FILE"};
    if (!o.broker.tls && !o.ca.empty()) throw Usage{"--ca is for mqtts:// brokers"};
    if (given.contains("--expiry")) {
        const std::string& text = given["--expiry"];
        uint32_t seconds = 0;
        // from_chars takes no sign or leading space for an unsigned number, and the comparison
        // with the end refuses trailing text: "60" passes, "60s" stops early, "-5" does not parse,
        // and 4294967296 overflows uint32_t.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (ec != std::errc() || end != text.data() + text.size() || seconds == 0)
            throw Usage{"--expiry '" + text + "': expected a number of seconds above 0"};
        o.expiry = seconds;
    }
    return o;
}

// Joins the folder scan to the broker client in one poll loop. first_connect() has to succeed
// before run() is called, and on_state() sets the members that first_connect() waits for. The
// Options are held by reference and therefore have to outlive the Publisher.
class Publisher {
public:
    Publisher(const Options& o, MqttSettings settings)
        : m_options(o),
          m_topics(o.prefix, o.machine),
          m_scan(folders(o), o.machine, kSettle),
          m_client(std::move(settings),
                   {nullptr, [this](bool up, const std::string& why) { on_state(up, why); },
                    [](const std::string& why) { say("the broker refused a publication: " + why); }}) {}

    // Waits for the first connection; the reason it failed otherwise.
    std::optional<std::string> first_connect() {
        const auto until = std::chrono::steady_clock::now() + kFirstConnect;
        while (!m_connected && !m_failure) {
            // The remaining time is worked out anew in each round, so wake-ups that bring no
            // result do not stretch the limit: after one at 1.2 s, 3800 ms are left.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left <= 0ms) return "no answer within " + std::to_string(kFirstConnect.count()) + " s";
            pollfd fd{m_client.descriptor(), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
            m_client.dispatch();
        }
        return m_failure;
    }

    // Runs until a signal of `signals` arrives.
    void run(int signals) {
        // The first scan already ran from on_state(), before these watches existed. A change in
        // between may raise no event, but the next pass through the loop scans the folders anyway,
        // about kPoll later at the latest.
        for (const auto& f : folders(m_options)) m_watch.watch(f.path);
        auto next_poll = std::chrono::steady_clock::now() + kPoll;
        while (true) {
            auto due = next_poll;
            // Only while connected: publish_changes() does not scan without a connection, so a
            // settling time that has passed would stay due and the loop would wake about every
            // millisecond.
            if (const auto settling = m_scan.settling_until(); settling && m_client.connected())
                due = std::min(due, *settling);
            // The cast drops the fraction of a millisecond, so the 1 added to the timeout makes
            // poll() end after the due time and not just before it: 199.7 ms becomes 199, then
            // 200. A due time already past is clamped to 0 and gives a wait of 1 ms.
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            pollfd fds[] = {
                {signals, POLLIN, 0}, {m_client.descriptor(), POLLIN, 0}, {m_watch.descriptor(), POLLIN, 0}};
            ::poll(fds, 3, static_cast<int>(std::clamp(wait, 0ms, std::chrono::milliseconds(kPoll)).count()) + 1);
            if (fds[0].revents & POLLIN) break;
            if (fds[1].revents & POLLIN) m_client.dispatch();
            const auto now = std::chrono::steady_clock::now();
            if (now >= next_poll) {
                for (const auto& f : folders(m_options)) m_watch.watch(f.path);
                // Counted from now and not from the last due time, so a long stall is followed by
                // one slow look, not by a burst of missed ones.
                next_poll = now + kPoll;
            }
            // The scan runs after every wake-up but the ending signal and compares the files
            // itself; watch events only shorten the wait.
            m_watch.quiet();
            publish_changes();
        }
        // A broker sends the will only when a connection ends without a normal disconnect, so an
        // orderly end has to publish "offline" itself.
        if (m_client.connected()) m_client.publish(m_topics.state(), kStateOffline);
        m_client.finish(kLastWords);
    }

private:
    static std::vector<SheetScan::Folder> folders(const Options& o) {
        std::vector<SheetScan::Folder> list{{o.sheets, SheetKind::live}};
        if (!o.archive.empty()) list.push_back({o.archive, SheetKind::archived});
        return list;
    }

    // A loss before the first connection ends first_connect() with its reason; a later one is only
    // reported, and the loop in run() goes on. m_connected is never set back to false, which is
    // what tells the two apart.
    void on_state(bool up, const std::string& why) {
        if (up) {
            m_connected = true;
            // Needed at each connect, not just the first, as the broker may have published the
            // will's "offline" on this topic in the meantime.
            m_client.publish(m_topics.state(), kStateOnline);
            m_scan.resend_all();  // the broker may have lost them
            if (m_said_lost) say("connected to " + broker_url(m_options.broker) + " again");
            m_said_lost = false;
            publish_changes();
        } else if (!m_connected) {
            m_failure = why;
        } else {
            say("broker " + broker_url(m_options.broker) + ": " + why + "; trying again");
            m_said_lost = true;
        }
    }

    void publish_changes() {
        if (!m_client.connected()) return;  // all is sent again after the next connect
        std::vector<std::string> refused;
        for (const auto& change : m_scan.scan(refused)) {
            MqttPublication how;
            how.sheet = true;
            // Archived sheets are published without a time limit, and a removal has no content
            // that could expire.
            if (change.kind == SheetKind::live && change.bytes) how.expiry_seconds = m_options.expiry;
            // Each change has three outcomes. Accepted: sent() records it. Refused while
            // connected: dropped() keeps it from being tried at every scan. Connection lost:
            // neither is called, so the change stays open in the scan and is offered again.
            if (m_client.publish(m_topics.sheet(change.kind, change.topic), change.bytes.value_or(""), how)) {
                m_scan.sent(change);
            } else if (m_client.connected()) {  // else all is sent again after the next connect
                say("sheet '" + change.topic + "' could not be published");
                m_scan.dropped(change);
            }
        }
        for (const auto& text : refused) say(text);
    }

    const Options& m_options;
    PlantTopics m_topics;
    SheetScan m_scan;
    FolderWatch m_watch;
    bool m_connected = false;  // connected once at least
    bool m_said_lost = false;
    std::optional<std::string> m_failure;
    MqttClient m_client;  // last: its callbacks use the members above
};

}  // namespace

int main(int argc, char** argv) {
    // Looked for before parsing, so --help works even beside missing or wrong arguments.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << kUsage;
            return 0;
        }
    Options options;
    MqttSettings settings;
    try {
        options = parse(argc, argv);
        settings.broker = options.broker;
        settings.ca_file = options.ca;
        if (!options.credentials.empty()) settings.credentials = read_credentials(options.credentials);
        // The will has the same topic and payload as the last message of run(), so a reader of the
        // state sees "offline" whether the program ends in order or breaks off.
        settings.will.emplace();
        settings.will->topic = PlantTopics(options.prefix, options.machine).state();
        settings.will->payload = kStateOffline;
    } catch (const Usage& e) {
        say(e.message);
        std::cerr << "Try 'qel-sheet-publish --help'." << std::endl;
        return 2;
    } catch (const PlantLinkError& e) {
        say(e.what());
        return 2;
    }

    // The signals that end it arrive on a descriptor; blocked before the client's thread starts,
    // so that thread never takes them.
    const sigset_t ending = block_ending_signals();
    // signalfd delivers only signals that are blocked, so the call above has to come first;
    // otherwise SIGTERM would end the process at once, before run() could publish "offline".
    const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
    ::signal(SIGPIPE, SIG_IGN);

    try {
        Publisher publisher(options, std::move(settings));
        if (const auto failure = publisher.first_connect()) {
            say("cannot connect to the broker at " + broker_url(options.broker) + ": " + *failure);
            return 2;
        }
        publisher.run(signals);
    } catch (const PlantLinkError& e) {
        say(e.what());
        return 2;
    }
    return 0;
}
