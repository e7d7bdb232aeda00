// Reading pictures: the 8-bit bitmap reader against QImage, which reads every other
// file, and the worker that reads pictures ahead of their paint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qt/bitmap_file.h"
#include "qt/picture_loader.h"

namespace qel {
namespace {

// Builds bitmap files byte by byte and checks that the project's reader agrees with QImage on
// them. Bmp describes a file by its fields and bytes() lays it out; rle() and uncompressed() fill
// in the usual cases, which tests then bend. decoded() runs the reader alone, while read_picture()
// also covers the files left to QImage. The last test hands such files to PictureLoader and
// compares what its worker read with a direct read.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, as the format stores its numbers little-endian: 0x123456 becomes 56 34 12 00.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A bitmap file as its fields say; what is not set is as a sound 8-bit file has it.
struct Bmp {
    // Signed, because a negative height is how a bitmap says that its rows run from the top down.
    int32_t width = 4, height = 3;
    uint32_t compression = 0;                                                  // 0 uncompressed, 1 RLE8
    std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};  // 0xRRGGBB
    // Set apart from the table, so that a header can claim a count the table does not have, such
    // as 257, or 0 for all 256.
    std::optional<uint32_t> colours_used;  // the header's count; colours.size() when unset
    std::string pixels;                    // the pixel data as it is stored
    uint32_t info_size = 40, planes = 1, bits = 8;
    std::optional<uint32_t> offset;  // of the pixel data; right after the colour table when unset
    size_t cut = std::string::npos;  // the file ends after this many bytes

    std::string bytes() const {
        // The table follows 14 bytes of file header and 40 of info header: with four colours it
        // ends at 70. This holds even when info_size claims another size, as only the field
        // changes then.
        const uint32_t table_end = 14 + 40 + 4 * static_cast<uint32_t>(colours.size());
        const uint32_t data = offset.value_or(table_end);
        std::string s = "BM";
        put32(s, data + static_cast<uint32_t>(pixels.size()));
        put32(s, 0);
        put32(s, data);
        put32(s, info_size);
        put32(s, static_cast<uint32_t>(width));
        put32(s, static_cast<uint32_t>(height));
        put16(s, planes);
        put16(s, bits);
        put32(s, compression);
        put32(s, static_cast<uint32_t>(pixels.size()));
        // The two resolutions differ, so a reader that mixed them up would be noticed.
        put32(s, 3780);  // 96 dpi
        put32(s, 2834);  // 72 dpi
        put32(s, colours_used.value_or(static_cast<uint32_t>(colours.size())));
        put32(s, 0);
        // A table entry is stored blue, green, red and a zero byte.
        for (const uint32_t c : colours) {
            s += static_cast<char>(c & 0xFF);
            s += static_cast<char>((c >> 8) & 0xFF);
            s += static_cast<char>((c >> 16) & 0xFF);
            s += '\0';
        }
        // Fills a gap with zeros when the data is to start behind the table. When offset points
        // into the table, the larger size wins and nothing is cut off.
        s.resize(std::max<size_t>(s.size(), data), '\0');
        s += pixels;
        // npos keeps the whole file.
        return s.substr(0, cut);
    }
};

// Takes ints so that the byte lists in the tests need no casts.
std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s += static_cast<char>(v);
    return s;
}

// Uncompressed rows given top row first, stored bottom up with each row padded to 4 bytes.
std::string rows_of(const std::vector<std::vector<int>>& top_first) {
    std::string s;
    for (auto row = top_first.rbegin(); row != top_first.rend(); ++row) {
        std::string r;
        for (const int v : *row) r += static_cast<char>(v);
        // Rounds up to a multiple of 4: five indexes take 8 bytes, four stay at 4.
        r.resize((r.size() + 3) / 4 * 4, '\0');
        s += r;
    }
    return s;
}

// Keeps the default 4 x 3 size and four colours, so the data has to describe such a picture unless
// a test means it not to.
Bmp rle(std::string data) {
    Bmp b;
    b.compression = 1;
    b.pixels = std::move(data);
    return b;
}

Bmp uncompressed(const std::vector<std::vector<int>>& top_first) {
    Bmp b;
    // The first row sets the width, so the rows passed in should be equally long.
    b.width = static_cast<int32_t>(top_first.front().size());
    b.height = static_cast<int32_t>(top_first.size());
    b.pixels = rows_of(top_first);
    return b;
}

// RLE8 for 4 x 3: each row a run of 4 (0, 1, 2 from the bottom), the rows ended.
const std::string kRows = bytes_of({4, 0, 0, 0, 4, 1, 0, 0, 4, 2, 0, 0});

// Opening for writing empties an older file of that name, and the file is closed when the function
// returns, so the path can be read at once.
QString write(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const QString path = dir.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

// The reader's own result for a file it takes (nullopt when it refuses the file).
std::optional<QImage> decoded(const std::string& bytes) {
    // Two steps, as a caller has to take them: the header gives the size and the number of
    // colours, and only then can the memory for the pixels and colours be provided.
    const std::optional<IndexedBitmap> header = indexed_bitmap_header(bytes);
    if (!header) return std::nullopt;
    QImage image(header->width, header->height, QImage::Format_Indexed8);
    // A new QImage has unwritten memory; index 0 gives each pixel a defined value before decoding.
    image.fill(0);
    QList<QRgb> colours(header->colours);
    // The line length is passed along because QImage pads its lines: a picture 5 wide has 8 bytes
    // a line.
    if (!decode_indexed_bitmap(bytes, *header, image.bits(), static_cast<size_t>(image.bytesPerLine()), colours.data()))
        return std::nullopt;
    image.setColorTable(colours);
    image.setDotsPerMeterX(header->x_pixels_per_metre);
    image.setDotsPerMeterY(header->y_pixels_per_metre);
    return image;
}

// format: what ours holds; an 8-bit bitmap keeps its indexes and colour table.
void expect_same_as_qimage(const QImage& ours, const QString& path, QImage::Format format = QImage::Format_Indexed8) {
    // Brought to RGB32 so that QImage's result is compared by colour; pixel() on an indexed image
    // likewise gives the colour from its table.
    const QImage qt = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt.isNull());
    EXPECT_EQ(ours.format(), format);
    EXPECT_EQ(ours.size(), qt.size());
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            if (ours.pixel(x, y) != qt.pixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << ours.pixel(x, y) << " against "
                              << qt.pixel(x, y);
                // One differing pixel is enough; a wrong row order would otherwise report nearly
                // the whole picture.
                return;
            }
}

TEST(BitmapFile, SoundEightBitFilesReadAsQImageReadsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Bmp all_colours = uncompressed({{0, 255, 7}, {128, 1, 2}});
    all_colours.colours.clear();
    // A grey ramp with green altered, so the 256 entries differ and swapped channels show: entry 1
    // is 0x01A101.
    for (uint32_t i = 0; i < 256; ++i) all_colours.colours.push_back(i * 0x010101u ^ 0x00A000u);
    all_colours.colours_used = 0;  // 0: all 256
    Bmp gap = rle(kRows);
    // 80, while the table ends at 70: ten zero bytes lie between them.
    gap.offset = 14 + 40 + 16 + 10;  // pixel data some bytes after the colour table
    // Row by row: 3 indexes (padded) and a run; 4 indexes; 3 indexes (padded) and a run.
    Bmp absolute = rle(bytes_of({0, 3, 1, 2, 3, 0, 1, 0, 0, 0, 0, 4, 0, 2, 1, 0, 0, 0, 0, 3, 3, 2, 1, 0, 1, 2, 0, 1}));
    struct Case {
        const char* name;
        Bmp bmp;
    } cases[] = {
        {"uncompressed, rows padded", uncompressed({{0, 1, 2, 3, 0}, {3, 3, 2, 1, 0}, {1, 1, 1, 1, 1}})},
        {"uncompressed, 256 colours", all_colours},
        {"uncompressed, one pixel", uncompressed({{2}})},
        {"runs, rows ended, end of picture", rle(kRows + bytes_of({0, 1}))},
        {"runs, the last row's end ends it", rle(kRows)},
        {"runs, the last row ended by the end of picture", rle(bytes_of({4, 0, 0, 0, 4, 1, 0, 0, 4, 2, 0, 1}))},
        {"runs, the last row ended by the data's end", rle(bytes_of({4, 0, 0, 0, 4, 1, 0, 0, 4, 2}))},
        {"runs split within rows", rle(bytes_of({1, 3, 3, 2, 0, 0, 2, 1, 2, 0, 0, 0, 4, 3, 0, 0}))},
        {"indexes as they are, odd and even counts padded", absolute},
        {"bytes after the end of picture are not read", rle(kRows + bytes_of({0, 1, 9, 9, 9}))},
        {"pixel data after a gap", gap},
    };
    // Each case goes through the reader directly and through read_picture(), so a fault in handing
    // the file over is told apart from one in decoding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bmp.bytes();
        const QString path = write(dir, "picture.bmp", bytes);
        const std::optional<QImage> ours = decoded(bytes);
        ASSERT_TRUE(ours) << "the reader refused it";
        expect_same_as_qimage(*ours, path);
        expect_same_as_qimage(read_picture(path), path);
    }
}

TEST(BitmapFile, TheDemoBackgroundsReadAsQImageReadsThem) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    // The folder is needed here, with no fallback, since the test would have no files to read.
    ASSERT_NE(source, nullptr);
    const QDir folder(QString::fromUtf8(source) + "/examples/demo-project/QEL_MainPictureExt");
    const QStringList names = folder.entryList({"*.bmp"}, QDir::Files);
    // Without this an empty folder would pass.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const std::optional<QImage> ours = decoded(bytes.toStdString());
        ASSERT_TRUE(ours) << "the reader refused it";
        expect_same_as_qimage(*ours, folder.filePath(name));
    }
}

TEST(BitmapFile, OtherAndDamagedFilesAreRefusedAndLeftToQImage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Takes its bitmap by value, so the sound ones stay as they are and each case has one defect.
    auto with = [](Bmp b, auto change) {
        change(b);
        return b;
    };
    // 82 bytes: 70 up to the end of the table and 12 of runs. The cuts at 10, 30 and 60 fall into
    // the file header, the info header and the table.
    const Bmp sound = rle(kRows);
    const Bmp plain = uncompressed({{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 1, 1}});
    struct Case {
        const char* name;
        Bmp bmp;
    } cases[] = {
        {"cut in the file header", with(sound, [](Bmp& b) { b.cut = 10; })},
        {"cut in the info header", with(sound, [](Bmp& b) { b.cut = 30; })},
        {"cut in the colour table", with(sound, [](Bmp& b) { b.cut = 60; })},
        {"no pixel data", with(sound, [](Bmp& b) { b.pixels.clear(); })},
        {"uncompressed, the top row cut short", with(plain, [](Bmp& b) { b.pixels.pop_back(); })},
        {"runs, cut in a pair", rle(bytes_of({4, 0, 0, 0, 4, 1, 0, 0, 4}))},
        {"runs, a row ended early", rle(bytes_of({4, 0, 0, 0, 3, 1, 0, 0, 4, 2, 0, 0}))},
        {"runs, the picture ended early", rle(bytes_of({4, 0, 0, 0, 4, 1, 0, 1}))},
        {"runs, the data ends early", rle(bytes_of({4, 0, 0, 0, 4, 1}))},
        {"runs, a run past the row's end", rle(bytes_of({5, 0, 0, 0, 4, 1, 0, 0, 4, 2, 0, 0}))},
        {"runs, a jump", rle(bytes_of({4, 0, 0, 0, 0, 2, 0, 1, 4, 2, 0, 0}))},
        {"runs, indexes past the row's end", rle(bytes_of({0, 5, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0, 4, 2, 0, 0}))},
        {"runs, indexes cut by the data's end", rle(bytes_of({4, 0, 0, 0, 4, 1, 0, 0, 0, 4, 2, 2}))},
        {"runs, an index without a colour", rle(bytes_of({4, 0, 0, 0, 4, 4, 0, 0, 4, 2, 0, 0}))},
        {"uncompressed, an index without a colour", with(plain, [](Bmp& b) { b.pixels[5] = 9; })},
        {"more than 256 colours", with(sound, [](Bmp& b) { b.colours_used = 257; })},
        {"no width", with(sound, [](Bmp& b) { b.width = 0; })},
        {"rows from the top down", with(plain, [](Bmp& b) { b.height = -3; })},
        {"two planes", with(sound, [](Bmp& b) { b.planes = 2; })},
        {"4 bits a pixel", with(plain, [](Bmp& b) { b.bits = 4; })},
        {"24 bits a pixel", with(plain, [](Bmp& b) { b.bits = 24; })},
        {"4-bit runs", with(sound, [](Bmp& b) { b.compression = 2; })},
        {"pixel data said to lie in the colour table", with(sound, [](Bmp& b) { b.offset = 60; })},
        {"pixel data said to lie past the file's end", with(sound,
                                                            [](Bmp& b) {
                                                                // bytes() pads up to 4000 first, so the cut at 82
                                                                // brings the file back to the length of the sound
                                                                // one, with a header that points past its end.
                                                                b.offset = 4000;
                                                                b.cut = 82;
                                                            })},
        {"an old 12-byte info header", with(sound, [](Bmp& b) { b.info_size = 12; })},
        {"a 108-byte info header", with(sound, [](Bmp& b) { b.info_size = 108; })},
        {"not a bitmap", with(sound, [](Bmp& b) { b.cut = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bmp.bytes();
        const QString path = write(dir, "picture.bmp", bytes);
        // A refusal at the header and one in the pixel data both come back as nullopt.
        EXPECT_FALSE(decoded(bytes)) << "the reader took it";
        // QImage reads what the reader refuses (its pixels may be unwritten memory where
        // the file leaves them open, so only its shape is compared).
        const QImage qt(path);
        // A refused file is not an error for read_picture(): it has to give what QImage makes of
        // it, which may be a null image or a picture.
        const QImage read = read_picture(path);
        EXPECT_EQ(read.isNull(), qt.isNull());
        EXPECT_EQ(read.size(), qt.size());
    }
    // A file of another kind is QImage's.
    QImage other(3, 2, QImage::Format_RGB32);
    other.fill(qRgb(10, 20, 30));
    const QString png = dir.filePath("picture.png");
    ASSERT_TRUE(other.save(png));
    // Loaded by QImage, so it keeps RGB32 instead of the indexed format.
    expect_same_as_qimage(read_picture(png), png, QImage::Format_RGB32);
    // A missing file and an empty path give a null image, which callers have to expect.
    EXPECT_TRUE(read_picture(dir.filePath("missing.bmp")).isNull());
    EXPECT_TRUE(read_picture(QString()).isNull());
}

TEST(PictureLoader, PicturesReadAheadAreThoseReadHere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) {
        // The index i is placed twice, so the four pictures differ and one taken for another would
        // be noticed.
        Bmp b = uncompressed({{i % 4, 1, 2}, {3, i % 4, 0}});
        paths.push_back(write(dir, "p" + std::to_string(i) + ".bmp", b.bytes()));
    }
    // A file that cannot be read goes through the worker too, and take() has to return a null
    // image for it rather than wait on.
    paths.push_back(dir.filePath("missing.bmp"));
    PictureLoader loader;
    loader.read_ahead(paths);
    loader.read_ahead(paths);  // nothing is read twice
    // Taken in another order than read: waiting for one, reading another here.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        SCOPED_TRACE(it->toStdString());
        const QImage taken = loader.take(*it);
        const QImage here = read_picture(*it);
        EXPECT_EQ(taken.isNull(), here.isNull());
        EXPECT_EQ(taken, here);
        // The first take() hands the picture over; a second one still gives the same result.
        EXPECT_EQ(loader.take(*it), here) << "taken again: read again";
    }

    // A file that changed after it was read ahead is read afresh once forgotten, however
    // far the worker had got with it.
    loader.read_ahead({paths[0]});
    Bmp changed = uncompressed({{3, 3, 3}, {3, 3, 3}});
    // Written before forget(): a picture read between the two still counts as old and is dropped,
    // so take() has to see the new file.
    write(dir, "p0.bmp", changed.bytes());
    loader.forget();
    const QImage afresh = loader.take(paths[0]);
    EXPECT_EQ(afresh, read_picture(paths[0]));
    // Index 3 is the colour 0x123456 in the default table; the old file had index 0, red, at this
    // place.
    EXPECT_EQ(QColor(afresh.pixel(0, 0)), QColor(0x12, 0x34, 0x56));

    // Ended while it still has pictures to read.
    PictureLoader busy;
    // The loader goes out of scope right after this, so its destructor has to cope with a worker
    // that still has pictures queued; the test passes by ending.
    busy.read_ahead(paths);
}

}  // namespace
}  // namespace qel
