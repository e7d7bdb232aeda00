#include "services/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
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
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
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
