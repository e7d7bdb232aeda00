// What the fuzz targets share: a scratch folder for the readers that take files, and
// cutting one input into the parts a call needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qel::fuzz {

// One folder per fuzzing process, made on first use and left for the system to clear;
// in memory where the system has a folder for it (a replace syncs to the disk).
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string templ = (base / "qel-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        return std::filesystem::path(templ);
    }();
    return dir;
}

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input as parts separated by NUL bytes; the last part takes the rest.
class Parts {
public:
    Parts(const uint8_t* data, size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}
    std::string next() {
        size_t end = m_rest.find('\0');
        std::string part(m_rest.substr(0, end));
        m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
        return part;
    }
    [[nodiscard]] std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// Stops the run with a message a crash report shows.
[[noreturn]] inline void fail(const std::string& why) {
    std::fprintf(stderr, "fuzz check failed: %s\n", why.c_str());
    std::abort();
}

}  // namespace qel::fuzz
