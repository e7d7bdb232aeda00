/*
 * Turns the panel's file names into host paths through the process's drive map, then reads, checks
 * or writes the files there. Text is read byte by byte and converted one line at a time; writing
 * converts the whole content and hands it to the atomic replacement, which itself works on host
 * paths and raw bytes. That helper reports failure as false, which WriteText turns into a numbered
 * error.
 */
#include "runtime/host_files.h"

#include <array>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "base/text.h"
#include "base/value.h"
#include "runtime/host_paths.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

class FileLineReader : public LineReader {
public:
    explicit FileLineReader(std::ifstream in) : m_in(std::move(in)) {}
    bool ReadLine(std::string& line) override {
        std::string bytes;
        int c = m_in.get();
        // Only an end before the first byte ends the reading: "a", CR, LF, "b" gives "a" and "b",
        // and a final line break adds no empty line.
        if (c == std::char_traits<char>::eof()) return false;
        while (c != std::char_traits<char>::eof() && c != '\r' && c != '\n') {
            bytes += static_cast<char>(c);
            c = m_in.get();
        }
        // Takes the LF of a CR LF pair too, or the next call would return an empty line for it.
        if (c == '\r' && m_in.peek() == '\n') m_in.get();
        line = cp1252_to_utf8(bytes);
        return true;
    }

private:
    std::ifstream m_in;
};

std::ifstream open_existing(const fs::path& path) {
    std::error_code ec;
    // A folder counts as not found here, since some platforms let a stream open one.
    if (!fs::is_regular_file(path, ec)) raise(err::FileNotFound);
    std::ifstream in(path, std::ios::binary);
    if (!in) raise(err::FileNotFound);
    return in;
}

bool starts_with(const std::string& data, std::string_view magic) {
    return data.size() >= magic.size() && std::memcmp(data.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

bool replace_file_atomically(const fs::path& target, std::string_view bytes) {
    std::error_code ec;
    std::random_device rd;
    fs::path temp = target;
    // Beside the target, so the rename stays on one file system; the random number keeps
    // concurrent writers apart.
    temp += ".tmp" + std::to_string(rd());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows before the rename.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool HostFileSystem::FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(process_drive_map().to_host(path), ec);
}

std::unique_ptr<LineReader> HostFileSystem::OpenText(const std::string& path) {
    return std::make_unique<FileLineReader>(open_existing(process_drive_map().to_host(path)));
}

void HostFileSystem::CheckPicture(const std::string& path) {
    std::ifstream in = open_existing(process_drive_map().to_host(path));
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file under eight bytes leaves a shorter head, which starts_with then refuses for longer
    // signatures.
    head.resize(static_cast<size_t>(in.gcount()));
    static constexpr std::array<std::string_view, 5> kMagic = {
        "BM", "GIF87a", "GIF89a", std::string_view("\x89PNG\r\n\x1a\n", 8), "\xFF\xD8\xFF"};
    for (std::string_view magic : kMagic)
        if (starts_with(head, magic)) return;
    raise(err::InvalidPicture);
}

void HostFileSystem::WriteText(const std::string& path, const std::string& content) {
    fs::path host = process_drive_map().to_host(path);
    std::error_code ec;
    fs::path folder = host.parent_path();
    // A bare file name has no parent folder to check.
    if (!folder.empty() && !fs::is_directory(folder, ec)) raise(err::PathNotFound);
    if (!replace_file_atomically(host, utf8_to_cp1252(content))) raise(err::PathFileAccess);
}

}  // namespace qel
