// A FIFO where the panel reads or appends to a file of its own: nothing waits for the
// other end, every service refuses it as it refuses a file it cannot use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "services/event_log.h"
#include "services/host_files.h"
#include "services/host_paths.h"
#include "services/language.h"
#include "services/trace.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(OddFiles, AFifoInPlaceOfAFileIsRefusedWithoutWaiting) {
    TempDir dir;
    DriveMap drives;
    drives.set_project(dir.path());
    HostFileSystem files(drives);
    EventLog log;
    auto failure = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeError& e) { return e.number; }
        return 0;
    };
    struct Row {
        const char* name;
        const char* file;
        std::function<int()> use;  // the failure's number, 0 when it took the FIFO
        int refused;
    };
    const Row rows[] = {
        {"a text file", "table.ini", [&] { return failure([&] { (void)files.OpenText("table.ini"); }); },
         err::FileNotFound},
        {"a picture", "key.gif", [&] { return failure([&] { files.CheckPicture("key.gif"); }); }, err::FileNotFound},
        {"a file appended to", "keys.txt", [&] { return failure([&] { (void)files.OpenAppend("keys.txt"); }); },
         err::PathFileAccess},
        {"the trace file", "trace.log",
         [&] { return failure([&] { FileTraceLog(dir.path() / "trace.log", log).Write("line"); }); },
         err::PathNotFound},
        // A language without its texts shows the keys.
        {"a language's texts", "1.txt",
         [&] { return LanguageStore(dir.path(), 1).Text("@Title") == "Title" ? err::FileNotFound : 0; },
         err::FileNotFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path fifo = dir.path() / row.file;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        auto used = std::async(std::launch::async, row.use);
        const bool returned = used.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A use still waiting for the other end goes on once there is one.
        const int other_end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_TRUE(returned) << "waited for the FIFO's other end";
        EXPECT_EQ(used.get(), row.refused);
        ::close(other_end);
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

}  // namespace
}  // namespace qel
