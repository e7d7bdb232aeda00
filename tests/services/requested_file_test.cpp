// A file the user asked for (a dump, a snapshot): what stands at its name decides whether
// it is replaced, written through or refused, and nothing refused is changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "services/host_files.h"
#include "services/host_paths.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// What a reader of a pipe's other end received, all of it.
std::future<std::string> drain(int fd) {
    // The thread owns fd and closes it at the end. It has to run beside the writer, because a pipe
    // holds a limited amount and a writer would block once it is full.
    return std::async(std::launch::async, [fd] {
        std::string got;
        char buffer[4096];
        // read returns 0 once the last writing end is closed, so the result is complete only after
        // every writer has let go.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return got;
    });
}

TEST(RequestedFile, WhatStandsAtTheNameDecides) {
    const std::string bytes = "{\"controls\": []}\n";
    struct Row {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& outside)> make;
        bool written;
        const char* why;  // the reason given when refused
        // What must hold afterwards.
        std::function<void(const fs::path& file, const fs::path& outside)> check;
    };
    // A row expects either a write with an empty reason or a refusal with its exact reason. Its
    // check then looks at the entry itself as well as the content, so a link that was replaced by
    // a plain file would be noticed.
    const Row rows[] = {
        {"nothing", [](auto&, auto&) {}, true, "", [&](auto& file, auto&) { EXPECT_EQ(read_file(file), bytes); }},
        {"a regular file", [](auto& file, auto&) { write_file(file, "old"); }, true, "",
         [&](auto& file, auto&) { EXPECT_EQ(read_file(file), bytes); }},
        {"a link to a file in the project",
         [](auto& file, auto&) {
             // The link's target is relative and so resolves beside the link, inside the project.
             // The write must go to real.json and leave the link standing.
             write_file(file.parent_path() / "real.json", "old");
             fs::create_symlink("real.json", file);
         },
         true, "",
         [&](auto& file, auto&) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(read_file(file.parent_path() / "real.json"), bytes);
         }},
        {"a link leading outside",
         [](auto& file, auto& outside) {
             write_file(outside, "outside");
             fs::create_symlink(outside, file);
         },
         false, "a link leading outside the project's folders",
         [](auto& file, auto& outside) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(read_file(outside), "outside");
         }},
        {"a folder", [](auto& file, auto&) { fs::create_directory(file); }, false, "a folder",
         [](auto& file, auto&) { EXPECT_TRUE(fs::is_empty(file)); }},
        {"a FIFO that nobody reads", [](auto& file, auto&) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, false,
         "nothing reads the FIFO", [](auto& file, auto&) { EXPECT_TRUE(fs::is_fifo(file)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Two separate folders, new for each row. Only the first is made known to the drive map,
        // which is what puts kept.txt outside.
        TempDir project, elsewhere;
        DriveMap drives;
        drives.set_project(project.path());
        const fs::path file = project.path() / "dump.json", outside = elsewhere.path() / "kept.txt";
        row.make(file, outside);
        // A starting text that no row expects shows that the reason is set in each case, and
        // emptied on success.
        std::string why = "unset";
        EXPECT_EQ(write_requested_file(file, bytes, drives, &why), row.written);
        EXPECT_EQ(why, row.why);
        row.check(file, outside);
    }
}

TEST(RequestedFile, StreamsAreWrittenThrough) {
    TempDir project;
    DriveMap drives;
    drives.set_project(project.path());
    const std::string bytes(100000, 'x');  // more than a pipe holds at once

    const fs::path fifo = project.path() / "dump.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading waits until a writer opens it, so it cannot be done on the thread
    // that is about to write.
    auto reader = std::async(std::launch::async, [&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        return drain(fd).get();
    });
    EXPECT_TRUE(write_requested_file(fifo, bytes, drives));
    EXPECT_EQ(reader.get(), bytes);
    // Still a FIFO: the bytes went through it, and no regular file was put in its place.
    EXPECT_TRUE(fs::is_fifo(fifo));

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    auto got = drain(ends[0]);
    // The name stands for a descriptor that is already open. It lies outside the project folder
    // and is accepted all the same, unlike a link that leads outside.
    EXPECT_TRUE(write_requested_file("/dev/fd/" + std::to_string(ends[1]), bytes, drives));
    ::close(ends[1]);
    // The writing end had to be closed before this; with it open the reader would see no end of
    // input and get would wait forever.
    EXPECT_EQ(got.get(), bytes);
}

TEST(RequestedFile, ADeviceIsRefusedAndStays) {
    TempDir project;
    DriveMap drives;
    drives.set_project(project.path());
    const fs::path device = project.path() / "dump.json";
    // The device of /dev/full, where the system lets us make one.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node";
    std::string why;
    EXPECT_FALSE(write_requested_file(device, "{}", drives, &why));
    EXPECT_EQ(why, "a device that is not a terminal");
    // The node must still be there: a file moved over its name would also have left the bytes
    // somewhere, but not a device.
    EXPECT_TRUE(fs::is_character_file(device));
}

}  // namespace
}  // namespace qel
