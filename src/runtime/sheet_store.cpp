/*
 * Serves rectangular cell ranges of .csv sheet files to links that subscribe by an item text, a
 * topic and its ranges. Each link and the store share one SheetLinkState, which outlives whichever
 * of the two goes first and tells the other by a null pointer. Connecting, deliver and refresh
 * only post an event; when it runs, the file is read, the ranges are cut out into the state, and
 * the link's OnNewData handler is called, which can then fetch them with ReadPart. Changes are
 * noticed only when refresh is called, by comparing a hash of the file's text.
 */
#include "runtime/sheet_store.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "base/text.h"

namespace qel {

// Owned by the link through a shared_ptr, while the store and posted events hold weak references.
// So neither the store's list nor a waiting event keeps a link's state alive.
struct SheetLinkState {
    SheetStore* store = nullptr;  // null once the store is gone
    ShiftDataLink* link = nullptr;  // null once the link is gone
    bool connected = false;
    // Goes up on connect, on disconnect and when either side is destroyed. An event posted at
    // generation 3 does nothing once a reconnect has made it 4, even though the link is connected
    // again.
    unsigned long generation = 0;  // a posted event runs only for the subscription it was posted for
    std::string item;
    ParsedItem parsed;
    bool delivered = false;
    std::vector<Variant> parts;  // of the last delivery
    bool seen = false;           // the sheet as last delivered or noticed
    size_t seen_hash = 0;
};

namespace {

[[noreturn]] void bad_item(const std::string& why) {
    throw RuntimeError(err::InvalidCall, std::string(error_description(err::InvalidCall)) + ": " + why,
                       "ShiftDataLink");
}

// An entry of dir named name, matched without regard to case (an exact match wins).
std::filesystem::path find_entry(const std::filesystem::path& dir, const std::string& name) {
    if (dir.empty()) return {};
    std::error_code ec;
    auto exact = dir / name;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (iequals(it->path().filename().string(), name) && it->is_regular_file(ec)) return it->path();
    }
    return {};
}

bool read_text(const std::filesystem::path& file, std::string& text) {
    bool cut = false;
    return !file.empty() && read_sheet_text(file, text, cut);
}

}  // namespace

// The topic becomes part of a file name, so separators, control characters and ".." are refused,
// the last even inside a name such as "a..b". The cast to unsigned matters: where char is signed,
// bytes from 0x80 up would be negative and fail the test against 0x20.
bool topic_allowed(std::string_view topic) {
    if (topic.empty() || topic.find("..") != std::string_view::npos) return false;
    for (char c : topic) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

ParsedItem parse_item(std::string_view item) {
    // The last '!' splits the item, so a topic may itself hold one.
    size_t bang = item.rfind('!');
    if (bang == std::string_view::npos) bad_item("no '!' in item '" + std::string(item) + "'");
    ParsedItem parsed;
    parsed.topic = std::string(item.substr(0, bang));
    if (!topic_allowed(parsed.topic))
        throw RuntimeError(err::BadFileName, std::string(error_description(err::BadFileName)) + ": topic '" +
                                                 parsed.topic + "'",
                           "ShiftDataLink");
    std::string_view list = item.substr(bang + 1);
    long cells = 0;
    while (true) {
        size_t comma = list.find(',');
        std::string_view text = trim(list.substr(0, comma));
        size_t dash = text.find('-');
        std::string_view first = trim(text.substr(0, dash));
        // A single cell without a dash is a range whose two corners are the same.
        std::string_view last = dash == std::string_view::npos ? first : trim(text.substr(dash + 1));
        CellRange r;
        if (!parse_cell_ref(first, r.first_column, r.first_row) || !parse_cell_ref(last, r.last_column, r.last_row))
            bad_item("bad range '" + std::string(text) + "'");
        // Corners may come in either order: columns 4 to 2 become 2 to 4. sheet_part relies on
        // first <= last for its array size and its loops.
        if (r.first_column > r.last_column) std::swap(r.first_column, r.last_column);
        if (r.first_row > r.last_row) std::swap(r.first_row, r.last_row);
        // The limit covers the whole item, not one range, and overlapping ranges count twice.
        // Columns 2 to 4 by rows 1 to 10 add 30.
        cells += static_cast<long>(r.columns()) * r.rows();
        if (cells > kMaxItemCells) bad_item("more than " + std::to_string(kMaxItemCells) + " cells");
        parsed.ranges.push_back(r);
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return parsed;
}

Array2D sheet_part(const Sheet& sheet, const CellRange& range) {
    // The part always has the size asked for. Rows 2 to 10 of a sheet with 4 rows give 9 rows, of
    // which the first 3 are filled; a range wholly below the sheet skips the loop. Indices into
    // the part start at 0.
    Array2D part(range.columns(), range.rows());
    // Only the rows the sheet has hold anything; the rest stays Empty.
    int last_row = std::min(range.last_row, sheet.row_count());
    for (int r = range.first_row; r <= last_row; ++r)
        for (int c = range.first_column; c <= range.last_column; ++c)
            part.at(c - range.first_column, r - range.first_row) = sheet.cell(c, r);
    return part;
}

// A thin front: the subscription lives in the shared state and the work is done by the store. Once
// the store is gone, Connect raises ObjectNotSet, Disconnect does nothing and ReadPart returns an
// empty value.
class SheetLink : public ShiftDataLink {
public:
    explicit SheetLink(SheetStore& store) : m_state(std::make_shared<SheetLinkState>()) {
        m_state->store = &store;
        m_state->link = this;
    }
    // An event already posted may still hold the state for a moment, so the link pointer has to be
    // cleared here before it dangles.
    ~SheetLink() override {
        m_state->link = nullptr;
        m_state->connected = false;
        ++m_state->generation;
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
    // Parts count from 0 in the order of the item's ranges. A bad index raises an error even
    // before the first delivery, but only while connected.
    Variant ReadPart(int32_t part, int32_t, int32_t, int32_t) override {
        if (!m_state->connected) return Value();
        if (part < 0 || part >= static_cast<int32_t>(m_state->parsed.ranges.size())) raise(err::Subscript);
        if (!m_state->delivered) return Value();
        // Checking against the ranges is enough, since take_delivery stores exactly one part for
        // each range.
        return m_state->parts[static_cast<size_t>(part)];
    }

    const std::shared_ptr<SheetLinkState>& state() const { return m_state; }

private:
    std::shared_ptr<SheetLinkState> m_state;
};

SheetStore::SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder, EventQueue& events,
                       EventLog& log)
    : m_folder(std::move(folder)), m_archive(std::move(archive_folder)), m_events(events), m_log(log) {}

// Links may outlive the store, so each living state loses its pointer to it and its subscription
// ends.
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

// Replaces any earlier subscription of the link and forgets its parts, so ReadPart is empty until
// the new delivery. If the sheet doesn't exist yet, nothing is posted; seen stays false and a
// later refresh posts once the file appears.
void SheetStore::connect(const std::shared_ptr<SheetLinkState>& state, const std::string& item) {
    ParsedItem parsed = parse_item(item);  // a failing item leaves the link as it was
    state->parsed = std::move(parsed);
    state->item = item;
    state->connected = true;
    ++state->generation;
    state->delivered = false;
    state->parts.clear();
    state->seen = false;
    // Connect order: this link goes last.
    std::erase_if(m_states, [&](const std::weak_ptr<SheetLinkState>& w) { return w.expired() || w.lock() == state; });
    m_states.push_back(state);
    m_log.add("connect", {{"link", Value::text(state->link ? state->link->Name : "")}, {"item", Value::text(item)}});
    std::string text;
    if (read_text(sheet_path(state->parsed.topic), text)) {
        state->seen = true;
        // Noted already here, so that a refresh before the event runs doesn't post the same
        // content a second time.
        state->seen_hash = std::hash<std::string>{}(text);
        post_delivery(state);
    }
}

// Does nothing, and logs nothing, for a link that isn't connected. The generation goes up so that
// events still waiting are dropped.
void SheetStore::disconnect(const std::shared_ptr<SheetLinkState>& state) {
    if (!state->connected) return;
    state->connected = false;
    ++state->generation;
    m_log.add("disconnect",
              {{"link", Value::text(state->link ? state->link->Name : "")}, {"item", Value::text(state->item)}});
}

void SheetStore::post_delivery(const std::shared_ptr<SheetLinkState>& state) {
    std::weak_ptr<SheetLinkState> weak = state;
    unsigned long generation = state->generation;
    m_events.post([weak, generation] {
        auto s = weak.lock();
        // All of this is tested when the event runs, because the link, the store or the
        // subscription may have changed since it was posted.
        if (!s || !s->connected || s->generation != generation || !s->store || !s->link) return;
        // If the file has gone in the meantime, the handler isn't called and the parts of the last
        // delivery stay.
        if (!s->store->take_delivery(*s)) return;
        // The handler may end and release the link; the copy and s keep what it runs on alive.
        auto handler = s->link->OnNewData;
        if (handler) handler();
    });
}

bool SheetStore::take_delivery(SheetLinkState& state) const {
    std::string text;
    const std::filesystem::path file = sheet_path(state.parsed.topic);
    if (!read_text(file, text)) return false;
    state.seen = true;
    // The file may have changed again since the event was posted; recording what was really read
    // keeps refresh from announcing it once more.
    state.seen_hash = std::hash<std::string>{}(text);
    Parsed& cached = m_parsed[file];
    // Links on the same file share one parsed sheet. The full text is compared rather than the
    // hash, so a collision can't bring back an old sheet.
    if (!cached.sheet || cached.text != text) {
        cached.sheet = std::make_shared<const Sheet>(parse_sheet(text));
        cached.text = std::move(text);
    }
    state.parts.clear();
    for (const auto& range : state.parsed.ranges) state.parts.emplace_back(sheet_part(*cached.sheet, range));
    state.delivered = true;
    return true;
}

// Returns owning pointers in connect order, so the states stay valid while the caller goes through
// them.
std::vector<std::shared_ptr<SheetLinkState>> SheetStore::connected() const {
    std::vector<std::shared_ptr<SheetLinkState>> out;
    for (const auto& weak : m_states)
        if (auto s = weak.lock(); s && s->connected && s->link) out.push_back(std::move(s));
    return out;
}

// Posts for each connected link whose sheet exists, whether or not it changed, unlike refresh.
void SheetStore::deliver() {
    std::error_code ec;
    for (const auto& s : connected())
        if (std::filesystem::is_regular_file(sheet_path(s->parsed.topic), ec)) post_delivery(s);
}

void SheetStore::refresh() {
    for (const auto& s : connected()) {
        std::string text;
        if (!read_text(sheet_path(s->parsed.topic), text)) {
            s->seen = false;  // gone: its return is a change
            continue;
        }
        size_t hash = std::hash<std::string>{}(text);
        // An unchanged text posts nothing. With seen false the old hash doesn't count, so a file
        // that vanished and came back with the same content is delivered again.
        if (s->seen && s->seen_hash == hash) continue;
        s->seen = true;
        s->seen_hash = hash;
        post_delivery(s);
    }
}

// Looked up afresh on each call, so a sheet that appears in the main folder takes over from the
// archive's copy. With no file in either, the result is the path it would have in the main folder,
// and reading it then fails.
std::filesystem::path SheetStore::sheet_path(const std::string& topic) const {
    if (!topic_allowed(topic)) raise(err::BadFileName);
    std::string name = topic + ".csv";
    if (auto p = find_entry(m_folder, name); !p.empty()) return p;
    if (auto p = find_entry(m_archive, name); !p.empty()) return p;
    return m_folder / name;
}

Sheet SheetStore::sheet(const std::string& topic) const {
    std::string text;
    return read_text(sheet_path(topic), text) ? parse_sheet(text) : Sheet{};
}

// Always writes to the main folder: a sheet found only in the archive is copied there with the one
// cell changed, and the archive stays as it was. A topic with no file starts from an empty sheet.
// Links aren't told here; that takes a refresh or deliver.
void SheetStore::set_cell(const std::string& topic, const std::string& cell, const Value& value) {
    if (!topic_allowed(topic)) raise(err::BadFileName);
    int column = 0, row = 0;
    if (!parse_cell_ref(cell, column, row)) raise(err::InvalidCall);
    std::string name = topic + ".csv";
    // An existing file is reused under its own spelling, so a topic in other letter case doesn't
    // create a second file.
    auto target = find_entry(m_folder, name);
    if (target.empty()) target = m_folder / name;
    Sheet sheet = this->sheet(topic);  // the Sheets copy, else the archive's
    sheet.set(column, row, value);
    write_sheet(target, sheet);
}

std::vector<std::string> SheetStore::connected_items() const {
    std::vector<std::string> out;
    for (const auto& s : connected()) out.push_back(s->item);
    return out;
}

}  // namespace qel
