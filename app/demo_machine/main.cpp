// qel-demo-machine: one simulated machine of the plant demo. Plays machine N of a project
// (the demo's simulator, as qel-panel --simulate plays the current one) into a sheet folder
// of its own, once a second, until SIGTERM or SIGINT; its publisher puts the sheets on the
// broker.
//
//   qel-demo-machine --project DIR --machine N --sheets DIR [--archive DIR]
//
// Exit codes: 0 after SIGTERM or SIGINT; 2 a usage error or a machine the project cannot play.
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "app/ending_signals.h"
#include "demo/simulator.h"
#include "services/project.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: qel-demo-machine --project DIR --machine N --sheets DIR [--archive DIR]\n";

struct Usage {
    std::string reason;
};

std::map<std::string, std::string> parse(int argc, char** argv) {
    std::map<std::string, std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--project" && arg != "--machine" && arg != "--sheets" && arg != "--archive")
            throw Usage{"unknown argument " + arg};
        if (i + 1 == argc || !*argv[i + 1]) throw Usage{arg + " needs a value"};
        if (!given.emplace(arg, argv[++i]).second) throw Usage{arg + " given twice"};
    }
    for (const char* required : {"--project", "--machine", "--sheets"})
        if (!given.contains(required)) throw Usage{std::string(required) + " is missing"};
    return given;
}

int machine_number(const std::string& text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 9)
        throw Usage{"--machine takes a machine number 1 to 9, not " + text};
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> given;
    int machine = 0;
    try {
        given = parse(argc, argv);
        machine = machine_number(given["--machine"]);
    } catch (const Usage& e) {
        std::cerr << "qel-demo-machine: " << e.reason << '\n' << kUsage;
        return 2;
    }

    // The signals that end it are waited for between the seconds.
    const sigset_t ending = qel::block_ending_signals();

    try {
        qel::ProjectConfig config = qel::load_project(given["--project"]);
        config.sheets = fs::absolute(given["--sheets"]);
        config.archive = given.contains("--archive") ? fs::absolute(given["--archive"]) : fs::path();
        for (const fs::path& dir : {config.sheets, config.archive})
            if (!dir.empty()) fs::create_directories(dir);
        qel::Simulator simulator = qel::Simulator::started(config, qel::local_now_serial(), machine);
        std::cerr << "qel-demo-machine: machine " << machine << " (" << simulator.topic() << ", "
                  << simulator.machine_name() << ") writes " << config.sheets.string() << std::endl;
        while (true) {
            // On the next whole second of the clock, so that the sheets follow the panel's time.
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const long left = 1'000'000'000L - now.tv_nsec;
            const timespec wait{left / 1'000'000'000L, left % 1'000'000'000L};
            const int signal = sigtimedwait(&ending, nullptr, &wait);
            if (signal > 0) break;
            if (errno != EAGAIN && errno != EINTR) throw std::runtime_error("cannot wait for a signal");
            simulator.step((qel::local_now_serial() - simulator.now()) * 86400.0);
        }
    } catch (const std::exception& e) {
        std::cerr << "qel-demo-machine: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
