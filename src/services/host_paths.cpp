#include "services/host_paths.h"

#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "base/value.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

bool is_drive_path(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The parts of a name between separators, without "." and empty parts; ".." above the
// start of the name fails.
std::vector<std::string> split_relative(std::string_view name) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = i;
        while (j < name.size() && !is_separator(name[j])) ++j;
        std::string_view part = name.substr(i, j - i);
        if (part == "..") {
            if (parts.empty()) raise(err::BadFileName);
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    return parts;
}

// The entry of dir spelled like part: the exact spelling first, else the first entry
// (in name order, so the choice does not depend on the directory's order) that
// matches without regard to case; part itself when there is none.
std::string match_entry(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    if (fs::exists(dir / part, ec)) return part;
    if (!fs::is_directory(dir, ec)) return part;
    std::string best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (iequals(name, part) && (best.empty() || name < best)) best = name;
    }
    return best.empty() ? part : best;
}

bool is_within(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty()) continue;  // a trailing separator of the root
        if (pi == p.end() || *pi != *ri) return false;
    }
    return true;
}

}  // namespace

void DriveMap::set_project(fs::path dir) { m_project = std::move(dir); }

void DriveMap::map_drive(char drive, fs::path folder) {
    m_drives[static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))] = std::move(folder);
}

fs::path DriveMap::resolve_in(const fs::path& root, std::string_view relative) {
    if (is_drive_path(relative) || (!relative.empty() && is_separator(relative.front()))) raise(err::BadFileName);
    if (relative.find('\0') != std::string_view::npos) raise(err::BadFileName);
    fs::path base = root.empty() ? fs::current_path() : root;
    fs::path path = base;
    for (const std::string& part : split_relative(relative)) path /= match_entry(path, part);
    // A link inside the root may point anywhere; what it reaches must stay inside.
    if (!is_within(path, base)) raise(err::BadFileName);
    return path;
}

bool DriveMap::holds(const fs::path& host) const {
    std::error_code ec;
    if (is_within(host, m_project.empty() ? fs::current_path(ec) : m_project)) return true;
    for (const auto& [letter, folder] : m_drives)
        if (is_within(host, folder)) return true;
    return false;
}

fs::path DriveMap::to_host(std::string_view name) const {
    if (is_drive_path(name)) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        auto it = m_drives.find(letter);
        if (it == m_drives.end()) raise(err::BadFileName);
        std::string_view rest = name.substr(2);
        while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
        return resolve_in(it->second, rest);
    }
    // A host path as it is, but with the system's separators (a folder + "\\file").
    if (!name.empty() && name.front() == '/') return fs::path(with_host_separators(name));
    return resolve_in(m_project, name);
}

}  // namespace qel
