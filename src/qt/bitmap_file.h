// Bitmap files of 8-bit palette colours, as the panel's backgrounds are, read straight
// into 8-bit indexes and their colour table, which painting takes as they are: a quarter
// of the memory of 32-bit pixels, and a paint of a part of the picture looks up only that
// part. Only files that this reader decodes whole are taken; every other file, a damaged
// one included, is refused and left to a general reader. Only the picture loader uses it,
// yet it needs no Qt: the fuzz build, which has none, compiles it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel {

struct IndexedBitmap {
    int width = 0, height = 0;
    int32_t x_pixels_per_metre = 0, y_pixels_per_metre = 0;  // as the file gives them
    int colours = 0;                                         // entries of the colour table
};

// The header of the bitmap `file` holds, when it is one this reader takes: "BM", a
// 40-byte info header, one plane of 8 bits a pixel, uncompressed or run-length encoded
// (RLE8), rows from the bottom up, at most 256 colours, its colour table and pixel data
// inside the file after the headers, at most 64 Mi pixels. nullopt otherwise.
// Example: a 1280 x 1024 RLE8 background gives {1280, 1024, 3780, 3780, 256}.
[[nodiscard]] std::optional<IndexedBitmap> indexed_bitmap_header(std::string_view file);

// Decodes `file`, whose header indexed_bitmap_header() gave, into header.height rows of
// header.width colour indexes, top row first, row y starting at indexes + y * stride, and
// its colour table into colours[0 .. header.colours) as 0xFFRRGGBB. False when the pixel
// data is not one this reader takes whole: a run or a row reaching past its row's end, a
// jump (which leaves pixels unwritten), a colour index beyond the colour table, data that
// ends before every pixel is written. The indexes then hold anything.
[[nodiscard]] bool decode_indexed_bitmap(std::string_view file, const IndexedBitmap& header, uint8_t* indexes,
                                         size_t stride, uint32_t* colours);

}  // namespace qel
