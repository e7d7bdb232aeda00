#include "collection/sheet_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/text.h"
#include "services/host_paths.h"

namespace qel {

struct SheetLinkState {
    SheetStore* store = nullptr;    // null once the store is gone
    ShiftDataLink* link = nullptr;  // null once the link is gone
    bool connected = false;
    unsigned long generation = 0;  // a posted event runs only for the subscription it was posted for
    std::string item;
    ParsedItem parsed;
    bool delivered = false;
    // Shared, as they change only with the sheet: a delivery of an unchanged sheet keeps them.
    std::shared_ptr<const std::vector<Variant>> parts;  // of the last delivery
    bool seen = false;                                  // the parts as last delivered or noticed
    std::shared_ptr<const std::vector<Variant>> seen_parts;
    unsigned long seen_version = 0;  // of the reading they were taken from
};

namespace {

[[noreturn]] void bad_item(const std::string& why) {
    throw RuntimeError(err::InvalidCall, std::string(error_description(err::InvalidCall)) + ": " + why,
                       "ShiftDataLink");
}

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
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = stamp_from(st);
    return true;
}

// The sheet file name in dir (matched as the drive map matches entries), empty when dir
// has none. An entry leading outside dir, such as a symbolic link, fails with 52.
std::filesystem::path find_entry(const std::filesystem::path& dir, const std::string& name) {
    if (dir.empty()) return {};
    FileStamp stamp;
    if (std::filesystem::path p = dir / name; plain_file(p, stamp)) return p;
    std::error_code ec;
    std::filesystem::path p = DriveMap().resolve_in(dir, name);
    return std::filesystem::is_regular_file(p, ec) ? p : std::filesystem::path();
}

bool read_text(const std::filesystem::path& file, std::string& text, int last_row = 0) {
    bool cut = false;
    return !file.empty() && read_sheet_text(file, text, cut, last_row);
}

// A write within the same tick of the file system's clock may leave size and times as
// they were; only a file last modified longer ago than that is trusted by its stamp.
constexpr long long kSettledNs = 100'000'000;

bool stamp_of(const std::filesystem::path& file, FileStamp& stamp) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    stamp = stamp_from(st);
    return true;
}

// Now on a clock, in nanoseconds since its epoch.
template <class Clock>
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// How long a quiet watch stands for a look at the files: a folder above the watched one
// renamed, or a file bind-mounted into it, leaves no note, and is seen after this.
constexpr long long kWatchTrustNs = 100'000'000;
constexpr long long kWatchRetryNs = 1'000'000'000;

bool settled(const FileStamp& stamp) {
    return now_ns<std::chrono::system_clock>() - std::max(stamp.modified_ns, stamp.changed_ns) > kSettledNs;
}

std::shared_ptr<const std::vector<Variant>> parts_of(const Sheet& sheet, const ParsedItem& item) {
    auto parts = std::make_shared<std::vector<Variant>>();
    parts->reserve(item.ranges.size());
    for (const auto& range : item.ranges) parts->emplace_back(sheet_part(sheet, range));
    return parts;
}

// Runs f on every connected link, in connect order.
template <class F>
void each_connected(const std::vector<std::weak_ptr<SheetLinkState>>& states, F&& f) {
    for (const auto& weak : states)
        if (auto s = weak.lock(); s && s->connected && s->link) f(s);
}

bool same_parts(const std::vector<Variant>& a, const std::vector<Variant>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto* x = std::get_if<Array2D>(&a[i]);
        const auto* y = std::get_if<Array2D>(&b[i]);
        if (!x || !y) {
            if (x || y || std::get<Value>(a[i]) != std::get<Value>(b[i])) return false;
            continue;
        }
        if (x->columns() != y->columns() || x->rows() != y->rows()) return false;
        for (int r = 0; r < x->rows(); ++r)
            for (int c = 0; c < x->columns(); ++c)
                if (x->at(c, r) != y->at(c, r)) return false;
    }
    return true;
}

}  // namespace

bool topic_allowed(std::string_view topic) {
    if (topic.empty() || topic.find("..") != std::string_view::npos) return false;
    for (char c : topic) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

ParsedItem parse_item(std::string_view item) {
    size_t bang = item.rfind('!');
    if (bang == std::string_view::npos) bad_item("no '!' in item '" + std::string(item) + "'");
    ParsedItem parsed;
    parsed.topic = std::string(item.substr(0, bang));
    if (!topic_allowed(parsed.topic))
        throw RuntimeError(err::BadFileName,
                           std::string(error_description(err::BadFileName)) + ": topic '" + parsed.topic + "'",
                           "ShiftDataLink");
    std::string_view list = item.substr(bang + 1);
    long cells = 0;
    while (true) {
        size_t comma = list.find(',');
        std::string_view text = trim(list.substr(0, comma));
        size_t dash = text.find('-');
        std::string_view first = trim(text.substr(0, dash));
        std::string_view last = dash == std::string_view::npos ? first : trim(text.substr(dash + 1));
        CellRange r;
        if (!parse_cell_ref(first, r.first_column, r.first_row) || !parse_cell_ref(last, r.last_column, r.last_row))
            bad_item("bad range '" + std::string(text) + "'");
        if (r.first_column > r.last_column) std::swap(r.first_column, r.last_column);
        if (r.first_row > r.last_row) std::swap(r.first_row, r.last_row);
        cells += static_cast<long>(r.columns()) * r.rows();
        if (cells > kMaxItemCells) bad_item("more than " + std::to_string(kMaxItemCells) + " cells");
        parsed.ranges.push_back(r);
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return parsed;
}

Array2D sheet_part(const Sheet& sheet, const CellRange& range) {
    Array2D part(range.columns(), range.rows());
    // Only the rows the sheet has hold anything; the rest stays Empty.
    int last_row = std::min(range.last_row, sheet.row_count());
    for (int r = range.first_row; r <= last_row; ++r)
        for (int c = range.first_column; c <= range.last_column; ++c)
            part.at(c - range.first_column, r - range.first_row) = sheet.cell(c, r);
    return part;
}

class SheetLink : public ShiftDataLink {
public:
    explicit SheetLink(SheetStore& store) : m_state(std::make_shared<SheetLinkState>()) {
        m_state->store = &store;
        m_state->link = this;
    }
    ~SheetLink() override {
        m_state->link = nullptr;
        m_state->connected = false;
        ++m_state->generation;
        if (m_state->store) m_state->store->links_changed();
    }
    SheetLink(const SheetLink&) = delete;
    SheetLink& operator=(const SheetLink&) = delete;

    void Connect(const std::string& item, int32_t, int32_t) override {
        if (!m_state->store) raise(err::ObjectNotSet);
        m_state->store->connect(m_state, item);
    }
    void Disconnect() override {
        if (m_state->store) m_state->store->disconnect(m_state);
    }
    Variant ReadPart(int32_t part, int32_t, int32_t, int32_t) override {
        if (!m_state->connected) return Value();
        if (part < 0 || part >= static_cast<int32_t>(m_state->parsed.ranges.size())) raise(err::Subscript);
        if (!m_state->delivered) return Value();
        return (*m_state->parts)[static_cast<size_t>(part)];
    }

    const std::shared_ptr<SheetLinkState>& state() const { return m_state; }

private:
    std::shared_ptr<SheetLinkState> m_state;
};

SheetStore::SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder, EventQueue& events,
                       EventLog& log)
    : m_folder(std::move(folder)), m_archive(std::move(archive_folder)), m_events(events), m_log(log) {}

SheetStore::~SheetStore() {
    for (auto& weak : m_states) {
        if (auto s = weak.lock()) {
            s->store = nullptr;
            s->connected = false;
            ++s->generation;
        }
    }
}

std::unique_ptr<ShiftDataLink> SheetStore::CreateLink() {
    auto link = std::make_unique<SheetLink>(*this);
    // Drop the records of links that are gone.
    std::erase_if(m_states, [](const std::weak_ptr<SheetLinkState>& w) { return w.expired(); });
    m_states.push_back(link->state());
    return link;
}

void SheetStore::connect(const std::shared_ptr<SheetLinkState>& state, const std::string& item) {
    ParsedItem parsed = parse_item(item);  // a failing item leaves the link as it was
    state->parsed = std::move(parsed);
    state->item = item;
    state->connected = true;
    ++state->generation;
    state->delivered = false;
    state->parts.reset();
    state->seen = false;
    state->seen_parts.reset();
    // Connect order: this link goes last.
    std::erase_if(m_states, [&](const std::weak_ptr<SheetLinkState>& w) { return w.expired() || w.lock() == state; });
    m_states.push_back(state);
    links_changed();
    m_log.add("connect", {{"link", Value::text(state->link ? state->link->Name : "")}, {"item", Value::text(item)}});
    next_check();
    if (const Reading* r = reading(*state)) {
        state->seen = true;
        state->seen_parts = parts_of(*r->sheet, state->parsed);
        state->seen_version = r->version;
        post_delivery(state);
    }
}

void SheetStore::disconnect(const std::shared_ptr<SheetLinkState>& state) {
    if (!state->connected) return;
    state->connected = false;
    ++state->generation;
    links_changed();
    m_log.add("disconnect",
              {{"link", Value::text(state->link ? state->link->Name : "")}, {"item", Value::text(state->item)}});
}

void SheetStore::post_delivery(const std::shared_ptr<SheetLinkState>& state) {
    std::weak_ptr<SheetLinkState> weak = state;
    unsigned long generation = state->generation;
    m_events.post([weak, generation] {
        auto s = weak.lock();
        if (!s || !s->connected || s->generation != generation || !s->store || !s->link) return;
        if (!s->store->take_delivery(*s)) return;
        // The handler may end and release the link; the copy and s keep what it runs on alive.
        auto handler = s->link->OnNewData;
        if (handler) handler();
    });
}

bool SheetStore::take_delivery(SheetLinkState& state) const {
    const Reading* r = reading(state);
    if (!r) return false;
    // Parts taken from this very reading already are the parts of it.
    if (!state.seen || state.seen_version != r->version) {
        state.seen_parts = parts_of(*r->sheet, state.parsed);
        state.seen_version = r->version;
    }
    state.seen = true;
    state.parts = state.seen_parts;
    state.delivered = true;
    return true;
}

bool SheetStore::find_topic(const std::string& name, Topic& topic) const {
    std::filesystem::path file;
    if (plain_file(topic.plain, topic.stamp)) {
        if (topic.file.native() == topic.plain.native()) return false;
        file = topic.plain;
    } else {
        file = locate(name);
        if (!file.empty() && !stamp_of(file, topic.stamp)) file.clear();
    }
    const bool moved = file.native() != topic.file.native();
    topic.file = std::move(file);
    return moved;
}

bool SheetStore::watched(const std::string& name, const Topic& topic) const {
    if (!m_watch.watching(m_folder)) return false;
    if (topic.file.empty()) return m_archive.empty() || m_watch.watching(m_archive);
    // One name, directly in a watched folder, not a symbolic link.
    if (topic.file.native() == topic.plain.native()) return topic.stamp.links == 1;
    if (m_archive.empty() || !m_watch.watching(m_archive) ||
        topic.file.native() != (m_archive / (name + ".csv")).native())
        return false;
    struct stat st {};
    return ::lstat(topic.file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

void SheetStore::arrange() const {
    if (m_arranged == m_check) return;
    m_arranged = m_check;
    // Emptied before any file is looked at, so that a change from now on shows next time.
    const bool quiet = m_watch.quiet();
    const long long now = now_ns<std::chrono::steady_clock>();
    bool moved = m_layout != m_arranged_layout;
    m_quiet = !moved && quiet && m_all_watched && now - m_looked_ns < kWatchTrustNs;
    if (m_quiet) return;
    ++m_look;
    m_looked_ns = now;
    const bool unwatched = !m_watch.watching(m_folder) || (!m_archive.empty() && !m_watch.watching(m_archive));
    if (unwatched && now - m_tried_ns >= kWatchRetryNs) {
        m_tried_ns = now;
        m_watch.watch(m_folder);
        if (!m_archive.empty()) m_watch.watch(m_archive);
    }
    if (moved) {
        // Only the topics that connected links read now.
        std::map<std::string, Topic> topics;
        each_connected(m_states, [&](const auto& s) {
            const std::string& name = s->parsed.topic;
            if (topics.count(name)) return;
            auto old = m_topics.find(name);
            if (old != m_topics.end()) {
                topics.emplace(name, std::move(old->second));
            } else {
                Topic& t = topics[name];
                t.plain = m_folder / (name + ".csv");
            }
        });
        m_topics = std::move(topics);
    }
    m_all_watched = true;
    for (auto& [name, topic] : m_topics) {
        moved = find_topic(name, topic) || moved;
        m_all_watched = m_all_watched && watched(name, topic);
    }
    if (!moved) return;
    m_arranged_layout = m_layout;
    // The cells every connected link of each file names.
    std::map<std::string, SheetNeeds> needs;
    each_connected(m_states, [&](const auto& s) {
        const Topic& t = m_topics.at(s->parsed.topic);
        if (t.file.empty()) return;
        SheetNeeds& n = needs[t.file.native()];
        for (const auto& range : s->parsed.ranges)
            n.add(range.first_column, range.first_row, range.last_column, range.last_row);
    });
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

const SheetStore::Reading* SheetStore::reading(const SheetLinkState& state) const {
    arrange();
    auto topic = m_topics.find(state.parsed.topic);
    if (topic == m_topics.end() || !topic->second.reading) return nullptr;
    Reading& r = *topic->second.reading;
    if (r.check == m_check) return r.sheet ? &r : nullptr;
    r.check = m_check;
    if (m_quiet && r.look == m_look) return r.sheet ? &r : nullptr;
    r.look = m_look;
    const FileStamp& stamp = topic->second.stamp;
    if (r.sheet && r.settled && r.stamp == stamp) return &r;
    std::string text;
    if (!read_text(topic->second.file, text, r.needs.last_row())) {
        r.sheet.reset();
        r.text.clear();
        return nullptr;
    }
    r.stamp = stamp;
    r.settled = settled(stamp);
    if (r.sheet && r.text == text) return &r;
    r.sheet = std::make_shared<const Sheet>(parse_sheet_cells(text, r.needs));
    r.text = std::move(text);
    r.version = ++m_versions;
    return &r;
}

size_t SheetStore::kept_sheets() const {
    return static_cast<size_t>(std::count_if(m_parsed.begin(), m_parsed.end(),
                                             [](const auto& entry) { return entry.second.sheet != nullptr; }));
}

void SheetStore::deliver() {
    next_check();
    each_connected(m_states, [&](const auto& s) {
        if (reading(*s)) post_delivery(s);
    });
}

void SheetStore::refresh() {
    next_check();
    each_connected(m_states, [&](const auto& s) {
        const Reading* r = reading(*s);
        if (!r) {
            s->seen = false;  // gone: its return is a change
            return;
        }
        if (s->seen && s->seen_version == r->version) return;
        auto parts = parts_of(*r->sheet, s->parsed);
        s->seen_version = r->version;
        // A change of other cells of the sheet is none of this link's business.
        if (s->seen && same_parts(*parts, *s->seen_parts)) return;
        s->seen = true;
        s->seen_parts = std::move(parts);
        post_delivery(s);
    });
}

std::filesystem::path SheetStore::sheet_path(const std::string& topic) const {
    if (!topic_allowed(topic)) raise(err::BadFileName);
    std::string name = topic + ".csv";
    if (auto p = find_entry(m_folder, name); !p.empty()) return p;
    if (auto p = find_entry(m_archive, name); !p.empty()) return p;
    return m_folder / name;
}

std::filesystem::path SheetStore::locate(const std::string& topic) const {
    try {
        return sheet_path(topic);
    } catch (const RuntimeError&) { return {}; }
}

unsigned long SheetStore::data_version(const std::string& topic) const {
    auto it = m_topics.find(topic);
    return it == m_topics.end() || !it->second.reading ? 0 : it->second.reading->version;
}

std::shared_ptr<const Sheet> SheetStore::read_cells(const std::string& topic) const {
    auto it = m_topics.find(topic);
    return it == m_topics.end() || !it->second.reading ? nullptr : it->second.reading->sheet;
}

Sheet SheetStore::sheet(const std::string& topic) const {
    std::string text;
    return read_text(sheet_path(topic), text) ? parse_sheet(text) : Sheet{};
}

void SheetStore::set_cell(const std::string& topic, const std::string& cell, const Value& value) {
    if (!topic_allowed(topic)) raise(err::BadFileName);
    int column = 0, row = 0;
    if (!parse_cell_ref(cell, column, row)) raise(err::InvalidCall);
    std::string name = topic + ".csv";
    auto target = find_entry(m_folder, name);
    if (target.empty()) target = m_folder / name;
    Sheet sheet;  // the Sheets copy, else the archive's
    if (std::filesystem::path from = sheet_path(topic); std::filesystem::exists(from)) {
        sheet = read_sheet(from);
        // Writing back what was read would drop the rest of the file.
        if (!sheet.fault.empty())
            throw RuntimeError(err::PathFileAccess,
                               std::string(error_description(err::PathFileAccess)) + ": " + from.filename().string() +
                                   " cannot be read whole (" + sheet.fault + ")",
                               "ShiftDataLink");
    }
    sheet.set(column, row, value);
    write_sheet(target, sheet);
    next_check();
    // The links read the new cell at their next delivery; the data has changed already.
    if (auto it = m_parsed.find(locate(topic).native()); it != m_parsed.end()) it->second.version = ++m_versions;
}

std::vector<std::string> SheetStore::connected_items() const {
    std::vector<std::string> out;
    each_connected(m_states, [&](const auto& s) { out.push_back(s->item); });
    return out;
}

std::string_view SheetStore::first_item() const {
    for (const auto& weak : m_states)
        if (auto s = weak.lock(); s && s->connected && s->link) return s->item;
    return {};
}

}  // namespace qel
