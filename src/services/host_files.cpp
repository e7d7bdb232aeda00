/*
 * Reads, appends to and replaces host files for the library, and sends requested output to files,
 * FIFOs, terminals or open descriptors. HostFileSystem maps each path through the drive map,
 * converts text between CP1252 and UTF-8 where needed and raises runtime errors, while most of the
 * functions beneath it report by status or bool. Files are opened without blocking and their kind
 * is checked on the descriptor, so the object checked is the one used. Replacing goes through a
 * temporary file beside the target, with a lock on the folder to make writers take turns.
 */
#include "services/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/text.h"
#include "base/value.h"
#include "services/host_paths.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// A write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, or the loop might not end.
bool write_all(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

class TextLineReader : public LineReader {
public:
    explicit TextLineReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    // "\r\n", "\r" and "\n" each end one line: "A\r\n\r\nB" gives "A", "" and "B". A break at the
    // very end adds no empty line.
    bool ReadLine(std::string& line) override {
        if (m_at >= m_bytes.size()) return false;
        size_t end = m_bytes.find_first_of("\r\n", m_at);
        if (end == std::string::npos) end = m_bytes.size();
        line = cp1252_to_utf8(m_bytes.substr(m_at, end - m_at));
        m_at = end;
        if (m_at < m_bytes.size() && m_bytes[m_at] == '\r') ++m_at;
        if (m_at < m_bytes.size() && m_bytes[m_at] == '\n') ++m_at;
        return true;
    }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

class FileLineWriter : public LineWriter {
public:
    // Takes over the descriptor and closes it.
    explicit FileLineWriter(int fd) : m_fd(fd) {}
    // A failing close goes unnoticed here; call Close to learn of it.
    ~FileLineWriter() override {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileLineWriter(const FileLineWriter&) = delete;
    FileLineWriter& operator=(const FileLineWriter&) = delete;
    void WriteLine(const std::string& line) override {
        if (m_fd < 0) raise(err::BadFileName);
        // The line and its end are handed over in one buffer, not as two separate writes.
        if (!write_all(m_fd, utf8_to_cp1252(line) + "\r\n")) raise(err::PathFileAccess);
    }
    void Close() override {
        if (m_fd < 0) raise(err::BadFileName);
        // The descriptor is forgotten even when closing fails, so the destructor cannot close a
        // number that has since been given to another file.
        if (::close(std::exchange(m_fd, -1)) != 0) raise(err::PathFileAccess);
    }

private:
    int m_fd;
};

// The regular file at path, opened without blocking: a FIFO in its place does not wait
// for a writer. 53 for a missing file and for anything but a regular file.
int open_regular(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) raise(err::FileNotFound);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        raise(err::FileNotFound);
    }
    return fd;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names; -1
// for any other path.
int named_descriptor(const fs::path& file) {
    // Only the text is normalized, no link is followed: "/dev/./fd/3" becomes "/dev/fd/3".
    const std::string name = file.lexically_normal().string();
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder)) continue;
        int fd = -1;
        const char* digits = name.c_str() + folder.size();
        auto [end, ec] = std::from_chars(digits, name.c_str() + name.size(), fd);
        // The number must fill the rest of the name: "/dev/fd/3" gives 3, while "/dev/fd/3x" and
        // "/dev/fd/" do not match.
        if (ec == std::errc() && end == name.c_str() + name.size()) return fd;
    }
    return -1;
}

void give_reason(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// A terminal by its device number (ttys, the console, pseudo-terminals): opening a
// device only to ask would already act on some (a watchdog starts, a tape rewinds).
bool is_terminal_device(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned kind = major(st.st_rdev);
    return kind == 4 || kind == 5 || (kind >= 136 && kind <= 143);
}

// Writes through a FIFO or a terminal, already checked to be one. A FIFO without a
// reader would block the open: it is retried without blocking for a bounded time.
bool write_through(const fs::path& file, std::string_view bytes, std::string* why) {
    // A steady clock, so setting the system time neither shortens nor lengthens the wait.
    const auto deadline = std::chrono::steady_clock::now() + FolderLock::kDefaultWait;
    int fd = -1;
    while ((fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0) {
        if (errno == EINTR) continue;
        // ENXIO is the answer for a FIFO that has no reader yet, the one case worth waiting for.
        if (errno != ENXIO) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            give_reason(why, "nothing reads the FIFO");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Swapped for something else since it was checked.
    if (ok && !S_ISFIFO(st.st_mode) && !(S_ISCHR(st.st_mode) && ::isatty(fd))) {
        give_reason(why, "not a file or a stream");
        ok = false;
    }
    // Blocking is switched back on before writing; otherwise a full pipe would make write_all fail
    // halfway.
    ok = ok && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && write_all(fd, bytes);
    // close stands first so that it runs even after a failure.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool starts_with(const std::string& data, std::string_view magic) {
    return data.size() >= magic.size() && std::memcmp(data.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

// Locks the folder itself, so no lock file is left behind. There are three outcomes: locked, timed
// out, or neither when the folder cannot be opened or locked; replace_file_atomically still writes
// in the last case.
FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as the calls that follow may change errno.
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            // Writers hold the lock for a few milliseconds; a short pause keeps the
            // retries cheap without making a waiting writer slow.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // Set only when another holder kept the lock to the end of the wait, not for other
        // failures.
        m_timed_out = error == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);  // releases the lock
}

std::string WholeFile::reason() const {
    switch (status) {
        case Status::NotRegular: return "not a regular file";
        case Status::TooLarge: return "larger than " + std::to_string(kMaxWholeFileBytes >> 20) + " MiB";
        // The remaining states, a missing file among them, have no text here.
        default: return "";
    }
}

WholeFile read_whole_file(const fs::path& path, size_t max) {
    WholeFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is no folder, so the file cannot exist either.
        file.status = errno == ENOENT || errno == ENOTDIR ? WholeFile::Status::Missing : WholeFile::Status::Unreadable;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.status = WholeFile::Status::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        file.status = WholeFile::Status::NotRegular;
    } else if (static_cast<std::uintmax_t>(st.st_size) > max) {
        file.status = WholeFile::Status::TooLarge;
    } else {
        // One byte more than allowed tells a file that grew since its size was taken.
        file.bytes.resize(static_cast<size_t>(st.st_size) + 1);
        // For a file of 100 bytes the buffer has 101: the first read can fill 100 and the next
        // returns 0, which ends the loop without growing the buffer.
        size_t done = 0;
        file.status = WholeFile::Status::Read;
        while (true) {
            if (done == file.bytes.size()) {
                // A full buffer is either past the limit or has to grow. With max 100, a file that
                // grew fills byte 101 and is too large.
                if (done > max) {
                    file.status = WholeFile::Status::TooLarge;
                    break;
                }
                // Doubles up to one byte past the limit. done is at least 1 here, so the buffer
                // does grow, even from a reported size of 0.
                file.bytes.resize(std::min(max + 1, done * 2));
            }
            const ssize_t n = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) file.status = WholeFile::Status::Unreadable;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Drops the unused end of the buffer, and the partial content after a failure.
        file.bytes.resize(file.read() ? done : 0);
    }
    ::close(fd);
    return file;
}

int open_for_append(const fs::path& path) {
    // O_APPEND puts each write at the current end, even when another process appends to the same
    // file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool append_to_file(const fs::path& path, std::string_view bytes) {
    const int fd = open_for_append(path);
    if (fd < 0) return false;
    const bool ok = write_all(fd, bytes);
    // Closed even when the write failed; a failing close also makes the result false.
    return ::close(fd) == 0 && ok;
}

bool replace_file_atomically(const fs::path& target, std::string_view bytes) {
    // Held until the return, so cleaning up, writing and renaming all happen under one lock.
    FolderLock lock(target.parent_path());
    return replace_file_atomically(lock, target, bytes);
}

bool replace_file_atomically(const FolderLock& held, const fs::path& target, std::string_view bytes) {
    // Another writer may still be at work, so nothing is touched, its temporary file included.
    if (held.timed_out()) return false;
    std::error_code ec;
    const std::string prefix = target.filename().string() + ".tmp";
    if (held.locked()) {
        // No other writer runs now, so a temporary file of this target is one that a
        // writer that died left behind.
        for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Only the name pattern made below is removed: for "a.csv", "a.csv.tmp12" goes while
            // "a.csv.tmp" and "a.csv.tmp1x" stay.
            if (name.size() > prefix.size() && name.starts_with(prefix) &&
                name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
                // A separate code, as a failed removal in ec would end the scan.
                std::error_code ignored;
                fs::remove(it->path(), ignored);
            }
        }
    }
    std::random_device rd;
    fs::path temp = target;
    // In the target's own folder, because a rename is atomic only within one file system.
    temp += ".tmp" + std::to_string(rd());
    // O_EXCL refuses a name that exists, a link included, so a clash of numbers fails instead of
    // overwriting.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes);
    // The content is on the disk before the name points to it, or a crash could leave
    // an empty file under the name.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        // Replaces an existing target in one step: a reader opens either the old content or the
        // new.
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        return false;
    }
    // And the rename itself.
    if (held.locked()) ::fsync(held.fd());
    return true;
}

bool write_requested_file(const fs::path& file, std::string_view bytes, const DriveMap& drives, std::string* why) {
    give_reason(why, "");
    // Tested before links are: /dev/stdout is itself a link on Linux and would otherwise be
    // handled as one.
    if (const int fd = named_descriptor(file); fd >= 0) {
        // Asks only whether the descriptor is open. It belongs to the program, so it is not closed
        // after writing.
        if (::fcntl(fd, F_GETFD) < 0) {
            give_reason(why, "no such descriptor");
            return false;
        }
        std::fflush(nullptr);  // what the program wrote before comes first
        return write_all(fd, bytes);
    }
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        // The link is resolved so that the file it leads to is replaced; a rename onto the link
        // would replace the link itself.
        target = fs::weakly_canonical(file, ec);
        if (ec || !drives.holds(target)) {
            give_reason(why, "a link leading outside the project's folders");
            return false;
        }
    }
    const fs::file_status status = fs::status(target, ec);
    switch (status.type()) {
        // A missing file is a normal case: replacing creates it.
        case fs::file_type::not_found:
        case fs::file_type::regular: return replace_file_atomically(target, bytes);
        case fs::file_type::fifo: return write_through(target, bytes, why);
        case fs::file_type::character:
            if (is_terminal_device(target)) return write_through(target, bytes, why);
            [[fallthrough]];
        case fs::file_type::block: give_reason(why, "a device that is not a terminal"); return false;
        case fs::file_type::directory: give_reason(why, "a folder"); return false;
        default: give_reason(why, "not a file or a stream"); return false;
    }
}

bool HostFileSystem::FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(m_drives.to_host(path), ec);
}

// The file is read whole before the first line is handed out, so later changes to it do not reach
// the reader. Any failure, too large a file included, is reported as file not found.
std::unique_ptr<LineReader> HostFileSystem::OpenText(const std::string& path) {
    WholeFile file = read_whole_file(m_drives.to_host(path));
    if (!file.read()) raise(err::FileNotFound);
    return std::make_unique<TextLineReader>(std::move(file.bytes));
}

// The first bytes decide, not the file's ending. Eight are enough for the longest signature, that
// of PNG.
void HostFileSystem::CheckPicture(const std::string& path) {
    const int fd = open_regular(m_drives.to_host(path));
    std::string head(8, '\0');
    ssize_t got;
    while ((got = ::read(fd, head.data(), head.size())) < 0 && errno == EINTR) {}
    ::close(fd);
    // A short or unreadable file leaves fewer bytes or none, matches no signature and ends as an
    // invalid picture.
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    static constexpr std::array<std::string_view, 5> kMagic = {
        "BM", "GIF87a", "GIF89a", std::string_view("\x89PNG\r\n\x1a\n", 8), "\xFF\xD8\xFF"};
    for (std::string_view magic : kMagic)
        if (starts_with(head, magic)) return;
    raise(err::InvalidPicture);
}

void HostFileSystem::WriteText(const std::string& path, const std::string& content) {
    fs::path host = m_drives.to_host(path);
    std::error_code ec;
    fs::path folder = host.parent_path();
    // Checked first so that a missing folder gets its own error instead of the general access
    // error below; a bare file name has no folder to check.
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(err::PathNotFound);
    if (!replace_file_atomically(host, utf8_to_cp1252(content))) raise(err::PathFileAccess);
}

std::unique_ptr<LineWriter> HostFileSystem::OpenAppend(const std::string& path) {
    fs::path host = m_drives.to_host(path);
    std::error_code ec;
    fs::path folder = host.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(err::PathNotFound);
    const int fd = open_for_append(host);
    if (fd < 0) raise(err::PathFileAccess);
    // From here on the writer owns the descriptor.
    return std::make_unique<FileLineWriter>(fd);
}

}  // namespace qel
