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
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "base/text.h"
#include "base/value.h"
#include "services/host_paths.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

class FileLineReader : public LineReader {
public:
    explicit FileLineReader(std::ifstream in) : m_in(std::move(in)) {}
    bool ReadLine(std::string& line) override {
        std::string bytes;
        int c = m_in.get();
        if (c == std::char_traits<char>::eof()) return false;
        while (c != std::char_traits<char>::eof() && c != '\r' && c != '\n') {
            bytes += static_cast<char>(c);
            c = m_in.get();
        }
        if (c == '\r' && m_in.peek() == '\n') m_in.get();
        line = cp1252_to_utf8(bytes);
        return true;
    }

private:
    std::ifstream m_in;
};

class FileLineWriter : public LineWriter {
public:
    explicit FileLineWriter(std::ofstream out) : m_out(std::move(out)) {}
    void WriteLine(const std::string& line) override {
        if (!m_out.is_open()) raise(err::BadFileName);
        m_out << utf8_to_cp1252(line) << "\r\n";
        m_out.flush();
        if (!m_out) raise(err::PathFileAccess);
    }
    void Close() override {
        if (!m_out.is_open()) raise(err::BadFileName);
        m_out.close();
        if (!m_out) raise(err::PathFileAccess);
    }

private:
    std::ofstream m_out;
};

std::ifstream open_existing(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) raise(err::FileNotFound);
    std::ifstream in(path, std::ios::binary);
    if (!in) raise(err::FileNotFound);
    return in;
}

bool write_all(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names; -1
// for any other path.
int named_descriptor(const fs::path& file) {
    const std::string name = file.lexically_normal().string();
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder)) continue;
        int fd = -1;
        const char* digits = name.c_str() + folder.size();
        auto [end, ec] = std::from_chars(digits, name.c_str() + name.size(), fd);
        if (ec == std::errc() && end == name.c_str() + name.size()) return fd;
    }
    return -1;
}

void set(std::string* why, std::string text) {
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
    const auto deadline = std::chrono::steady_clock::now() + FolderLock::kDefaultWait;
    int fd = -1;
    while ((fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0) {
        if (errno == EINTR) continue;
        if (errno != ENXIO) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            set(why, "nothing reads the FIFO");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Swapped for something else since it was checked.
    if (ok && !S_ISFIFO(st.st_mode) && !(S_ISCHR(st.st_mode) && ::isatty(fd))) {
        set(why, "not a file or a stream");
        ok = false;
    }
    ok = ok && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && write_all(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool starts_with(const std::string& data, std::string_view magic) {
    return data.size() >= magic.size() && std::memcmp(data.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            // Writers hold the lock for a few milliseconds; a short pause keeps the
            // retries cheap without making a waiting writer slow.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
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
        default: return "";
    }
}

WholeFile read_whole_file(const fs::path& path, size_t max) {
    WholeFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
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
        size_t done = 0;
        file.status = WholeFile::Status::Read;
        while (true) {
            if (done == file.bytes.size()) {
                if (done > max) {
                    file.status = WholeFile::Status::TooLarge;
                    break;
                }
                file.bytes.resize(std::min(max + 1, done * 2));
            }
            const ssize_t n = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) file.status = WholeFile::Status::Unreadable;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        file.bytes.resize(file.read() ? done : 0);
    }
    ::close(fd);
    return file;
}

bool replace_file_atomically(const fs::path& target, std::string_view bytes) {
    FolderLock lock(target.parent_path());
    return replace_file_atomically(lock, target, bytes);
}

bool replace_file_atomically(const FolderLock& held, const fs::path& target, std::string_view bytes) {
    if (held.timed_out()) return false;
    std::error_code ec;
    const std::string prefix = target.filename().string() + ".tmp";
    if (held.locked()) {
        // No other writer runs now, so a temporary file of this target is one that a
        // writer that died left behind.
        for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() > prefix.size() && name.starts_with(prefix) &&
                name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
                std::error_code ignored;
                fs::remove(it->path(), ignored);
            }
        }
    }
    std::random_device rd;
    fs::path temp = target;
    temp += ".tmp" + std::to_string(rd());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes);
    // The content is on the disk before the name points to it, or a crash could leave
    // an empty file under the name.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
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
    set(why, "");
    if (const int fd = named_descriptor(file); fd >= 0) {
        if (::fcntl(fd, F_GETFD) < 0) {
            set(why, "no such descriptor");
            return false;
        }
        std::fflush(nullptr);  // what the program wrote before comes first
        return write_all(fd, bytes);
    }
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        target = fs::weakly_canonical(file, ec);
        if (ec || !drives.holds(target)) {
            set(why, "a link leading outside the project's folders");
            return false;
        }
    }
    const fs::file_status status = fs::status(target, ec);
    switch (status.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular: return replace_file_atomically(target, bytes);
        case fs::file_type::fifo: return write_through(target, bytes, why);
        case fs::file_type::character:
            if (is_terminal_device(target)) return write_through(target, bytes, why);
            [[fallthrough]];
        case fs::file_type::block: set(why, "a device that is not a terminal"); return false;
        case fs::file_type::directory: set(why, "a folder"); return false;
        default: set(why, "not a file or a stream"); return false;
    }
}

bool HostFileSystem::FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(m_drives.to_host(path), ec);
}

std::unique_ptr<LineReader> HostFileSystem::OpenText(const std::string& path) {
    return std::make_unique<FileLineReader>(open_existing(m_drives.to_host(path)));
}

void HostFileSystem::CheckPicture(const std::string& path) {
    std::ifstream in = open_existing(m_drives.to_host(path));
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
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
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(err::PathNotFound);
    if (!replace_file_atomically(host, utf8_to_cp1252(content))) raise(err::PathFileAccess);
}

std::unique_ptr<LineWriter> HostFileSystem::OpenAppend(const std::string& path) {
    fs::path host = m_drives.to_host(path);
    std::error_code ec;
    fs::path folder = host.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(err::PathNotFound);
    std::ofstream out(host, std::ios::binary | std::ios::app);
    if (!out) raise(err::PathFileAccess);
    return std::make_unique<FileLineWriter>(std::move(out));
}

}  // namespace qel
