#include "services/private_profile.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "services/host_files.h"
#include "services/host_paths.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// One line of an INI file as it stands on disk, and what it means.
struct Line {
    std::string bytes;  // Windows-1252, without the line end
    std::string end;    // "\r\n", "\n", "\r" or "" for a last line without one
    enum class Kind { Other, Header, Key } kind = Kind::Other;
    std::string name;   // section or key name, UTF-8, blanks dropped
    std::string value;  // key value, UTF-8, blanks dropped
};

void classify(Line& line) {
    std::string text = cp1252_to_utf8(line.bytes);
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Kind::Header;
            line.name = std::string(trim(t.substr(1, close - 1)));
            return;
        }
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return;
    line.kind = Line::Kind::Key;
    line.name = std::string(trim(t.substr(0, eq)));
    line.value = std::string(trim(t.substr(eq + 1)));
}

struct Profile {
    fs::path path;
    bool exists = false;
    bool unreadable = false;  // there, but cannot be read: must not be written over
    std::vector<Line> lines;

    // The first header of the section; npos when there is none. Blanks around a
    // requested name count as little as blanks around the names in the file.
    [[nodiscard]] size_t section(std::string_view name) const {
        name = trim(name);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Kind::Header && iequals(lines[i].name, name)) return i;
        return npos;
    }
    // One past the last line of the section whose header is at index header.
    [[nodiscard]] size_t section_end(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Kind::Header) ++i;
        return i;
    }
    [[nodiscard]] size_t key(size_t header, std::string_view name) const {
        name = trim(name);
        for (size_t i = header + 1, e = section_end(header); i < e; ++i)
            if (lines[i].kind == Line::Kind::Key && iequals(lines[i].name, name)) return i;
        return npos;
    }
    [[nodiscard]] std::string bytes() const {
        std::string out;
        for (const Line& l : lines) out += l.bytes + l.end;
        return out;
    }
    static constexpr size_t npos = static_cast<size_t>(-1);
};

std::optional<fs::path> host_path(const char* file, const DriveMap& drives) {
    if (!file || !*file) return std::nullopt;
    try {
        return drives.to_host(file);
    } catch (const std::exception&) {
        return std::nullopt;  // a name that leaves its root is no file
    }
}

Profile load(const fs::path& path) {
    Profile p;
    p.path = path;
    WholeFile file = read_whole_file(path);
    if (file.status == WholeFile::Status::Missing) return p;
    // A FIFO, a device, a folder or an oversized file in its place is not a profile
    // either, but one that a write must not replace.
    if (!file.read()) {
        p.unreadable = true;
        return p;
    }
    p.exists = true;
    const std::string& data = file.bytes;
    size_t i = 0;
    while (i < data.size()) {
        size_t j = data.find_first_of("\r\n", i);
        Line line;
        if (j == std::string::npos) {
            line.bytes = data.substr(i);
            i = data.size();
        } else {
            line.bytes = data.substr(i, j - i);
            size_t end_len = (data[j] == '\r' && j + 1 < data.size() && data[j + 1] == '\n') ? 2 : 1;
            line.end = data.substr(j, end_len);
            i = j + end_len;
        }
        classify(line);
        p.lines.push_back(std::move(line));
    }
    return p;
}

Line make_line(const std::string& utf8) {
    Line line;
    line.bytes = utf8_to_cp1252(utf8);
    line.end = "\r\n";
    classify(line);
    return line;
}

std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The value of section/key; nullopt when file, section or key is missing.
std::optional<std::string> lookup(const char* section, const char* key, const char* file, const DriveMap& drives) {
    auto path = host_path(file, drives);
    if (!path || !section || !key) return std::nullopt;
    Profile p = load(*path);
    size_t s = p.section(section);
    if (s == Profile::npos) return std::nullopt;
    size_t k = p.key(s, key);
    if (k == Profile::npos) return std::nullopt;
    return unquote(p.lines[k].value);
}

// Length of the longest prefix of s of at most max bytes that ends at a character boundary.
size_t utf8_prefix(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

unsigned long copy_list(const std::vector<std::string>& names, char* buffer, unsigned long size) {
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<unsigned long>(list.size());
    }
    // Too small: as much as fits, ended by two zeros; the count is size - 2.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

unsigned GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file,
                               const DriveMap& drives) {
    std::optional<std::string> value = lookup(section, key, file, drives);
    if (!value || value->empty()) return static_cast<unsigned>(def);
    const std::string& v = *value;
    size_t i = 0;
    bool negative = false;
    if (v[i] == '+' || v[i] == '-') negative = v[i++] == '-';
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(v[i] - '0');
    return negative ? 0u - n : n;
}

unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                       unsigned long size, const char* file, const DriveMap& drives) {
    if (!buffer || size == 0) return 0;
    if (!section || !key) {
        std::vector<std::string> names;
        if (auto path = host_path(file, drives)) {
            Profile p = load(*path);
            if (!section) {
                for (const Line& l : p.lines)
                    if (l.kind == Line::Kind::Header) names.push_back(l.name);
            } else if (size_t s = p.section(section); s != Profile::npos) {
                for (size_t i = s + 1, e = p.section_end(s); i < e; ++i)
                    if (p.lines[i].kind == Line::Kind::Key) names.push_back(p.lines[i].name);
            }
        }
        return copy_list(names, buffer, size);
    }
    std::string result;
    if (std::optional<std::string> value = lookup(section, key, file, drives)) {
        result = *value;
    } else if (def) {
        std::string_view d(def);
        while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
        result = std::string(d);
    }
    size_t n = utf8_prefix(result, size - 1);
    std::memcpy(buffer, result.data(), n);
    buffer[n] = '\0';
    return static_cast<unsigned long>(n);
}

int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file,
                               const DriveMap& drives) {
    auto path = host_path(file, drives);
    if (!path || !section) return 0;
    // A line end inside a name or value would write lines of its own; such a name
    // could not be read back either.
    auto breaks_line = [](const char* s, const char* also) { return s && std::strpbrk(s, also) != nullptr; };
    if (breaks_line(section, "\r\n]") || breaks_line(key, "\r\n=") || breaks_line(value, "\r\n")) return 0;
    const std::string section_name(trim(section));
    const std::string key_name = key ? std::string(trim(key)) : std::string();
    // A key line that starts with "[" would read back as a section header.
    if (key && !key_name.empty() && key_name.front() == '[') return 0;
    // Read, change and replace under the folder's lock, so a writer in another process
    // does not replace the file between our read and our write.
    FolderLock lock(path->parent_path());
    if (lock.timed_out()) return 0;
    Profile p = load(*path);
    if (p.unreadable) return 0;
    const std::string before = p.bytes();
    size_t s = p.section(section);
    if (!key) {
        if (s != Profile::npos)
            p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(s),
                          p.lines.begin() + static_cast<std::ptrdiff_t>(p.section_end(s)));
    } else if (!value) {
        if (s != Profile::npos)
            if (size_t k = p.key(s, key); k != Profile::npos)
                p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (s == Profile::npos) {
        if (!p.lines.empty() && p.lines.back().end.empty()) p.lines.back().end = "\r\n";
        p.lines.push_back(make_line("[" + section_name + "]"));
        p.lines.push_back(make_line(key_name + "=" + value));
    } else if (size_t k = p.key(s, key); k != Profile::npos) {
        Line line = make_line(p.lines[k].name + "=" + value);
        line.end = p.lines[k].end;
        p.lines[k] = std::move(line);
    } else {
        // After the section's last line that is not blank, so blank lines that part
        // it from the next section stay where they are.
        size_t at = s + 1;
        for (size_t i = s + 1, e = p.section_end(s); i < e; ++i)
            if (!trim(p.lines[i].bytes).empty()) at = i + 1;
        if (p.lines[at - 1].end.empty()) p.lines[at - 1].end = "\r\n";
        p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), make_line(key_name + "=" + value));
    }
    std::string after = p.bytes();
    if (p.exists && after == before) return 1;
    if (!p.exists && !key) return 1;  // nothing to delete
    if (!p.exists && !value) return 1;
    return replace_file_atomically(lock, *path, after) ? 1 : 0;
}

unsigned ProfileFunctions::GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
    return qel::GetPrivateProfileIntA(section, key, def, file, m_drives);
}

unsigned long ProfileFunctions::GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                                         char* buffer, unsigned long size, const char* file) {
    return qel::GetPrivateProfileStringA(section, key, def, buffer, size, file, m_drives);
}

int ProfileFunctions::WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                                 const char* file) {
    return qel::WritePrivateProfileStringA(section, key, value, file, m_drives);
}

}  // namespace qel
