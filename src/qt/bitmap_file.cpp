#include "qt/bitmap_file.h"

#include <algorithm>

namespace qel {

namespace {

constexpr size_t kFileHeader = 14, kInfoHeader = 40;
constexpr uint32_t kUncompressed = 0, kRle8 = 1;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

uint32_t u16(std::string_view s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1]))
                                                                    << 8;
}
uint32_t u32(std::string_view s, size_t at) { return u16(s, at) | u16(s, at + 2) << 16; }

// Where the parts of a file that indexed_bitmap_header() takes lie.
struct Layout {
    IndexedBitmap header;
    uint32_t compression = 0;
    size_t colours = 0;  // entries of the colour table
    size_t data = 0;     // offset of the pixel data
};

std::optional<Layout> layout_of(std::string_view file) {
    if (file.size() < kFileHeader + kInfoHeader || file.substr(0, 2) != "BM") return std::nullopt;
    if (u32(file, 14) != kInfoHeader || u16(file, 26) != 1 || u16(file, 28) != 8) return std::nullopt;
    Layout l;
    l.header.width = static_cast<int32_t>(u32(file, 18));
    l.header.height = static_cast<int32_t>(u32(file, 22));
    l.compression = u32(file, 30);
    l.header.x_pixels_per_metre = static_cast<int32_t>(u32(file, 38));
    l.header.y_pixels_per_metre = static_cast<int32_t>(u32(file, 42));
    const uint32_t used = u32(file, 46);
    if (l.header.width <= 0 || l.header.height <= 0) return std::nullopt;  // no top-down rows
    if (int64_t{l.header.width} * l.header.height > kMaxPixels) return std::nullopt;
    if (l.compression != kUncompressed && l.compression != kRle8) return std::nullopt;
    if (used > 256) return std::nullopt;
    l.colours = used == 0 ? 256 : used;
    l.header.colours = static_cast<int>(l.colours);
    // The pixel data after the colour table, and at least a byte of it.
    const size_t table_end = kFileHeader + kInfoHeader + 4 * l.colours;
    l.data = u32(file, 10);
    if (l.data < table_end || l.data >= file.size()) return std::nullopt;
    return l;
}

}  // namespace

std::optional<IndexedBitmap> indexed_bitmap_header(std::string_view file) {
    const std::optional<Layout> l = layout_of(file);
    if (!l) return std::nullopt;
    return l->header;
}

bool decode_indexed_bitmap(std::string_view file, const IndexedBitmap& header, uint8_t* indexes, size_t stride,
                           uint32_t* colours) {
    const std::optional<Layout> l = layout_of(file);
    if (!l || l->header.width != header.width || l->header.height != header.height ||
        l->header.colours != header.colours)
        return false;
    // The colour table (blue, green, red, unused).
    for (size_t i = 0; i < l->colours; ++i) {
        const size_t at = kFileHeader + kInfoHeader + 4 * i;
        colours[i] = 0xFF000000u | static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
                     static_cast<uint32_t>(static_cast<uint8_t>(file[at]));
    }
    const size_t w = static_cast<size_t>(l->header.width), h = static_cast<size_t>(l->header.height);
    const std::string_view data = file.substr(l->data);
    auto index = [&](size_t at, uint8_t& out) {
        const auto i = static_cast<uint8_t>(data[at]);
        if (i >= l->colours) return false;
        out = i;
        return true;
    };
    // The file's rows run from the bottom up.
    auto row = [&](size_t from_bottom) { return indexes + (h - 1 - from_bottom) * stride; };

    if (l->compression == kUncompressed) {
        const size_t bytes_per_row = (w + 3) / 4 * 4;
        if (data.size() / bytes_per_row < h) return false;
        for (size_t y = 0; y < h; ++y) {
            uint8_t* out = row(y);
            for (size_t x = 0; x < w; ++x)
                if (!index(y * bytes_per_row + x, out[x])) return false;
        }
        return true;
    }

    // Run-length encoded: pairs of (count, index) repeat an index; (0, 0) ends a row,
    // (0, 1) the picture, (0, 2, dx, dy) jumps, (0, n >= 3) takes n indexes as they are
    // (padded to an even count).
    size_t x = 0, y = 0, at = 0;
    while (y < h) {
        if (at + 2 > data.size()) {
            if (at + 1 == data.size()) return false;  // half a pair: a general reader reads past the end
            break;
        }
        const auto count = static_cast<uint8_t>(data[at]), value = static_cast<uint8_t>(data[at + 1]);
        at += 2;
        if (count > 0) {
            uint8_t pixel = 0;
            if (x + count > w || !index(at - 1, pixel)) return false;
            std::fill_n(row(y) + x, count, pixel);
            x += count;
        } else if (value == 0) {
            if (x != w) return false;  // a row that ends early leaves pixels unwritten
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            return false;
        } else {
            if (x + value > w || at + value > data.size()) return false;
            uint8_t* out = row(y) + x;
            for (size_t i = 0; i < value; ++i)
                if (!index(at + i, out[i])) return false;
            x += value;
            at += value + (value & 1);
        }
    }
    // Every pixel written: all rows ended, or the last one full where the data stops.
    return y == h || (y == h - 1 && x == w);
}

}  // namespace qel
