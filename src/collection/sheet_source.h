// Where the sheet store's links get their cells: the sheet folder's reader, or the plant
// broker's retained sheets. The store keeps the links and decides what to deliver; a
// source keeps the parsed sheets of the connected links' items.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "collection/csv.h"

namespace qel {

struct ParsedItem;

// A sheet's parse for the cells the connected links name.
struct SheetReading {
    std::shared_ptr<const Sheet> sheet;  // null while the sheet cannot be read
    unsigned long version = 0;           // new for every parse that differs
};

class SheetSource {
public:
    virtual ~SheetSource() = default;
    // The items of the connected links, in connect order; the next check reads for them.
    virtual void set_items(std::vector<ParsedItem> items) = 0;
    // Every deliver, refresh and connect begins a check; all links of a sheet see one reading.
    virtual void begin_check() = 0;
    // The topic's reading in this check; null when the topic has no sheet now, it may
    // not be read or it is no connected item.
    virtual const SheetReading* read(const std::string& topic) = 0;
    // The whole sheet as it reads now (empty when there is none).
    [[nodiscard]] virtual Sheet sheet(const std::string& topic) const = 0;
    [[nodiscard]] virtual size_t kept_sheets() const = 0;
    [[nodiscard]] virtual unsigned long data_version(const std::string& topic) const = 0;
    // The cells of the topic's sheet as last read for its links; null when none were.
    [[nodiscard]] virtual std::shared_ptr<const Sheet> read_cells(const std::string& topic) const = 0;
    // Readable when a sheet may have changed (-1 when there is no such trigger).
    [[nodiscard]] virtual int descriptor() const = 0;
};

}  // namespace qel
