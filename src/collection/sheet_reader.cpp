/*
 * Finds the file behind each topic and keeps the cells last parsed from it, reading again only
 * when a look says the file may differ. The first read() of a check runs arrange(), which reuses
 * the last look's findings or locates every topic anew, and find_needs() then ties the topics to
 * readings keyed by file path. Topics hold raw pointers into m_parsed, so readings may be erased
 * only where those pointers are set again. data_version() and read_cells() report what is held
 * without touching a file, while sheet() and locate() search the folders at each call.
 */
#include "collection/sheet_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "services/host_paths.h"

namespace qel {

namespace {

// Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005 and stamps
// compare as plain integers.
FileStamp stamp_from(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.links = static_cast<unsigned long long>(st.st_nlink);
    stamp.modified_ns = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
    stamp.changed_ns = st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec;
    return stamp;
}

// A plain file of that very name, with its stamp: it cannot lead outside its folder (a
// topic holds no separator), so only other entries need resolving.
bool plain_file(const std::filesystem::path& file, FileStamp& stamp) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails this test and goes on to be resolved.
    // On false the stamp is left as it was.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = stamp_from(st);
    return true;
}

// Now on a clock, in nanoseconds since its epoch.
template <class Clock>
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr long long kSettledNs = 100'000'000;
constexpr long long kWatchTrustNs = 100'000'000;
constexpr long long kWatchRetryNs = 1'000'000'000;

// File times are wall-clock times, hence the system clock here and not the steady one. The later
// of the two times counts: a file changed 60 ms ago gives 60000000, which is not above 100000000,
// so it is unsettled. A time in the future gives a negative age and stays unsettled too.
bool settled(const FileStamp& stamp) {
    return now_ns<std::chrono::system_clock>() - std::max(stamp.modified_ns, stamp.changed_ns) > kSettledNs;
}

}  // namespace

std::filesystem::path sheet_entry(const std::filesystem::path& dir, const std::string& name) {
    if (dir.empty()) return {};
    FileStamp stamp;
    if (std::filesystem::path p = dir / name; plain_file(p, stamp)) return p;
    std::error_code ec;
    std::filesystem::path p = DriveMap().resolve_in(dir, name);
    return std::filesystem::is_regular_file(p, ec) ? p : std::filesystem::path();
}

// A path returned here need not exist, because the last fallback is not checked. find_topic()
// therefore stats the result, and set_cell() tests it with exists().
std::filesystem::path find_sheet(const std::filesystem::path& folder, const std::filesystem::path& archive,
                                 const std::string& topic) {
    if (!topic_allowed(topic)) raise(err::BadFileName);
    const std::string name = topic + ".csv";
    if (auto p = sheet_entry(folder, name); !p.empty()) return p;
    if (auto p = sheet_entry(archive, name); !p.empty()) return p;
    return folder / name;
}

SheetReader::SheetReader(std::filesystem::path folder, std::filesystem::path archive)
    : m_folder(std::move(folder)), m_archive(std::move(archive)) {}

// Only counts the change. The next arrange() sees that the two item versions differ and rebuilds
// the topics and needs.
void SheetReader::set_items(std::vector<ParsedItem> items) {
    m_items = std::move(items);
    ++m_items_version;
}

// Parses the whole file, not just the cells the links name, and leaves the kept readings alone. A
// refused topic still throws here, unlike in locate().
Sheet SheetReader::sheet(const std::string& topic) const {
    std::string text;
    bool cut = false;
    const std::filesystem::path file = find_sheet(m_folder, m_archive, topic);
    return !file.empty() && read_sheet_text(file, text, cut) ? parse_sheet(text) : Sheet{};
}

std::filesystem::path SheetReader::locate(const std::string& topic) const {
    try {
        return find_sheet(m_folder, m_archive, topic);
    } catch (const RuntimeError&) { return {}; }
}

bool SheetReader::find_topic(const std::string& name, Topic& topic) const {
    struct stat st {};
    // A regular file of the plain name is where the topic leads: nothing to resolve.
    if (::lstat(topic.plain.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        topic.direct = true;
        topic.stamp = stamp_from(st);
        // The stamp is already renewed at this point, so a change of content under the same path
        // reaches read() even though false is returned.
        if (topic.file.native() == topic.plain.native()) return false;
        topic.file = topic.plain;
        return true;
    }
    std::filesystem::path file = locate(name);
    // The entry itself first: a symbolic link is stamped by what it leads to.
    topic.direct = !file.empty() && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A direct entry reuses the lstat result; otherwise stat overwrites st with what the link
    // leads to. The unchecked fallback path of find_sheet() fails both and is cleared, which marks
    // the topic as having no sheet.
    if (!file.empty() && (topic.direct || ::stat(file.c_str(), &st) == 0)) topic.stamp = stamp_from(st);
    else file.clear();
    const bool moved = file.native() != topic.file.native();
    topic.file = std::move(file);
    return moved;
}

bool SheetReader::watched(const std::string& name, const Topic& topic) const {
    if (!m_watch.watching(m_folder)) return false;
    // A missing sheet may appear in either folder, so both must be watched before its absence can
    // be relied on.
    if (topic.file.empty()) return m_archive.empty() || m_watch.watching(m_archive);
    // One name, directly in a watched folder, not a symbolic link.
    if (!topic.direct || topic.stamp.links != 1) return false;
    if (topic.file.native() == topic.plain.native()) return true;
    return !m_archive.empty() && m_watch.watching(m_archive) &&
           topic.file.native() == (m_archive / (name + ".csv")).native();
}

void SheetReader::arrange() {
    m_arranged = m_check;
    // Emptied before any file is looked at, so that a change from now on shows next time.
    const bool quiet = m_watch.quiet();
    const long long now = now_ns<std::chrono::steady_clock>();
    const bool relinked = m_items_version != m_items_arranged;
    // The age is measured from the start of the last look, which quiet checks do not move, so a
    // run of them cannot stretch the bound: a check 60 ms after the look is quiet, one at exactly
    // 100 ms looks again.
    m_quiet = !relinked && quiet && m_all_watched && now - m_looked_ns < kWatchTrustNs;
    if (m_quiet) return;
    ++m_look;
    m_looked_ns = now;
    const bool unwatched = !m_watch.watching(m_folder) || (!m_archive.empty() && !m_watch.watching(m_archive));
    if (unwatched && now - m_tried_ns >= kWatchRetryNs) {
        m_tried_ns = now;
        m_watch.watch(m_folder);
        if (!m_archive.empty()) m_watch.watch(m_archive);
    }
    if (relinked) {
        // Only the topics the items name now.
        std::map<std::string, Topic> topics;
        for (const ParsedItem& item : m_items) {
            if (topics.count(item.topic)) continue;
            // A kept topic carries its old file along, so that find_topic() can tell whether it
            // moved.
            if (auto old = m_topics.find(item.topic); old != m_topics.end())
                topics.emplace(item.topic, std::move(old->second));
            else topics[item.topic].plain = m_folder / (item.topic + ".csv");
        }
        m_topics = std::move(topics);
    }
    bool moved = relinked;
    m_all_watched = true;
    for (auto& [name, topic] : m_topics) {
        // find_topic() stands on the left so that it runs for every topic; after the || it would
        // be skipped once one had moved, leaving later stamps stale.
        moved = find_topic(name, topic) || moved;
        m_all_watched = m_all_watched && watched(name, topic);
    }
    if (moved) find_needs();
}

void SheetReader::find_needs() {
    m_items_arranged = m_items_version;
    std::map<std::string, SheetNeeds> needs;
    for (const ParsedItem& item : m_items) {
        // at() cannot miss, as arrange() has made an entry for every item's topic before calling
        // this.
        const Topic& t = m_topics.at(item.topic);
        if (t.file.empty()) continue;
        SheetNeeds& n = needs[t.file.native()];
        for (const auto& range : item.ranges)
            n.add(range.first_column, range.first_row, range.last_column, range.last_row);
    }
    // From here until the last loop, topics may point to erased readings. Map nodes do not move on
    // insertion, so the pointers set at the end hold until the next call.
    std::erase_if(m_parsed, [&](const auto& entry) { return !needs.count(entry.first); });
    for (auto& [file, n] : needs) {
        Reading& r = m_parsed[file];
        if (r.needs == n) continue;
        r.needs = std::move(n);
        r.sheet.reset();  // read again for the new cells
        r.text.clear();
    }
    for (auto& [name, topic] : m_topics)
        topic.reading = topic.file.empty() ? nullptr : &m_parsed.at(topic.file.native());
}

const SheetReader::Reading* SheetReader::read(const std::string& name) {
    if (m_arranged != m_check) arrange();
    auto topic = m_topics.find(name);
    if (topic == m_topics.end() || !topic->second.reading) return nullptr;
    Reading& r = *topic->second.reading;
    // Later links of the same check get the same answer, including null after a failed read.
    if (r.check == m_check) return r.sheet ? &r : nullptr;
    r.check = m_check;
    if (m_quiet && r.look == m_look) return r.sheet ? &r : nullptr;
    r.look = m_look;
    const FileStamp& stamp = topic->second.stamp;
    if (r.sheet && r.settled && r.stamp == stamp) return &r;
    std::string text;
    bool cut = false;
    // A failed read drops the sheet, so the stamp shortcut above cannot apply and the next look
    // tries the file again.
    if (!read_sheet_text(topic->second.file, text, cut, r.needs.last_row())) {
        r.sheet.reset();
        r.text.clear();
        return nullptr;
    }
    r.stamp = stamp;
    r.settled = settled(stamp);
    // The same text keeps its version, which lets the store skip its links without comparing
    // cells.
    if (r.sheet && r.text == text) return &r;
    r.sheet = std::make_shared<const Sheet>(parse_sheet_cells(text, r.needs));
    r.text = std::move(text);
    // One counter serves all files, so a topic that moves to another file cannot meet a version it
    // has already seen.
    r.version = ++m_versions;
    return &r;
}

// Gives the reading a new version without reading the file; a file no connected link reads is
// ignored.
void SheetReader::written(const std::filesystem::path& file) {
    if (auto it = m_parsed.find(file.native()); it != m_parsed.end()) it->second.version = ++m_versions;
}

size_t SheetReader::kept_sheets() const {
    return static_cast<size_t>(std::count_if(m_parsed.begin(), m_parsed.end(),
                                             [](const auto& entry) { return entry.second.sheet != nullptr; }));
}

unsigned long SheetReader::data_version(const std::string& topic) const {
    auto it = m_topics.find(topic);
    return it == m_topics.end() || !it->second.reading ? 0 : it->second.reading->version;
}

std::shared_ptr<const Sheet> SheetReader::read_cells(const std::string& topic) const {
    auto it = m_topics.find(topic);
    return it == m_topics.end() || !it->second.reading ? nullptr : it->second.reading->sheet;
}

}  // namespace qel
