// 8-bit bitmap files: a file is taken whole or refused; what is taken has every pixel
// written, each an index of the colour table.
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "qt/bitmap_file.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<IndexedBitmap> header = indexed_bitmap_header(file);
    if (!header) return 0;
    if (header->width <= 0 || header->height <= 0) fuzz::fail("a bitmap without pixels was taken");
    // Large pictures are taken by their header alone; the decoding is what is fuzzed.
    const size_t w = static_cast<size_t>(header->width), h = static_cast<size_t>(header->height);
    if (w * h > (size_t{1} << 20)) return 0;
    const size_t stride = w + 3;  // rows apart by more than their width: nothing is written between them
    // Decoded over two different fillings: a pixel left unwritten keeps each one's.
    std::vector<uint8_t> zeros(stride * h, 0), ones(stride * h, 0xFF);
    std::vector<uint32_t> colours(static_cast<size_t>(header->colours));
    if (!decode_indexed_bitmap(file, *header, zeros.data(), stride, colours.data())) return 0;
    if (!decode_indexed_bitmap(file, *header, ones.data(), stride, colours.data()))
        fuzz::fail("a bitmap taken once was refused the second time");
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < stride; ++x) {
            const size_t at = y * stride + x;
            if (x < w && zeros[at] != ones[at]) fuzz::fail("a pixel of a bitmap taken was left unwritten");
            if (x < w && zeros[at] >= colours.size()) fuzz::fail("a pixel without a colour was taken");
            if (x >= w && (zeros[at] != 0 || ones[at] != 0xFF)) fuzz::fail("a pixel was written between rows");
        }
    return 0;
}
