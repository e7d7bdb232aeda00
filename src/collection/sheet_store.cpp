/*
 * Keeps the data links and decides which of them hear of new cells, while a SheetSource supplies
 * the parsed sheets. connect() parses an item, tells the source about all connected items and
 * posts a first delivery if the sheet can be read. Later deliver() posts to every connected link
 * with a sheet, and refresh() only to those whose own cells differ; both begin a check first so
 * that their links share one reading. The posted event runs take_delivery(), which fixes what
 * ReadPart() returns, and then the link's handler. Link and store share a state record whose back
 * pointers are cleared when either goes.
 */
#include "collection/sheet_store.h"

#include <algorithm>

#include "base/text.h"
#include "collection/sheet_reader.h"

namespace qel {

// The link owns this record; the store's list and posted events hold it weakly, so neither keeps a
// released link's record alive for long. Two sets of parts are kept: parts is what the handler
// reads, seen_parts is what refresh() compares with, and the second may run ahead while a delivery
// waits in the queue.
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

// Makes one array per range in the order of the item, so a part number is also an index into
// parsed.ranges.
std::shared_ptr<const std::vector<Variant>> parts_of(const Sheet& sheet, const ParsedItem& item) {
    auto parts = std::make_shared<std::vector<Variant>>();
    parts->reserve(item.ranges.size());
    for (const auto& range : item.ranges) parts->emplace_back(sheet_part(sheet, range));
    return parts;
}

// Runs f on every connected link, in connect order.
template <class F>
void each_connected(const std::vector<std::weak_ptr<SheetLinkState>>& states, F&& f) {
    // The lock keeps the record alive while f runs. f must not add or remove entries of the list,
    // since the loop walks the vector itself.
    for (const auto& weak : states)
        if (auto s = weak.lock(); s && s->connected && s->link) f(s);
}

bool same_parts(const std::vector<Variant>& a, const std::vector<Variant>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto* x = std::get_if<Array2D>(&a[i]);
        const auto* y = std::get_if<Array2D>(&b[i]);
        if (!x || !y) {
            // When just one side is an array the first two tests settle it, so std::get<Value> is
            // reached only when neither is.
            if (x || y || std::get<Value>(a[i]) != std::get<Value>(b[i])) return false;
            continue;
        }
        // The shape is compared before the cells, both because 2 by 3 differs from 3 by 2 and
        // because at() below uses the same indices on both arrays.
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
        // Where char is signed, a byte such as 0xC3 is -61 and would pass as a control character;
        // the cast makes it 195, so bytes above 0x7F are accepted.
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool folder_has_sheet(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty iteration and the answer
    // is false.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The 4 is the length of ".csv", and the strict comparison asks for at least one character
        // between prefix and ending: for prefix "ab", "ab.csv" has 6 characters and fails,
        // "abc.csv" has 7 and passes. The prefix ignores case, the ending does not.
        if (name.size() > prefix.size() + 4 && name.ends_with(".csv") &&
            iequals(std::string_view(name).substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

ParsedItem parse_item(std::string_view item) {
    // The last '!' divides the item, so a topic may itself hold one: "a!b!" followed by a range
    // has the topic "a!b".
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
        // A range without a dash is a single cell, whose two corners are the same.
        std::string_view last = dash == std::string_view::npos ? first : trim(text.substr(dash + 1));
        CellRange r;
        if (!parse_cell_ref(first, r.first_column, r.first_row) || !parse_cell_ref(last, r.last_column, r.last_row))
            bad_item("bad range '" + std::string(text) + "'");
        // Columns and rows are put in order separately, so any two opposite corners will do:
        // column 1 row 5 to column 3 row 2 becomes column 1 row 2 to column 3 row 5.
        if (r.first_column > r.last_column) std::swap(r.first_column, r.last_column);
        if (r.first_row > r.last_row) std::swap(r.first_row, r.last_row);
        // The limit covers the whole item, and overlapping ranges count in full each time: naming
        // a block of 3 by 4 cells twice adds up to 24. Checking after each range stops a huge item
        // before any array is made for it.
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
    // Sheet cells are shifted to start at zero in the part. For rows 2 to 4 of a sheet with 3
    // rows, rows 2 and 3 fill part rows 0 and 1, and part row 2 is left untouched. A range wholly
    // below the sheet skips the loop.
    for (int r = range.first_row; r <= last_row; ++r)
        for (int c = range.first_column; c <= range.last_column; ++c)
            part.at(c - range.first_column, r - range.first_row) = sheet.cell(c, r);
    return part;
}

// The link handed to callers, which passes its work to the store. It may outlive the store, so the
// store pointer is tested before each use.
class SheetLink : public ShiftDataLink {
public:
    explicit SheetLink(SheetStore& store) : m_state(std::make_shared<SheetLinkState>()) {
        m_state->store = &store;
        m_state->link = this;
    }
    ~SheetLink() override {
        // The pointer is cleared and the connection ended before links_changed(), as the record
        // can still be locked at this point and would otherwise be counted among the connected
        // items.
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
    // Returns the cells of the last delivery, even if the sheet has changed since. An unconnected
    // link gives an empty value for any part number; a connected one raises for a number out of
    // range even before its first delivery, so with one range only part 0 is accepted.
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

// The reader is built from the members because the parameters have been moved from by then.
SheetStore::SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder, EventQueue& events,
                       EventLog& log)
    : m_folder(std::move(folder)),
      m_archive(std::move(archive_folder)),
      m_events(events),
      m_log(log),
      m_source(std::make_unique<SheetReader>(m_folder, m_archive)),
      m_reader(static_cast<SheetReader*>(m_source.get())) {}

SheetStore::SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder,
                       std::unique_ptr<SheetSource> source, EventQueue& events, EventLog& log)
    : SheetStore(std::move(folder), std::move(archive_folder), events, log) {
    // Without a source, the folder reader made by the other constructor stays in use.
    if (!source) return;
    m_source = std::move(source);
    // The assignment above destroyed the reader this pointed to. Null also tells set_cell() that
    // the sheets cannot be written.
    m_reader = nullptr;
}

// Links and queued events may still hold their records; clearing the store pointer makes both stop
// before they reach the store.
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
    // The new link is recorded but not connected, so the source need not be told yet.
    m_states.push_back(link->state());
    return link;
}

void SheetStore::connect(const std::shared_ptr<SheetLinkState>& state, const std::string& item) {
    ParsedItem parsed = parse_item(item);  // a failing item leaves the link as it was
    state->parsed = std::move(parsed);
    state->item = item;
    state->connected = true;
    // Deliveries still queued for the former item no longer match and will do nothing.
    ++state->generation;
    state->delivered = false;
    state->parts.reset();
    state->seen = false;
    state->seen_parts.reset();
    // Connect order: this link goes last.
    std::erase_if(m_states, [&](const std::weak_ptr<SheetLinkState>& w) { return w.expired() || w.lock() == state; });
    m_states.push_back(state);
    // The source must know the new item before it is read below, since it answers only for topics
    // of connected items.
    links_changed();
    m_log.add("connect", {{"link", Value::text(state->link ? state->link->Name : "")}, {"item", Value::text(item)}});
    m_source->begin_check();
    // With no sheet nothing is posted and seen stays false, so the first refresh() that finds one
    // delivers it.
    if (const auto* r = m_source->read(state->parsed.topic)) {
        state->seen = true;
        state->seen_parts = parts_of(*r->sheet, state->parsed);
        state->seen_version = r->version;
        post_delivery(state);
    }
}

void SheetStore::links_changed() {
    std::vector<ParsedItem> items;
    each_connected(m_states, [&](const auto& s) { items.push_back(s->parsed); });
    m_source->set_items(std::move(items));
}

// A second call does nothing and logs nothing. The old parts stay in the record, but ReadPart() no
// longer gives them out.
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
    // The number is copied at posting time. An event posted under generation 1 finds 2 after a new
    // Connect() and returns, so the new item is not announced by the old event.
    unsigned long generation = state->generation;
    m_events.post([weak, generation] {
        auto s = weak.lock();
        if (!s || !s->connected || s->generation != generation || !s->store || !s->link) return;
        // The sheet may have gone while the event waited; then the handler is not called and the
        // last delivered parts remain.
        if (!s->store->take_delivery(*s)) return;
        // The handler may end and release the link; the copy and s keep what it runs on alive.
        auto handler = s->link->OnNewData;
        if (handler) handler();
    });
}

// Reads within the current check and begins none, so events that run after one check take the same
// reading. The link gets the cells as they are now, not as they were when the event was posted.
bool SheetStore::take_delivery(SheetLinkState& state) {
    const auto* r = m_source->read(state.parsed.topic);
    if (!r) return false;
    // Parts taken from this very reading already are the parts of it.
    if (!state.seen || state.seen_version != r->version) {
        state.seen_parts = parts_of(*r->sheet, state.parsed);
        state.seen_version = r->version;
    }
    // What is delivered here also counts as noticed, so the next refresh() does not announce the
    // same cells again.
    state.seen = true;
    state.parts = state.seen_parts;
    state.delivered = true;
    return true;
}

size_t SheetStore::kept_sheets() const { return m_source->kept_sheets(); }

int SheetStore::change_descriptor() const { return m_source->descriptor(); }

// Posts even when nothing changed, unlike refresh().
void SheetStore::deliver() {
    m_source->begin_check();
    each_connected(m_states, [&](const auto& s) {
        if (m_source->read(s->parsed.topic)) post_delivery(s);
    });
}

void SheetStore::refresh() {
    m_source->begin_check();
    each_connected(m_states, [&](const auto& s) {
        const auto* r = m_source->read(s->parsed.topic);
        if (!r) {
            s->seen = false;  // gone: its return is a change
            return;
        }
        if (s->seen && s->seen_version == r->version) return;
        auto parts = parts_of(*r->sheet, s->parsed);
        // The version is noted before the cells are compared. If another cell moved the sheet from
        // version 7 to 8, this link stays silent, and the next refresh() stops at the version test
        // without comparing again.
        s->seen_version = r->version;
        // A change of other cells of the sheet is none of this link's business.
        if (s->seen && same_parts(*parts, *s->seen_parts)) return;
        s->seen = true;
        s->seen_parts = std::move(parts);
        post_delivery(s);
    });
}

std::filesystem::path SheetStore::sheet_path(const std::string& topic) const {
    return find_sheet(m_folder, m_archive, topic);
}

unsigned long SheetStore::data_version(const std::string& topic) const { return m_source->data_version(topic); }

std::shared_ptr<const Sheet> SheetStore::read_cells(const std::string& topic) const {
    return m_source->read_cells(topic);
}

Sheet SheetStore::sheet(const std::string& topic) const { return m_source->sheet(topic); }

void SheetStore::set_cell(const std::string& topic, const std::string& cell, const Value& value) {
    if (!m_reader) raise(err::PathFileAccess);  // the broker's sheets are its publishers' to write
    // sheet_entry() does not check names itself, so a refused topic must be stopped before a path
    // is built from it.
    if (!topic_allowed(topic)) raise(err::BadFileName);
    int column = 0, row = 0;
    if (!parse_cell_ref(cell, column, row)) raise(err::InvalidCall);
    std::string name = topic + ".csv";
    // The target lies in the Sheets folder even when only the archive has the sheet; the archive's
    // file is then passed just as the source of the text.
    auto target = sheet_entry(m_folder, name);
    if (target.empty()) target = m_folder / name;
    std::filesystem::path from = sheet_path(topic);  // the Sheets copy, else the archive's
    // sheet_path() names a file even when there is none, so an empty source stands for a sheet
    // that does not exist yet.
    if (!std::filesystem::exists(from)) from.clear();
    // Writing back what was read would drop the rest of the file.
    if (const std::string fault = write_sheet_cell(from, target, column, row, value); !fault.empty())
        throw RuntimeError(err::PathFileAccess,
                           std::string(error_description(err::PathFileAccess)) + ": " + from.filename().string() +
                               " cannot be read whole (" + fault + ")",
                           "ShiftDataLink");
    // Begun after the write, so that a reading taken earlier is not handed out as this check's.
    m_reader->begin_check();
    // The links read the new cell at their next delivery; the data has changed already.
    m_reader->written(m_reader->locate(topic));
}

std::vector<std::string> SheetStore::connected_items() const {
    std::vector<std::string> out;
    each_connected(m_states, [&](const auto& s) { out.push_back(s->item); });
    return out;
}

// The view points into the link's record and is valid only until that link connects to another
// item or is destroyed. It is empty when no link is connected.
std::string_view SheetStore::first_item() const {
    for (const auto& weak : m_states)
        if (auto s = weak.lock(); s && s->connected && s->link) return s->item;
    return {};
}

}  // namespace qel
