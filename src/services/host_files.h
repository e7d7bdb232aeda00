// The platform's files on the host: names through a drive map, single-byte
// (Windows-1252) text at the file, UTF-8 inside.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "services/host_paths.h"
#include "shared/ports.h"

namespace qel {

class HostFileSystem : public FileSystem {
public:
    explicit HostFileSystem(const DriveMap& drives) : m_drives(drives) {}
    // False for a missing folder; a name that leaves its root fails with 52.
    bool FolderExists(const std::string& path) override;
    // Lines end at CR, CR LF or LF; a missing or unreadable file fails with 53.
    std::unique_ptr<LineReader> OpenText(const std::string& path) override;
    // 53 for a missing file; 481 unless it starts as a BMP, GIF, PNG or JPEG file.
    void CheckPicture(const std::string& path) override;
    // Replaces the file atomically; 76 when its folder is missing, 75 when it cannot be written.
    void WriteText(const std::string& path, const std::string& content) override;
    // 76 when its folder is missing, 75 when it cannot be opened; each line is flushed as written.
    std::unique_ptr<LineWriter> OpenAppend(const std::string& path) override;

private:
    const DriveMap& m_drives;
};

// An advisory lock (flock) on a folder, held while a writer reads, changes and replaces
// a file in it, so that writers in other processes and threads wait for each other
// instead of losing each other's changes. Not locked when the folder cannot be opened.
// The wait is bounded: a lock that another process never releases must not freeze the
// panel, so after the bound the lock gives up and the write it guards must fail.
class FolderLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{2000};
    explicit FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = kDefaultWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    [[nodiscard]] bool locked() const { return m_fd >= 0; }
    // Another holder kept the lock for the whole wait.
    [[nodiscard]] bool timed_out() const { return m_timed_out; }
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_timed_out = false;
};

// The most the panel reads of a file it takes whole (a script, presets, settings): such
// files are small, and a larger one would only cost memory and start-up time.
inline constexpr size_t kMaxWholeFileBytes = size_t{8} << 20;

struct WholeFile {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable } status = Status::Missing;
    std::string bytes;
    [[nodiscard]] bool read() const { return status == Status::Read; }
    // Why it was not read, for a message: "" when it was, or when it is missing or unreadable.
    [[nodiscard]] std::string reason() const;
};

// The regular file at path, whole, when it holds at most max bytes. It is opened without
// blocking and checked on the open descriptor, so a FIFO or a device in its place is
// refused, never waited on, also when it is swapped in between a check and the open.
[[nodiscard]] WholeFile read_whole_file(const std::filesystem::path& path, size_t max = kMaxWholeFileBytes);

// The regular file at path opened to append to, created when missing, without blocking:
// a FIFO (which would wait for a reader), a device or a folder in its place is refused.
// -1 when it cannot be opened so; the caller closes what it got.
[[nodiscard]] int open_for_append(const std::filesystem::path& path);
// Appends bytes to the file at path as opened above; false when it failed.
[[nodiscard]] bool append_to_file(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes to a temporary file beside target and renames it over target, so
// target is either the old or the new file, never a part; file and folder are synced.
// Temporary files of target that a dead writer left are removed first. False when it
// failed (target then is unchanged), also when the folder's lock could not be had in
// time. The first form takes the folder's lock itself; the second runs under a lock
// the caller holds on target's folder.
[[nodiscard]] bool replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);
[[nodiscard]] bool replace_file_atomically(const FolderLock& held, const std::filesystem::path& target,
                                           std::string_view bytes);

// Writes a file the user asked for (a dump, a snapshot). A regular file, or none, at
// file is replaced atomically. A stream is written through: a FIFO (waiting about two
// seconds for a reader), a terminal, or a descriptor by name (/dev/stdout, /dev/stderr,
// /dev/fd/N). Anything else is refused and left as it is: a folder, another device, a
// socket, or a link leading outside the folders of drives. A link inside them is
// followed, and what it leads to is written as above. False when nothing was written,
// with the reason in *why when one is known (else "").
[[nodiscard]] bool write_requested_file(const std::filesystem::path& file, std::string_view bytes,
                                        const DriveMap& drives, std::string* why = nullptr);

}  // namespace qel
