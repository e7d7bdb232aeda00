// 8-bit bitmap files: a file is taken whole or refused; what is taken has every pixel
// written, each from the colour table.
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
    std::vector<uint32_t> pixels(stride * h, 0);
    if (!decode_indexed_bitmap(file, *header, pixels.data(), stride)) return 0;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < stride; ++x) {
            const uint32_t p = pixels[y * stride + x];
            if (x < w && (p >> 24) != 0xFF) fuzz::fail("a pixel of a bitmap taken was left unwritten");
            if (x >= w && p != 0) fuzz::fail("a pixel was written between rows");
        }
    return 0;
}
