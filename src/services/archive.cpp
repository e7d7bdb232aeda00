/*
 * Builds the shift selector's list from archived sheet file names. List takes names from the
 * optional name source first, then from the selector's folder and the project's folders, and
 * passes each to one parser that checks the name from its end. What the parser accepts is filtered
 * by age and by its result text, so a shift found in several places is listed once, and sorting
 * comes last. A folder that cannot be read adds nothing.
 */
#include "services/archive.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>
#include <unordered_set>

#include "base/text.h"
#include "services/host_paths.h"

namespace qel {

namespace {

// Both characters must lie inside s and be digits, so a sign or a space is refused; out is left
// alone on failure.
bool two_digits(std::string_view s, size_t at, int& out) {
    if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// February 29 depends on the year: 240229 passes because 2024 is a leap year, 230229 does not.
bool valid_day(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

}  // namespace

double local_today() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return serial_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {

// marker: "_F(d" + the machine name, made once for a whole folder.
bool parse_archived(std::string_view name, std::string_view marker, ArchivedShift& out) {
    // <Topic>_F(d<MachineName>_YYMMDD_SS).csv
    if (name.size() < 4 || !iequals(name.substr(name.size() - 4), ".csv")) return false;
    // "MAC01_F(dWrapper A_240613_02).csv" splits into the tail "_240613_02)" and the head
    // "MAC01_F(dWrapper A". The tail has a fixed length, so underscores within the machine name do
    // no harm.
    std::string_view stem = name.substr(0, name.size() - 4);
    constexpr size_t kTail = 11;  // "_YYMMDD_SS)"
    if (stem.size() <= kTail || stem.back() != ')') return false;
    std::string_view tail = stem.substr(stem.size() - kTail);
    int yy = 0, mm = 0, dd = 0, ss = 0;
    if (tail[0] != '_' || tail[7] != '_' || !two_digits(tail, 1, yy) || !two_digits(tail, 3, mm) ||
        !two_digits(tail, 5, dd) || !two_digits(tail, 8, ss))
        return false;
    std::string_view head = stem.substr(0, stem.size() - kTail);
    // The head must be longer than the marker: a name without a topic before "_F(d" is refused.
    if (head.size() <= marker.size() || !iequals(head.substr(head.size() - marker.size()), marker)) return false;
    int year = 2000 + yy;
    if (!valid_day(year, mm, dd) || ss < 1) return false;
    // out is written only once all checks have passed. The order turns to day, month, year, shift:
    // "_240613_02)" gives "13062402".
    out.result.clear();
    out.result.append(tail.substr(5, 2)).append(tail.substr(3, 2)).append(tail.substr(1, 2)).append(tail.substr(8, 2));
    out.date = serial_from_civil(year, mm, dd);
    out.shift = ss;
    return true;
}

}  // namespace

bool parse_archived_name(std::string_view name, std::string_view machine_name, ArchivedShift& out) {
    return parse_archived(name, "_F(d" + std::string(machine_name), out);
}

std::vector<ArchivedShift> ArchiveListing::List(const std::string& folder, const std::string& machine_name,
                                                const std::string&, int max_days) {
    std::vector<ArchivedShift> out;
    if (max_days <= 0 || machine_name.empty()) return out;
    std::vector<std::filesystem::path> folders;
    if (!folder.empty()) {
        try {
            folders.push_back(m_drives.to_host(folder));
        } catch (const RuntimeError&) {
            // a folder that leaves its root or an unmapped drive: only the project's folders
        }
    }
    folders.insert(folders.end(), m_folders.begin(), m_folders.end());
    // Whole days, limit included: with max_days 1, a sheet of yesterday still counts, whatever the
    // time now.
    const double oldest = std::floor(m_today()) - max_days;
    // The selector's folder is often the project's Archive folder under another name.
    std::unordered_set<std::string> scanned;
    // Keyed by day and shift without the topic, so the first name found for a shift wins.
    std::unordered_set<std::string> known;
    const std::string marker = "_F(d" + machine_name;
    auto take = [&](std::string_view name) {
        ArchivedShift shift;
        if (!parse_archived(name, marker, shift) || shift.date < oldest) return;
        if (known.insert(shift.result).second) out.push_back(std::move(shift));
    };
    if (m_names)
        for (const std::string& name : m_names()) take(name);
    std::error_code ec;
    for (const auto& dir : folders) {
        if (dir.empty()) continue;
        // Resolves links and dots so that two spellings of one folder compare equal; if that
        // fails, the path as given is the key.
        const std::filesystem::path same = std::filesystem::weakly_canonical(dir, ec);
        if (!scanned.insert((ec ? dir : same).string()).second) continue;
        ec.clear();
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string& path = it->path().native();
            // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is taken as
            // the name.
            take(std::string_view(path).substr(path.rfind('/') + 1));
        }
        ec.clear();
    }
    // The date serial is compared, not the result text, which starts with the day and would put 31
    // May after 1 June.
    std::sort(out.begin(), out.end(), [](const ArchivedShift& a, const ArchivedShift& b) {
        return a.date != b.date ? a.date > b.date : a.shift > b.shift;
    });
    return out;
}

}  // namespace qel
