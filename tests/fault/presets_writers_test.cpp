// Writers of one presets file that die in the middle or run at the same time: the file
// stays whole and no write that was reported done is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "services/host_files.h"
#include "services/host_paths.h"
#include "services/private_profile.h"
#include "support/lock_holder.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

constexpr int kKeys = 12;

// The writers' project folder; forked writers inherit it.
DriveMap drives;

std::string key_name(int k) { return "Key" + std::to_string(k); }

std::string read_key(const std::string& file, const std::string& section, const std::string& key) {
    char buffer[256];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", buffer, sizeof buffer, file.c_str(), drives);
    return buffer;
}

int temporary_files(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
}

class PresetsWriters : public ::testing::Test {
protected:
    void SetUp() override {
        drives.set_project(dir.path());
        std::string text = "; presets\r\n[Presets]\r\n";
        for (int k = 0; k < kKeys; ++k) text += key_name(k) + "=round-1\r\n";
        text += "[Other]\r\nKeep=me\r\n";
        write_file(dir.path() / file, text);
    }
    TempDir dir;
    std::string file = "Presets.ini";
};

TEST_F(PresetsWriters, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    auto write_all = [&](const std::string& value) {
        for (int k = 0; k < kKeys; ++k)
            WritePrivateProfileStringA("Presets", key_name(k).c_str(), value.c_str(), file.c_str(), drives);
    };
    // The kills fall anywhere within the time a whole round of writes takes: the fastest
    // of a few rounds, as the first one (the file made, caches cold) can take far longer
    // than a writer's round, and kills after the writer's end prove nothing.
    auto round_time = std::chrono::microseconds::max();
    for (int warm = 0; warm < 4; ++warm) {
        const auto start = std::chrono::steady_clock::now();
        write_all("round-1");
        round_time =
            std::min(round_time,
                     std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }
    std::mt19937 random(12345);
    std::vector<std::string> last(kKeys, "round-1");
    int partial = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string value = "round" + std::to_string(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(1);
            write_all(value);
            _exit(0);
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);  // the child is about to write
        close(ready[0]);
        int status = 0;
        bool ended = false;
        if (round % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (round_time.count() + 1)));
        } else {
            // On a busy machine the sleeps alone may all miss the writes: these rounds kill
            // the writer as soon as its first key shows.
            while (!ended && read_key(file, "Presets", key_name(0)) != value)
                ended = waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Every key is either as before or as written, the keys after it not yet written.
        bool written = true;
        for (int k = 0; k < kKeys; ++k) {
            std::string now = read_key(file, "Presets", key_name(k));
            if (now == value && !written) ADD_FAILURE() << key_name(k) << " written after an unwritten key";
            if (now != value) {
                EXPECT_EQ(now, last[static_cast<size_t>(k)]) << key_name(k);
                written = false;
            }
            last[static_cast<size_t>(k)] = now;
        }
        if (read_key(file, "Presets", key_name(0)) == value && !written) ++partial;
        EXPECT_EQ(read_key(file, "Other", "Keep"), "me");
        EXPECT_LE(temporary_files(dir.path()), 1);  // at most the dead writer's own
    }
    EXPECT_GT(partial, 0) << "no kill came between two writes";
    // The next write clears what a dead writer left behind.
    write_file(dir.path() / "Presets.ini.tmp12345", "[Presets]\r\nKey0=half");
    ASSERT_EQ(WritePrivateProfileStringA("Presets", "After", "1", file.c_str(), drives), 1);
    EXPECT_EQ(temporary_files(dir.path()), 0);
    // A file name that only starts like a temporary file is no such file.
    write_file(dir.path() / "Presets.ini.tmpl", "x");
    ASSERT_EQ(WritePrivateProfileStringA("Presets", "After", "2", file.c_str(), drives), 1);
    EXPECT_TRUE(fs::exists(dir.path() / "Presets.ini.tmpl"));
}

TEST_F(PresetsWriters, TwoProcessesWritingOneFileLoseNothing) {
    constexpr int kEach = 150;
    std::vector<pid_t> writers;
    for (const char* who : {"A", "B"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                const std::string key = std::string(who) + std::to_string(i);
                // Both write into one section and each into a section of its own.
                if (!WritePrivateProfileStringA("Presets", key.c_str(), who, file.c_str(), drives)) ++failed;
                if (!WritePrivateProfileStringA(who, key.c_str(), key.c_str(), file.c_str(), drives)) ++failed;
            }
            _exit(failed == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was reported as failed";
    }
    int lost = 0;
    for (const char* who : {"A", "B"})
        for (int i = 0; i < kEach; ++i) {
            const std::string key = std::string(who) + std::to_string(i);
            if (read_key(file, "Presets", key) != who) ++lost;
            if (read_key(file, who, key) != key) ++lost;
        }
    EXPECT_EQ(lost, 0);
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(read_key(file, "Presets", key_name(k)), "round-1");
    EXPECT_EQ(temporary_files(dir.path()), 0);
}

TEST_F(PresetsWriters, ALockNeverReleasedFailsTheWriteInsteadOfWaiting) {
    const std::string before = testing::read_file(dir.path() / file);
    struct Case {
        const char* what;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"presets write",
         [&] { return WritePrivateProfileStringA("Presets", "Key0", "late", file.c_str(), drives) != 0; }},
        {"file replaced", [&] { return replace_file_atomically(dir.path() / file, "[Presets]\r\nKey0=late\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testing::FolderLockHolder> holder(std::in_place, dir.path());
        ASSERT_TRUE(holder->locked());
        auto written = std::async(std::launch::async, c.write);
        const bool returned = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        holder.reset();  // a write still waiting goes on now
        EXPECT_TRUE(returned) << "the write waited for the lock without a bound";
        EXPECT_FALSE(written.get()) << "reported done without the lock";
        EXPECT_EQ(testing::read_file(dir.path() / file), before);
    }
}

}  // namespace
}  // namespace qel
