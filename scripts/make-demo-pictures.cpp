// Draws the demo project's pictures: the backgrounds of both pictures in both
// colour schemes, the key symbols and the footer pictures, for 800, 1024 and 1280
// pixel screens. Backgrounds are 8-bit run-length BMPs, symbols transparent GIFs,
// so every file stays small. Drawing uses exact colours without antialiasing, so the
// output is the same on every run.
//
//   make-demo-pictures <project folder>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// ---------------------------------------------------------------- file writers

struct Indexed {
    int width = 0, height = 0;
    std::vector<QRgb> palette;    // index 0 is the transparent colour when `transparent`
    // One palette index a pixel, width * height in all, with no padding between rows.
    std::vector<uint8_t> pixels;  // top row first
    bool transparent = false;
};

// Every picture here uses few exact colours, so the palette is simply the colours used.
Indexed index_colours(const QImage& source) {
    // Backgrounds come in as RGB32; after this step their pixels carry full alpha, so the tests
    // below treat both kinds of picture alike.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Indexed out;
    out.width = image.width();
    out.height = image.height();
    QHash<QRgb, uint8_t> index;
    // Gives a colour's palette index, adding the colour when it is new. Indexes follow the order
    // in which colours are first met, row by row from the top, so the same picture gives the same
    // bytes.
    auto slot = [&](QRgb c) -> uint8_t {
        auto it = index.find(c);
        if (it != index.end()) return it.value();
        // An index must fit in one byte. The transparent entry counts towards the 256 too.
        if (out.palette.size() >= 256) {
            std::fprintf(stderr, "more than 256 colours\n");
            std::exit(1);
        }
        out.palette.push_back(c);
        return index[c] = static_cast<uint8_t>(out.palette.size() - 1);
    };
    // A pass of its own, before a colour gets its index: a hole found halfway would come too late,
    // as index 0 would already belong to the first colour drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) < 128) out.transparent = true;
    // Keyed with alpha 0, so opaque black (alpha 255) still gets its own entry and does not turn
    // into a hole.
    if (out.transparent) slot(qRgba(0, 0, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Alpha is cut to two states: below 128 is a hole, anything else is stored as the
            // opaque colour.
            out.pixels.push_back(qAlpha(c) < 128 ? uint8_t{0} : slot(qRgb(qRed(c), qGreen(c), qBlue(c))));
        }
    return out;
}

// Low byte first, as both BMP and GIF store their numbers: 1280 (0x0500) is written as 00 05.
void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, int v) {
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}

// The folder must exist already, as opening a file does not create it. A failed open or a short
// write ends the whole program with code 1, so callers get no result to check.
void write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// BMP with 8-bit run-length compression (BI_RLE8): runs only, rows bottom up.
void write_rle8_bmp(const QString& path, const QImage& image) {
    const Indexed ix = index_colours(image);
    // The pixel data is packed before the headers, because they state its size.
    QByteArray data;
    // A positive height in the header means the bottom row comes first.
    for (int y = ix.height - 1; y >= 0; --y) {
        const uint8_t* row = &ix.pixels[static_cast<size_t>(y) * ix.width];
        // Runs stop at the end of a row. A count fills one byte, so 800 pixels of one colour
        // become runs of 255, 255, 255 and 35, eight bytes in all. A count is at least 1, since a
        // zero there starts an escape such as the end-of-line mark.
        for (int x = 0; x < ix.width;) {
            int n = 1;
            while (x + n < ix.width && n < 255 && row[x + n] == row[x]) ++n;
            data.append(char(n));
            data.append(char(row[x]));
            x += n;
        }
        data.append(char(0));
        data.append(char(0));  // end of line
    }
    data.append(char(0));
    data.append(char(1));  // end of bitmap
    const int colours = static_cast<int>(ix.palette.size());
    // File header, info header and four bytes for each palette entry: with 5 colours the pixels
    // start at byte 74.
    const int offset = 14 + 40 + 4 * colours;
    QByteArray out;
    out.append("BM");
    put32(out, offset + static_cast<int>(data.size()));
    put32(out, 0);
    put32(out, offset);
    // Here the info header starts, and this is its own size. The order and width of the fields
    // below are fixed by the format.
    put32(out, 40);
    put32(out, ix.width);
    put32(out, ix.height);
    // One plane, then 8 bits a pixel.
    put16(out, 1);
    put16(out, 8);
    put32(out, 1);  // BI_RLE8
    put32(out, static_cast<int>(data.size()));
    // Pixels per metre across and down, about 96 dpi.
    put32(out, 3780);
    put32(out, 3780);
    // Colours used and colours that matter. The first tells a reader how long the palette is, so
    // it must agree with the offset above.
    put32(out, colours);
    put32(out, colours);
    // BMP palette entries run blue, green, red and a zero byte, whereas the GIF table below runs
    // red, green, blue.
    for (QRgb c : ix.palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    out.append(data);
    write_file(path, out);
}

// GIF89a with LZW compression; index 0 is transparent when the picture has holes.
void write_gif(const QString& path, const QImage& image) {
    const Indexed ix = index_colours(image);
    // A GIF colour table holds a power of two of entries, two at least. Five colours need bits = 3
    // and a table of 8.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(ix.palette.size())) ++bits;
    const int table = 1 << bits;
    QByteArray out("GIF89a");
    put16(out, ix.width);
    put16(out, ix.height);
    // The top bit announces a global colour table; bits - 1 is given twice, as colour resolution
    // and as table size. For bits = 3 the byte is 0xA2.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < table; ++i) {
        // Entries past the palette are filled with black, as the reader expects the full table
        // size just declared. No pixel refers to them.
        const QRgb c = i < static_cast<int>(ix.palette.size()) ? ix.palette[static_cast<size_t>(i)] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // A graphic control block: its flag says that a transparent index follows, then come a delay
    // of 0, the index 0 that index_colours reserved, and the block's end. It has to stand before
    // the image it applies to.
    if (ix.transparent) {
        out.append("\x21\xF9\x04\x01", 4);
        put16(out, 0);
        out.append(char(0));
        out.append(char(0));
    }
    // The image descriptor: placed at 0,0 over the full size, with no colour table of its own and
    // no interlacing.
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, ix.width);
    put16(out, ix.height);
    out.append(char(0));

    // GIF does not allow a code size below 2, so a picture of one or two colours still starts with
    // 2.
    const int min_code = std::max(2, bits);
    out.append(char(min_code));
    // The two control codes follow the pixel values directly. With min_code 3, pixels are 0 to 7,
    // clear is 8, end is 9 and the first string gets 10.
    const int clear = 1 << min_code, end = clear + 1;
    QByteArray packed;
    uint32_t acc = 0;
    int acc_bits = 0;
    int code_size = min_code + 1;
    // Codes are packed from the low bit up and may straddle bytes. At most 7 bits wait here
    // between calls, so with a 12-bit code the accumulator holds 19 at most and cannot overflow.
    auto emit_code = [&](int code) {
        acc |= static_cast<uint32_t>(code) << acc_bits;
        acc_bits += code_size;
        while (acc_bits >= 8) {
            packed.append(char(acc & 0xFF));
            acc >>= 8;
            acc_bits -= 8;
        }
    };
    // Holds strings of two pixels or more; a single pixel is its own code. Prefix codes stay below
    // 4096, so the key needs no more than 20 bits.
    QHash<uint32_t, int> dict;  // (prefix code << 8 | byte) -> code
    int next = end + 1;
    // Readers expect a clear code first, to set up their own table.
    emit_code(clear);
    int prefix = ix.pixels.empty() ? 0 : ix.pixels[0];
    for (size_t i = 1; i < ix.pixels.size(); ++i) {
        const uint8_t k = ix.pixels[i];
        const uint32_t key = static_cast<uint32_t>(prefix) << 8 | k;
        auto it = dict.find(key);
        // The string is known, so it grows by this pixel and nothing is written yet.
        if (it != dict.end()) {
            prefix = it.value();
            continue;
        }
        emit_code(prefix);
        if (next < 4096) {
            dict.insert(key, next++);
            // The reader builds its table one entry behind this one, so the width grows only once
            // a code that needs the extra bit has been given out. With 3-bit codes, giving out 7
            // makes next 8 and changes nothing; giving out 8 makes it 9, and codes become 4 bits
            // wide.
            if (next > (1 << code_size) && code_size < 12) ++code_size;
        } else {
            // All 4096 codes are taken, so both sides start over. The clear code must go out
            // before code_size is reset, since the reader still expects the old width.
            emit_code(clear);
            dict.clear();
            next = end + 1;
            code_size = min_code + 1;
        }
        // The pixel that broke the match has not been written; it begins the next string.
        prefix = k;
    }
    // The loop writes a string only when the next pixel breaks it, so the last one is still
    // pending here.
    emit_code(prefix);
    emit_code(end);
    // Leftover bits go out as a last byte, its upper bits zero.
    if (acc_bits > 0) packed.append(char(acc & 0xFF));
    // The data is cut into blocks with a length byte in front: 600 bytes become blocks of 255, 255
    // and 90. The zero length after the loop ends the chain.
    for (int i = 0; i < packed.size(); i += 255) {
        const QByteArray block = packed.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    write_file(path, out);
}

// ---------------------------------------------------------------- drawing

struct Screen {
    int width, height;
    // Across and down scale apart, as the screens differ in shape: 1024 x 768 gives 0.8 and 0.75.
    double fx() const { return width / 1280.0; }
    double fy() const { return height / 1024.0; }
    // Design twips (1280 x 1024 at 15 twips a pixel) to this screen's pixels.
    int x(double twips) const { return static_cast<int>(std::floor(twips / 15.0 * fx())); }
    int y(double twips) const { return static_cast<int>(std::floor(twips / 15.0 * fy())); }
};

// The widths also serve as size names in the output files, and main chooses symbol sizes by them.
const Screen kScreens[] = {{800, 600}, {1024, 768}, {1280, 1024}};

struct Scheme {
    // Becomes part of the background's file name.
    const char* letter;  // "H" grey, "F" teal
    QColor background, recess, light, dark, track;
};
const Scheme kSchemes[] = {
    // The grey scheme writes its figures in dark colours: its fields stay light.
    {"H", QColor(0xAA, 0xAA, 0xAA), QColor(0xBC, 0xBE, 0xC2), QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80),
     QColor(0x9A, 0x9C, 0xA0)},
    {"F", QColor(0x00, 0x80, 0x80), QColor(0x00, 0x40, 0x48), QColor(0x00, 0xC0, 0xC0), QColor(0x00, 0x60, 0x40),
     QColor(0x00, 0x6C, 0x6E)},
};

// The painter must be ended before the image is used or returned. Without antialiasing edges stay
// in the exact colours; blended ones would fill the 256-entry palette and blur the line between
// hole and colour.
QPainter& begin(QPainter& p, QImage& image) {
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    return p;
}

// A sunken groove around an area: dark above and left, light below and right.
void groove(QPainter& p, QRect r, const Scheme& s, int width = 2) {
    // The first ring is dark above and left, the second lies one pixel further in with the colours
    // swapped, and together they look like a cut line. With width 1 only the first is drawn, a
    // plain sunken edge.
    for (int i = 0; i < width; ++i) {
        const QRect q = r.adjusted(i, i, -i, -i);
        p.setPen(i == 0 ? s.dark : s.light);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(i == 0 ? s.light : s.dark);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    }
}

// The edge lies inside r, so the field takes up no more room than asked.
void recess(QPainter& p, QRect r, const Scheme& s, const QColor& fill) {
    p.fillRect(r, fill);
    p.setPen(s.dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(s.light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Row tops in pixels as the picture lays its rows out: the first placed by scaling,
// each further one a design pitch lower, snapped down to whole pixels.
std::vector<int> row_tops(const Screen& sc, double first, double pitch, int rows) {
    std::vector<int> tops;
    const float fy = static_cast<float>(sc.fy());
    // Positions stay in twips but are cut to multiples of 15, one pixel. Since each row starts
    // from the cut value, the loss adds up: on 1024 x 768, 4950 with pitch 585 gives 247, 276 and
    // 305, where scaling the third row directly would give 306.
    double t = std::floor(first * fy / 15.0) * 15.0;
    for (int i = 0; i < rows; ++i) {
        if (i > 0) t = std::floor((t + pitch * fy) / 15.0) * 15.0;
        tops.push_back(static_cast<int>(t / 15.0));
    }
    return tops;
}

// Standard picture: production and time groups with counter fields and bar tracks.
QImage standard_background(const Screen& sc, const Scheme& s) {
    QImage image(sc.width, sc.height, QImage::Format_RGB32);
    image.fill(s.background);
    QPainter p;
    begin(p, image);
    const int row_pitch = 585;
    const int row_height = static_cast<int>(std::floor(540 * sc.fy() / 15.0));
    const int bar_height = static_cast<int>(std::floor(360 * sc.fy() / 15.0));
    struct Group {
        double top;
        int rows;
    };
    for (const Group g : {Group{4950, 7}, Group{9990, 6}}) {
        const std::vector<int> rows = row_tops(sc, g.top, row_pitch, g.rows);
        // Bars start 90 twips below their row and are snapped on their own. Both lists start on
        // whole pixels and add the same pitch, so a bar keeps its offset within the row all the
        // way down.
        const std::vector<int> bars = row_tops(sc, g.top + 90, row_pitch, g.rows);
        // Comes to 6, 8 and 11 pixels on the three screens.
        const int pad = std::max(4, sc.y(165));
        const QRect frame(sc.x(150), rows.front() - pad, sc.x(19050) - sc.x(150),
                          rows.back() + row_height + pad - (rows.front() - pad));
        groove(p, frame, s, sc.width >= 1024 ? 2 : 1);
        for (int i = 0; i < g.rows; ++i) {
            // The counter's field and the bar's track, behind the labels the picture places.
            recess(p, QRect(sc.x(6330), rows[i], sc.x(8505) - sc.x(6330), row_height), s, s.recess);
            // The track shows one pixel above and below the bar. Its width is the difference of
            // two scaled edges, not a scaled width, so that the right edge lands where x() puts
            // it: on 800 that is 791 - 359 = 432, while scaling the width alone gives 431.
            recess(p, QRect(sc.x(8625), bars[i] - 1, sc.x(18990) - sc.x(8625), bar_height + 2), s, s.track);
        }
        // The base's length (100 %) as a tick line over the tracks.
        p.setPen(s.light);
        // The base starts at 8640, one design pixel inside the track, and is 8610 long. The line
        // is drawn after the tracks so that they do not cover it, and stops 3 pixels short of the
        // frame's edges.
        const int full = sc.x(8640 + 8610);
        p.drawLine(full, frame.top() + 3, full, frame.bottom() - 3);
    }
    p.end();
    return image;
}

// Efficiency picture: three figure groups with value fields, bar frames, and the
// column of the window parts.
QImage efficiency_background(const Screen& sc, const Scheme& s) {
    QImage image(sc.width, sc.height, QImage::Format_RGB32);
    image.fill(s.background);
    QPainter p;
    begin(p, image);
    struct Group {
        double title, first;
        int rows;
        // Top of the bar frame below the rows, or 0 when the group has none.
        double bar;
    };
    for (const Group g : {Group{3600, 4080, 5, 6195}, Group{6885, 7365, 9, 11100}, Group{11790, 12270, 3, 0}}) {
        const double last = g.first + 405 * g.rows;
        // The groove closes below the bar frame if there is one, else below the last row: the
        // first group ends at 6195 + 405 = 6600, the third at 12270 + 3 * 405 = 13485.
        const double bottom = g.bar > 0 ? g.bar + 405 : last;
        groove(p, QRect(sc.x(120), sc.y(g.title - 60), sc.x(8070) - sc.x(120), sc.y(bottom + 75) - sc.y(g.title - 60)),
               s, sc.width >= 1024 ? 2 : 1);
        for (int i = 0; i < g.rows; ++i) {
            const double top = g.first + 405 * i;
            // Fields fill 15 to 390 of a 405 twip row, which leaves two design pixels between
            // neighbours.
            recess(p, QRect(sc.x(6255), sc.y(top + 15), sc.x(7965) - sc.x(6255), sc.y(top + 390) - sc.y(top + 15)), s,
                   s.recess);
        }
    }
    groove(p, QRect(sc.x(8100), sc.y(3500), sc.x(19110) - sc.x(8100), sc.y(13580) - sc.y(3500)), s,
           sc.width >= 1024 ? 2 : 1);
    p.end();
    return image;
}

QImage transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill is needed even where nothing is drawn.
    image.fill(Qt::transparent);
    return image;
}

QFont bold_font(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Sized in pixels, so the screen's dpi has no say in it.
    f.setPixelSize(std::max(6, pixels));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Draws into the caller's image with a painter of its own, so no other painter may be active on
// it. The scale is a share of the height: 24 pixels high starts at 19. Shrinking stops at 6
// pixels, the least bold_font gives.
void text_icon(QImage& image, const QString& text, const QColor& colour, double scale = 0.8) {
    QPainter p;
    begin(p, image);
    // As large as asked, but never wider than the picture: a cut "123" reads as another number.
    int pixels = static_cast<int>(image.height() * scale);
    while (pixels > 6 && QFontMetrics(bold_font(pixels)).horizontalAdvance(text) > image.width() - 2) --pixels;
    p.setFont(bold_font(pixels));
    p.setPen(colour);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
}

const QColor kInk(0x20, 0x24, 0x2A);
const QColor kBlue(0x1E, 0x5A, 0xC8);
const QColor kRed(0xC8, 0x1E, 0x1E);
const QColor kYellow(0xF0, 0xC8, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGreen(0x1E, 0x96, 0x3C);

// Symbols of the picture's keys, side = the key's inner height on that screen.
QImage symbol(const QString& name, int side, int width = 0) {
    // Without a width the picture is square. The grid follows the side alone, so a wider picture
    // helps only the text symbols, which centre themselves. An unknown name gives a fully
    // transparent picture.
    QImage image = transparent(width > 0 ? width : side, side);
    QPainter p;
    const double u = side / 24.0;  // drawn on a 24-unit grid
    // Rounds to whole pixels, so that filled parts keep sharp edges at small sizes.
    auto R = [&](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u).toRect(); };
    if (name == "Info_") {
        begin(p, image);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(R(1, 1, 22, 22));
        p.fillRect(R(10.5, 10, 3, 9), kWhite);
        p.fillRect(R(10.5, 5, 3, 3), kWhite);
    } else if (name == "Clock_") {
        begin(p, image);
        // At least one pixel wide on small sides: at 14 pixels the scaled pen is still about 1.2.
        p.setPen(QPen(kInk, std::max(1.0, 2 * u)));
        p.setBrush(kWhite);
        p.drawEllipse(R(2, 2, 20, 20));
        // Empty rectangles stand in for points here, so the hands' ends are rounded as the other
        // shapes are.
        p.drawLine(R(12, 12, 0, 0).topLeft(), R(12, 5, 0, 0).topLeft());
        p.drawLine(R(12, 12, 0, 0).topLeft(), R(17, 14, 0, 0).topLeft());
    } else if (name == "Procent_") {
        // text_icon brings its own painter; p has not been started on this path, hence the early
        // return past p.end().
        text_icon(image, QStringLiteral("%"), kInk);
        return image;
    } else if (name == "Number_") {
        text_icon(image, QStringLiteral("123"), kInk);
        return image;
    } else if (name == "EffiUp_" || name == "EffiDown_") {
        begin(p, image);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        const bool up = name == "EffiUp_";
        QPolygonF tri;
        tri << QPointF(3 * u, (up ? 17 : 7) * u) << QPointF(21 * u, (up ? 17 : 7) * u)
            << QPointF(12 * u, (up ? 6 : 18) * u);
        p.drawPolygon(tri);
    } else if (name == "EffiPl_" || name == "EffiMi_") {
        begin(p, image);
        p.fillRect(R(4, 10, 16, 4), kInk);
        if (name == "EffiPl_") p.fillRect(R(10, 4, 4, 16), kInk);
    } else if (name == "More_") {  // the archive: a filing box
        begin(p, image);
        p.fillRect(R(3, 8, 18, 13), QColor(0xB4, 0x82, 0x46));
        p.fillRect(R(2, 4, 20, 5), QColor(0x8C, 0x5A, 0x28));
        p.fillRect(R(8, 12, 8, 3), kInk);
        p.setPen(kInk);
        p.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so it is
        // shrunk by one to keep the outline on the fill's edge.
        p.drawRect(R(3, 8, 18, 13).adjusted(0, 0, -1, -1));
        p.drawRect(R(2, 4, 20, 5).adjusted(0, 0, -1, -1));
    }
    p.end();
    return image;
}

// Footer pictures: pictograms on a 64-unit grid.
QImage footer_picture(const QString& name, int side) {
    QImage image = transparent(side, side);
    QPainter p;
    begin(p, image);
    const double u = side / 64.0;
    // Points keep their fractions, while R rounds to whole pixels.
    auto P = [&](double x, double y) { return QPointF(x * u, y * u); };
    auto R = [&](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u).toRect(); };
    const QPen ink(kInk, std::max(1.0, 3 * u));
    if (name == "F_Alarms") {
        QPolygonF tri;
        tri << P(32, 6) << P(60, 56) << P(4, 56);
        p.setPen(ink);
        p.setBrush(kYellow);
        p.drawPolygon(tri);
        p.fillRect(R(29, 22, 6, 20), kInk);
        p.fillRect(R(29, 46, 6, 6), kInk);
    } else if (name == "F_Rejects") {
        p.setPen(ink);
        p.setBrush(QColor(0xD2, 0xA0, 0x64));
        p.drawRect(R(8, 18, 40, 38));
        p.setPen(QPen(kRed, std::max(2.0, 6 * u)));
        p.drawLine(P(36, 6), P(60, 30));
        p.drawLine(P(60, 6), P(36, 30));
    } else if (name == "F_Report") {
        p.setPen(ink);
        p.setBrush(kWhite);
        p.drawRect(R(12, 4, 40, 56));
        // Six text lines, 8 units apart; the third and the sixth are shorter, like the ends of
        // paragraphs.
        for (int i = 0; i < 6; ++i) p.fillRect(R(18, 12 + 8 * i, i % 3 == 2 ? 18 : 28, 3), kInk);
    } else if (name == "F_Trend") {
        p.setPen(ink);
        p.drawLine(P(6, 6), P(6, 58));
        p.drawLine(P(6, 58), P(60, 58));
        p.setPen(QPen(kGreen, std::max(2.0, 5 * u)));
        QPolygonF line;
        line << P(10, 48) << P(22, 36) << P(32, 42) << P(44, 22) << P(58, 14);
        p.drawPolyline(line);
    } else if (name == "F_Settings" || name == "F_Service") {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        QPolygonF gear;
        // 32 points, 11.25 degrees apart: two on radius 28, then two on 21, which repeats eight
        // times and gives eight teeth.
        for (int i = 0; i < 32; ++i) {
            const double a = i * M_PI / 16, r = (i % 4 < 2) ? 28 : 21;
            gear << P(32 + r * std::cos(a), 32 + r * std::sin(a));
        }
        p.drawPolygon(gear);
        p.setBrush(name == "F_Settings" ? QColor(0xC0, 0xC0, 0xC0) : kYellow);
        p.drawEllipse(R(22, 22, 20, 20));
    } else if (name.startsWith("F_Exit")) {
        p.setPen(ink);
        p.setBrush(QColor(0x8C, 0x5A, 0x28));
        p.drawRect(R(8, 6, 28, 52));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        QPolygonF arrow;
        arrow << P(28, 26) << P(44, 26) << P(44, 16) << P(62, 32) << P(44, 48) << P(44, 38) << P(28, 38);
        p.drawPolygon(arrow);
    } else if (name.startsWith("Machinesymbol")) {
        p.setPen(ink);
        p.setBrush(QColor(0x3C, 0x78, 0xB4));
        p.drawRect(R(6, 18, 52, 30));
        p.setBrush(kWhite);
        p.drawEllipse(R(12, 46, 12, 12));
        p.drawEllipse(R(40, 46, 12, 12));
    }
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is made, as that is when Qt picks its platform.
    // The tool then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts need this object, though no event loop is run. Qt also takes its own options out of
    // argc and argv here, so the count tested next covers what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-demo-pictures <project folder>\n");
        return 2;
    }
    const QDir project(QString::fromLocal8Bit(argv[1]));
    // Not a folder but a folder plus the start of a file name: the first background becomes
    // QEL_MainPictureExt/QEL_MainPictureExtNorm_H_800.bmp.
    const QString lib = project.filePath(QStringLiteral("QEL_MainPictureExt/QEL_MainPictureExt"));
    const QString standard = project.filePath(QStringLiteral("Standard/"));
    // Both folders must be there before the first write_file call. Ones that exist already are
    // left as they are.
    QDir().mkpath(project.filePath(QStringLiteral("QEL_MainPictureExt")));
    QDir().mkpath(standard);

    for (const Screen& sc : kScreens) {
        const QString res = QString::number(sc.width);
        for (const Scheme& s : kSchemes) {
            write_rle8_bmp(lib + "Norm_" + s.letter + "_" + res + ".bmp", standard_background(sc, s));
            write_rle8_bmp(lib + "Effi_" + s.letter + "_" + res + ".bmp", efficiency_background(sc, s));
        }
        // Shift keys are 43 x 44 pixels (26 x 27 on 800), the efficiency keys 29 (17) high.
        const int archive_side = sc.width == 800 ? 20 : 34;
        const int key_side = sc.width == 800 ? 14 : (sc.width == 1024 ? 22 : 24);
        write_gif(lib + "More_" + res + ".gif", symbol(QStringLiteral("More_"), archive_side));
        // Clock_ and Number_ are left out here, because they need the special size worked out
        // below.
        for (const char* name : {"Info_", "Procent_", "EffiUp_", "EffiDown_", "EffiPl_", "EffiMi_"})
            write_gif(lib + name + res + ".gif", symbol(QString::fromLatin1(name), key_side));
        // The count and time symbols also head a window part's second column, a 22 x 19 pixel
        // place whose box shows its first 16 rows on 1024 and rows 1 to 15 on 800.
        for (const char* name : {"Clock_", "Number_"}) {
            const QRect shown =
                sc.width == 800 ? QRect(0, 1, 22, 15) : (sc.width == 1024 ? QRect(0, 0, 22, 16) : QRect(0, 0, 22, 19));
            // Reaches down to the last row shown. On 800 the area covers rows 1 to 15, so the
            // picture is 16 high with row 0 left clear; the others are 16 and 19 high.
            QImage image = transparent(22, shown.bottom() + 1);
            QPainter p;
            begin(p, image);
            const bool text = QLatin1String(name) == QLatin1String("Number_");
            // The text gets the full 22 pixels of width, since in a square of 15 "123" would have
            // to shrink further. The clock stays square and is centred: on 800 it starts at (22 -
            // 15) / 2 = 3.
            const QImage sym = symbol(QString::fromLatin1(name), shown.height(), text ? shown.width() : 0);
            p.drawImage(shown.left() + (shown.width() - sym.width()) / 2, shown.top(), sym);
            p.end();
            write_gif(lib + name + res + ".gif", image);
        }
        const int footer_side = sc.width == 800 ? 40 : (sc.width == 1024 ? 52 : 64);
        // A picture of holes only: its palette is the single transparent entry.
        write_gif(standard + "empty_" + res + ".gif", transparent(footer_side, footer_side));
        write_gif(standard + "F_Exit_" + res + ".gif", footer_picture(QStringLiteral("F_Exit"), footer_side));
        write_gif(standard + "Machinesymbol_Wrapper A_" + res + ".gif",
                  footer_picture(QStringLiteral("Machinesymbol"), footer_side));
    }
    // The footer pictures of the settings file name one file for every screen size.
    for (const char* name : {"F_Alarms", "F_Rejects", "F_Report", "F_Trend", "F_Settings", "F_Service"})
        write_gif(standard + name + ".gif", footer_picture(QString::fromLatin1(name), 64));
    return 0;
}
