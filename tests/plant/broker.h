// A real broker for the plant link's tests (and its benchmark): Debian's mosquitto on a free
// loopback port, started and stopped by the test; a program run beside it; a reader of what
// it holds.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "collection/mqtt_client.h"
#include "support/temp_project.h"

namespace qel::testing {

using namespace std::chrono_literals;

// Polls until the condition holds or the time is up; the condition's last answer.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A child process with its standard output and error in files; killed when it goes.
class Process {
public:
    // Runs argv[0] (a path) in `working_dir` (the test's own when empty).
    Process(const std::vector<std::string>& argv, const fs::path& output_dir, const fs::path& working_dir = {}) {
        m_out = output_dir / ("out-" + std::to_string(++s_count));
        m_err = output_dir / ("err-" + std::to_string(s_count));
        // Everything the child needs is made before the fork: it may only exec then.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!working_dir.empty() && ::chdir(working_dir.c_str()) != 0) ::_exit(127);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
    }
    ~Process() {
        if (!m_status) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void signal(int sig) const { ::kill(m_pid, sig); }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // The exit code once it ended within the limit (128 + n for signal n).
    std::optional<int> wait(std::chrono::milliseconds limit = 3s) {
        eventually(
            [&] {
                int status = 0;
                if (!m_status && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
                    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_status.has_value();
            },
            limit);
        return m_status;
    }
    [[nodiscard]] std::string output() const { return read_file(m_out); }
    [[nodiscard]] std::string errors() const { return read_file(m_err); }

private:
    static inline int s_count = 0;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    fs::path m_out, m_err;
};

// A loopback port nobody listens on now.
inline int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

inline bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

inline std::string program(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/"})
        if (fs::exists(std::string(dir) + name)) return dir + name;
    throw std::runtime_error(name + " is not installed (scripts/install-deps.sh installs it)");
}

// A broker's password file in dir with one account.
inline fs::path password_file(const fs::path& dir, const std::string& user, const std::string& password) {
    const fs::path file = dir / "passwords";
    Process made({program("mosquitto_passwd"), "-b", "-c", file.string(), user, password}, dir);
    if (made.wait() != 0) throw std::runtime_error("mosquitto_passwd failed: " + made.errors());
    return file;
}

// mosquitto listening on 127.0.0.1 only, with the lines of `config` (a listener's options
// apply to its own), started in `working_dir` (its temporary folder when empty). It keeps
// the test's user, so it reads the files the test wrote.
class Broker {
public:
    explicit Broker(const std::string& config = "allow_anonymous true\n", const fs::path& working_dir = {})
        : m_port(free_port()), m_working_dir(working_dir.empty() ? m_dir.path() : working_dir) {
        const passwd* user = ::getpwuid(::geteuid());
        write_file(m_dir.path() / "mosquitto.conf", "user " + std::string(user ? user->pw_name : "root") +
                                                        "\nlog_dest stderr\nlistener " + std::to_string(m_port) +
                                                        " 127.0.0.1\n" + config);
        start();
    }
    ~Broker() { stop(); }
    // Stops the broker, and with it all it held, and starts it afresh on the same port.
    void restart() {
        stop();
        start();
    }
    // Stops the broker (nothing when it is stopped already).
    void stop() {
        if (!m_process) return;
        m_process->signal(SIGTERM);
        m_process->wait(2s);
        m_process.reset();
    }
    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] pid_t pid() const { return m_process ? m_process->pid() : -1; }
    [[nodiscard]] std::string url(bool tls = false) const {
        return (tls ? "mqtts://127.0.0.1:" : "mqtt://127.0.0.1:") + std::to_string(m_port);
    }
    [[nodiscard]] const fs::path& dir() const { return m_dir.path(); }

private:
    void start() {
        m_process.emplace(
            std::vector<std::string>{program("mosquitto"), "-c", (m_dir.path() / "mosquitto.conf").string()},
            m_dir.path(), m_working_dir);
        if (!eventually([&] { return accepts(m_port); }))
            throw std::runtime_error("mosquitto did not start: " + m_process->errors());
    }

    TempDir m_dir;
    int m_port;
    fs::path m_working_dir;
    std::optional<Process> m_process;
};

// Runs a command of the test's own (openssl, a script) to its end; its errors when it failed.
inline std::string run(const std::vector<std::string>& argv, const fs::path& dir) {
    Process process(argv, dir, dir);
    const auto code = process.wait(20s);
    return code == 0 ? "" : argv[1] + " failed: " + process.errors();
}

// A test's own certificate authority in a folder: ca.crt (with ca.key) and another CA's
// other.crt; broker.crt for 127.0.0.1 and elsewhere.crt for another address, both signed by
// ca (each with its .key).
struct TestCa {
    // A broker's certificate against a client's CA file: only the first passes (no switch
    // lets another pass, and the host's name is checked too).
    struct Case {
        const char* name;
        const char* certificate;  // the broker's
        const char* ca;           // the client's
        bool passes;
    };
    static constexpr Case kCases[] = {
        {"the broker's CA", "broker", "ca.crt", true},
        {"another CA", "broker", "other.crt", false},
        {"another host's certificate", "elsewhere", "ca.crt", false},
    };

    TempDir dir;

    // "" once every file is made, else what failed.
    std::string made() {
        for (const std::string& failed : {authority("ca"), authority("other"), certificate("broker", "127.0.0.1"),
                                          certificate("elsewhere", "10.9.9.9")})
            if (!failed.empty()) return failed;
        return "";
    }
    // A broker that speaks TLS only, with the certificate of that name.
    [[nodiscard]] std::unique_ptr<Broker> broker(const std::string& name) const {
        const fs::path& d = dir.path();
        return std::make_unique<Broker>("allow_anonymous true\ncafile " + (d / "ca.crt").string() + "\ncertfile " +
                                        (d / (name + ".crt")).string() + "\nkeyfile " + (d / (name + ".key")).string() +
                                        "\n");
    }

private:
    std::vector<std::string> openssl(std::vector<std::string> args) const {
        args.insert(args.begin(), program("openssl"));
        return args;
    }
    std::vector<std::string> with_key(std::vector<std::string> args) const {
        for (const char* a : {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"}) args.push_back(a);
        return openssl(std::move(args));
    }
    std::string authority(const std::string& name) const {
        auto step = with_key(
            {"req", "-x509", "-keyout", name + ".key", "-out", name + ".crt", "-days", "2", "-subj", "/CN=" + name});
        return run(step, dir.path());
    }
    // A broker's certificate signed by ca, for the address it is reached at.
    std::string certificate(const std::string& name, const std::string& address) const {
        write_file(dir.path() / (name + ".ext"), "subjectAltName=IP:" + address + "\n");
        const std::string failed = run(
            with_key({"req", "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + address}), dir.path());
        return failed.empty()
                   ? run(openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                                  "-CAcreateserial", "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"}),
                         dir.path())
                   : failed;
    }
};

// Everything a subscription to `pattern` receives, retained messages first.
class Reader {
public:
    Reader(const Broker& broker, const std::string& pattern, std::optional<Credentials> credentials = std::nullopt)
        : Reader(settings(broker, std::move(credentials)), pattern) {}
    Reader(MqttSettings settings, const std::string& pattern)
        : m_client(std::move(settings), {[this](const MqttMessage& m) { keep(m); }, nullptr, nullptr}) {
        m_client.subscribe(pattern);
        m_pump = std::thread([this] { pump(); });
    }
    ~Reader() {
        m_done = true;
        m_pump.join();
    }
    // The last message of a topic, once one came within the limit that satisfies `wanted`.
    std::optional<MqttMessage> last(const std::string& topic, const std::function<bool(const MqttMessage&)>& wanted,
                                    std::chrono::milliseconds limit = 3s) {
        std::optional<MqttMessage> found;
        eventually(
            [&] {
                std::lock_guard lock(m_mutex);
                const auto it = m_last.find(topic);
                if (it != m_last.end() && wanted(it->second)) found = it->second;
                return found.has_value();
            },
            limit);
        return found;
    }
    std::optional<MqttMessage> last(const std::string& topic, std::chrono::milliseconds limit = 3s) {
        return last(
            topic, [](const MqttMessage&) { return true; }, limit);
    }
    [[nodiscard]] std::vector<MqttMessage> all() const {
        std::lock_guard lock(m_mutex);
        return m_all;
    }

    static MqttSettings settings(const Broker& broker, std::optional<Credentials> credentials) {
        MqttSettings s;
        s.broker = parse_broker(broker.url());
        s.credentials = std::move(credentials);
        return s;
    }

private:
    void keep(const MqttMessage& m) {
        std::lock_guard lock(m_mutex);
        m_all.push_back(m);
        m_last[m.topic] = m;
    }
    void pump() {
        while (!m_done) {
            std::this_thread::sleep_for(5ms);
            m_client.dispatch();
        }
    }

    mutable std::mutex m_mutex;
    std::vector<MqttMessage> m_all;
    std::map<std::string, MqttMessage> m_last;
    std::atomic<bool> m_done{false};
    MqttClient m_client;
    std::thread m_pump;
};

}  // namespace qel::testing
