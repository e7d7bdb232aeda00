// The data collection stand-in: a store of data sheets (sheet files <topic>.csv, see
// csv.h) and the shift data links that subscribe to items of them.
//
// An item is a topic, "!", and cell ranges separated by ","; a range is one cell
// ("B7") or two joined by "-" ("B8-C8", "B41-D296") covering the rectangle between
// them. A topic names the sheet <Sheets>/<topic>.csv, or, when that does not exist,
// <Archive>/<topic>.csv (read only); file names match without regard to case.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collection/csv.h"
#include "services/event_log.h"
#include "services/event_queue.h"
#include "shared/ports.h"

namespace qel {

// Columns and rows from 1; first is the top-left cell.
struct CellRange {
    int first_column = 0, first_row = 0, last_column = 0, last_row = 0;
    [[nodiscard]] int columns() const { return last_column - first_column + 1; }
    [[nodiscard]] int rows() const { return last_row - first_row + 1; }
};

struct ParsedItem {
    std::string topic;
    std::vector<CellRange> ranges;  // the item's parts, in the order written
};

// At most this many cells in one item, so a mistyped range cannot take the memory.
inline constexpr long kMaxItemCells = 2'000'000;

// A topic may name a file: not empty, no "/" or "\", no "..", no control character.
[[nodiscard]] bool topic_allowed(std::string_view topic);
// Whether folder holds a sheet file (<topic>.csv) whose topic starts with prefix, without
// regard to case.
[[nodiscard]] bool folder_has_sheet(const std::filesystem::path& folder, std::string_view prefix);
// Parses an item. A malformed item (no "!", no ranges, an empty range, a bad cell,
// too many cells) fails with Invalid procedure call (5); a topic that may not name a
// file fails with Bad file name or number (52).
[[nodiscard]] ParsedItem parse_item(std::string_view item);
// The part's cells of a sheet as an array indexed (column, row) from the range's first cell.
[[nodiscard]] Array2D sheet_part(const Sheet& sheet, const CellRange& range);

struct SheetLinkState;
class SheetReader;
class SheetSource;

class SheetStore : public ShiftDataLinkFactory {
public:
    // archive_folder may be empty (no archive). The events queue and the log must
    // outlive the store; links that outlive it fail with 91.
    SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder, EventQueue& events, EventLog& log);
    // The links read what source holds instead of the folders (which stay for the file
    // checks); the store writes no cells then.
    SheetStore(std::filesystem::path folder, std::filesystem::path archive_folder, std::unique_ptr<SheetSource> source,
               EventQueue& events, EventLog& log);
    ~SheetStore() override;
    SheetStore(const SheetStore&) = delete;
    SheetStore& operator=(const SheetStore&) = delete;

    // A link: Connect parses the item once (failing as parse_item does), logs `connect`
    // (link = the link's Name, item) and posts OnNewData when the sheet exists; a sheet
    // that does not exist yet delivers nothing until it appears. ReadPart gives the
    // parts of the last delivery (Empty before the first; part out of range: 9).
    // Disconnect logs `disconnect`; no event of the link runs after it, not even one
    // that was already posted.
    std::unique_ptr<ShiftDataLink> CreateLink() override;

    // Sets one cell ("Q25") of the topic's sheet in Sheets (starting from the archive's
    // copy when Sheets has none) and rewrites the sheet atomically. A refused topic
    // fails with 52, a bad cell or a text with a control byte with 5, an unwritable file
    // with 76, any write to a source other than the folders with 75; a sheet that cannot be read whole (a fault, or
    // larger than kMaxSheetBytes) is left as it is and fails with 75.
    void set_cell(const std::string& topic, const std::string& cell, const Value& value);
    // Every connected link whose sheet exists raises OnNewData once, in connect order (posted).
    void deliver();
    // Links whose cells changed on disk (the sheet appeared, or a cell their item names
    // changed) since their last delivery post OnNewData.
    void refresh();
    // Readable when a folder of a connected link's sheet may have changed (-1 when the
    // store cannot watch): the one trigger to call refresh(), beside a slow safety poll.
    [[nodiscard]] int change_descriptor() const;
    // The sheet file a topic reads now; fails with 52 for a refused topic and for an
    // entry (a symbolic link) leading outside its folder.
    [[nodiscard]] std::filesystem::path sheet_path(const std::string& topic) const;
    // The sheet as a link would read it now (empty when there is none).
    [[nodiscard]] Sheet sheet(const std::string& topic) const;

    [[nodiscard]] SheetSource& source() const { return *m_source; }
    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
    [[nodiscard]] const std::filesystem::path& archive_folder() const { return m_archive; }
    // How many parsed sheets the store keeps: only those its connected links read last.
    [[nodiscard]] size_t kept_sheets() const;
    // A number that changes whenever the cells the links read of the topic's sheet
    // changed (0 while no link reads it); costs no file access.
    [[nodiscard]] unsigned long data_version(const std::string& topic) const;
    // The cells the links read of the topic's sheet as last read (every other cell Empty;
    // null while no link reads it or the file cannot be read); costs no file access.
    [[nodiscard]] std::shared_ptr<const Sheet> read_cells(const std::string& topic) const;
    // Items of the connected links, in connect order.
    [[nodiscard]] std::vector<std::string> connected_items() const;
    // The item of the first connected link ("" when none); valid until a link changes.
    [[nodiscard]] std::string_view first_item() const;

private:
    friend class SheetLink;
    void connect(const std::shared_ptr<SheetLinkState>& state, const std::string& item);
    void disconnect(const std::shared_ptr<SheetLinkState>& state);
    // A link connected, disconnected or went: the reader reads for the connected ones.
    void links_changed();
    void post_delivery(const std::shared_ptr<SheetLinkState>& state);
    bool take_delivery(SheetLinkState& state);

    std::filesystem::path m_folder;
    std::filesystem::path m_archive;
    EventQueue& m_events;
    EventLog& m_log;
    std::vector<std::weak_ptr<SheetLinkState>> m_states;  // every link made, connected ones in connect order
    std::unique_ptr<SheetSource> m_source;
    SheetReader* m_reader = nullptr;  // the folders' reader, when m_source is it
};

}  // namespace qel
