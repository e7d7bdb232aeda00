#include "qt/overlay_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "qt/paint_support.h"

namespace qel {

namespace {

using paint::text_or;

// The first control of kind T in the root's tree, the root itself first, below visible
// controls only.
template <class T>
const Control* first_visible(const Control& root) {
    const Control* found = nullptr;
    for_each_control(root, [&](const Control& c) {
        if (&c != &root && !c.visible()) return Walk::Skip;
        if (is<T>(c)) found = &c;
        return found ? Walk::Stop : Walk::Continue;
    });
    return found;
}

QFont panel_font(double pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(9, static_cast<int>(pixels)));
    font.setBold(bold);
    return font;
}

// Whole numbers go through an integer because QString::number(double) keeps six significant
// digits: 1234567 would come out as 1.23457e+06. The number must fit a long long.
QString number_text(double number) {
    return std::floor(number) == number ? QString::number(static_cast<long long>(number)) : QString::number(number);
}

}  // namespace

QString clock_text(double date_time, int date_format) {
    const double day = std::floor(date_time);
    // Rounded, since a fraction of a day seldom holds a second exactly: 0.5 gives 43200, shown as
    // 12:00:00. A fraction such as 0.999999 rounds to 86400, and the clamp turns that into
    // 23:59:59 instead of 24:00:00.
    int seconds = static_cast<int>(std::lround((date_time - day) * 86400.0));
    seconds = std::clamp(seconds, 0, 86399);
    return QStringLiteral("%1  %2:%3:%4")
        .arg(QString::fromStdString(archive_date_text(day, date_format)))
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

namespace {

// The error list's columns in a box: number, time (with the count of repeats), text and
// procedure; mirrored for right to left.
struct ErrorColumns {
    QRectF number, time, text, procedure;
};

ErrorColumns error_columns(const QRectF& box, double row_height, bool right_to_left) {
    const double pad = row_height * 0.4;
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    const double number_w = row_height * 1.6, time_w = row_height * 3.4, procedure_w = inner.width() * 0.28;
    ErrorColumns c;
    c.number = QRectF(inner.left(), 0, number_w, 0);
    c.time = QRectF(c.number.right() + pad, 0, time_w, 0);
    c.procedure = QRectF(inner.right() - procedure_w, 0, procedure_w, 0);
    c.text = QRectF(c.time.right() + pad, 0, c.procedure.left() - c.time.right() - 2 * pad, 0);
    if (right_to_left)
        for (QRectF* r : {&c.number, &c.time, &c.text, &c.procedure})
            r->moveLeft(inner.left() + inner.right() - r->right());
    return c;
}

QFont error_row_font(double row_height) { return panel_font(row_height * 0.5, false); }

// Wrapped at words, and inside a word too long for its line: never cut.
QTextOption wrapped(bool right_to_left) {
    QTextOption option((right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QString error_text(const PanelView& view, const ErrorRow& row) {
    const QString text =
        row.text.empty() ? text_or(view, "Panel.NoText", "(no text)") : QString::fromStdString(row.text);
    if (row.where.empty()) return text;
    return text_or(view, "Panel.ErrorWhere", "%1 in %2").arg(text, QString::fromStdString(row.where));
}

QString error_time(const PanelView& view, const ErrorRow& row) {
    QString time = clock_text(row.time, 0).section(QStringLiteral("  "), 1);
    if (row.count > 1) time += QStringLiteral("  ") + text_or(view, "Panel.ErrorRepeats", "\u00d7%1").arg(row.count);
    return time;
}

// The lines a text takes in a column, at least one.
int lines_of(const QFont& font, const QRectF& column, const QString& text) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapped(false));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(column.width());
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

OverlayGeometry overlay_geometry(const PanelRenderer& renderer, const PanelView& view, int errors,
                                 const std::vector<ErrorRow>* rows) {
    OverlayGeometry g;
    const QSize panel = renderer.size(view);
    if (view.root) {
        if (const Control* header = first_visible<Header>(*view.root)) g.header = renderer.rect_of(view, *header);
        if (const Control* footer = first_visible<Footer>(*view.root)) g.footer = renderer.rect_of(view, *footer);
    }
    if (!g.header.isEmpty()) {
        // Between the title and the error badge (mirrored for right to left).
        const QRectF column = renderer.header_clock_rect(g.header, view.right_to_left);
        const double line = g.header.height() * 0.36;
        g.clock = QRectF(column.left(), g.header.center().y() - line, column.width(), line);
        g.mark = QRectF(column.left(), g.header.center().y() + 1, column.width(), line);
    }
    // The error box: between the header and the footer, never over either.
    const double top = (g.header.isEmpty() ? 0 : g.header.bottom()) + 8;
    const double bottom = (g.footer.isEmpty() ? panel.height() : g.footer.top()) - 8;
    const double margin = panel.width() * 0.05;
    g.row_height = std::max(24.0, panel.height() / 22.0);
    // As tall as its rows need, at most the room between header and footer; the rows
    // beyond that on further pages.
    const double chrome = g.row_height * 2.6;  // the title and the close key's row
    const double room = std::max(0.0, bottom - top - chrome);
    const double width = panel.width() - 2 * margin;
    const ErrorColumns columns = error_columns(QRectF(margin, 0, width, 0), g.row_height, view.right_to_left);
    const QFont font = error_row_font(g.row_height);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < errors; ++i) {
        int lines = 1;
        if (rows) {
            const ErrorRow& row = (*rows)[static_cast<size_t>(i)];
            lines = std::max({lines_of(font, columns.text, error_text(view, row)),
                              lines_of(font, columns.procedure, QString::fromStdString(row.procedure)),
                              lines_of(font, columns.time, error_time(view, row))});
        }
        g.heights.push_back(std::min(room, g.row_height + (lines - 1) * metrics.lineSpacing()));
    }
    double page = 0, tallest = 0;
    for (int i = 0; i < errors; ++i) {
        const double h = g.heights[static_cast<size_t>(i)];
        if (g.pages.empty() || page + h > room + 0.01) {
            g.pages.push_back(i);
            page = 0;
        }
        page += h;
        tallest = std::max(tallest, page);
    }
    g.rows = g.pages.size() > 1 ? g.pages[1] : std::max(errors, 1);
    if (g.pages.size() > 1) tallest = room;
    g.error_box = QRectF(margin, top, width, std::min(bottom - top, chrome + std::max(tallest, g.row_height)));
    g.error_title = QRectF(g.error_box.left(), g.error_box.top(), g.error_box.width(), g.row_height * 1.2);
    const double close_w = std::max(120.0, g.error_box.width() * 0.2);
    const double close_left = view.right_to_left ? g.error_box.left() + 8 : g.error_box.right() - close_w - 8;
    g.error_close = QRectF(close_left, g.error_box.bottom() - g.row_height * 1.25, close_w, g.row_height * 1.1);
    if (g.pages.size() > 1) g.error_page = g.error_close.translated(view.right_to_left ? close_w + 8 : -close_w - 8, 0);
    return g;
}

}  // namespace

OverlayGeometry overlay_geometry(const PanelRenderer& renderer, const PanelView& view, int errors) {
    return overlay_geometry(renderer, view, errors, nullptr);
}

OverlayGeometry overlay_geometry(const PanelRenderer& renderer, const PanelView& view,
                                 const std::vector<ErrorRow>& errors) {
    return overlay_geometry(renderer, view, static_cast<int>(errors.size()), &errors);
}

// Keys are drawn raised; held down they look sunk in: a dark veil with the bevel turned.
void paint_pressed(QPainter& p, const QRectF& r) {
    p.fillRect(r, QColor(0, 0, 0, 90));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 3), QColor(40, 40, 40));
    p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), QColor(40, 40, 40));
    p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), QColor(235, 235, 235));
    p.fillRect(QRectF(r.right() - 2, r.top(), 2, r.height()), QColor(235, 235, 235));
}

namespace {

// ASCII only, unlike QChar::isDigit(): the result guards an index into a table of ten glyphs,
// counted from u'0'.
bool is_ascii_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// The clock's text as drawText() draws it, without laying it out each second: its shape
// (the text with every digit a nought) is laid out once, and the glyphs of the digits
// take the noughts' places. That holds where the font's digits are equally wide and
// each character is one glyph; elsewhere drawText() draws it.
class ClockGlyphs {
public:
    // painted: what is painted now (painter coordinates); glyphs wholly outside it are
    // left out. None: all of them.
    void draw(QPainter& p, const QRectF& r, int flags, const QString& text, const QRegion* painted) {
        // The layout is kept while shape, font, rectangle, flags and direction stay the same; a
        // new second changes only digits and so keeps the shape. Just one layout is held: drawing
        // in turn in two rectangles would lay out the text at each call.
        const QString shape = shape_of(text);
        if (!m_laid_out || m_shape != shape || m_font != p.font() || m_rect != r || m_flags != flags ||
            m_direction != p.layoutDirection())
            lay_out(p, r, flags, shape);
        if (!m_run) {
            p.drawText(r, flags, text);
            return;
        }
        const QList<quint32> shape_glyphs = m_run->glyphIndexes();
        const QList<QPointF> shape_positions = m_run->positions();
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A cell's height is the rectangle's and more: ink above or below it is drawn too.
            if (painted && !painted->intersects(m_cells[i].adjusted(0, -m_cells[i].height(), 0, m_cells[i].height())))
                continue;
            glyphs.push_back(is_ascii_digit(text[i]) ? m_digits[static_cast<size_t>(text[i].unicode() - u'0')]
                                                     : shape_glyphs[i]);
            positions.push_back(shape_positions[i]);
        }
        if (glyphs.isEmpty()) return;
        QGlyphRun run = *m_run;
        // setRawData() does not copy, so both lists must live until the run is drawn. The run is a
        // copy of the cached one, which keeps the glyphs of the noughts.
        run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()));
        p.drawGlyphRun(m_origin, run);
    }

    // Where `after` drawn in r differs from `before` as draw() last drew it there: the
    // cells of the digits that changed; all of r unless only digits changed and the
    // glyphs are drawn in place.
    [[nodiscard]] QRegion changed(const QRectF& r, const QString& before, const QString& after) const {
        const QRect all = r.toAlignedRect();
        // From 12:09:59 to 12:10:00 the cells of the last four digits are returned; equal texts
        // give an empty region. Font and flags are not compared here, so the last draw() must be
        // the one that put the earlier text on the screen.
        if (!m_run || r != m_rect || shape_of(before) != m_shape || shape_of(after) != m_shape) return all;
        QRegion cells;
        for (qsizetype i = 0; i < m_shape.size(); ++i)
            if (before[i] != after[i]) cells += m_cells[i] & all;
        return cells;
    }

private:
    // The text with every digit a nought: what is laid out.
    static QString shape_of(QString text) {
        for (QChar& c : text)
            if (is_ascii_digit(c)) c = u'0';
        return text;
    }

    void lay_out(const QPainter& p, const QRectF& r, int flags, const QString& shape) {
        // The inputs are stored before the checks, and a failed check leaves m_run empty. So an
        // unsuitable font is tried once, not every second, and draw() uses drawText() until an
        // input changes.
        m_laid_out = true;
        m_shape = shape;
        m_font = p.font();
        m_rect = r;
        m_flags = flags;
        m_direction = p.layoutDirection();
        m_run.reset();
        if (m_direction != Qt::LeftToRight) return;
        QTextLayout layout(shape, m_font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Characters and glyphs are paired by index. More than one run, or a different number of
        // glyphs, would break that pairing, as when a second font supplies a character or letters
        // join into a ligature.
        if (runs.size() != 1 || runs.front().glyphIndexes().size() != shape.size()) return;
        const QRawFont raw = runs.front().rawFont();
        const QList<quint32> digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
        if (digits.size() != 10) return;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(digits);
        double digit_left = 0, digit_right = 0;  // the ink of any digit, from its pen position
        for (size_t i = 0; i < 10; ++i) {
            // With unequal advances, a digit other than nought would need the characters after it
            // to move, but their positions are fixed by the shape.
            if (advances[static_cast<qsizetype>(i)] != advances.front()) return;
            m_digits[i] = digits[static_cast<qsizetype>(i)];
            const QRectF ink = raw.boundingRect(m_digits[i]);
            digit_left = std::min(digit_left, ink.left());
            digit_right = std::max({digit_right, ink.right(), advances.front().x()});
        }
        // Where drawText() puts the line: the text's bounding rectangle in r. A text that
        // does not fit drawText() clips to r; it draws such a text itself.
        const QRectF bounds = QFontMetricsF(m_font).boundingRect(r, flags, shape);
        if (!r.contains(bounds)) return;
        m_origin = bounds.topLeft();
        m_run = runs.front();
        // Each character's cell: where its glyph (any digit's, in a digit's place) leaves ink,
        // a pixel more on either side for the edges that antialiasing softens.
        m_cells.clear();
        const QList<quint32> glyphs = m_run->glyphIndexes();
        const QList<QPointF> positions = m_run->positions();
        for (qsizetype i = 0; i < shape.size(); ++i) {
            const QRectF ink = raw.boundingRect(glyphs[i]);
            const bool digit = shape[i] == u'0';
            const double left = digit ? digit_left : std::min(0.0, ink.left());
            const double right = digit ? digit_right : std::max(ink.right(), 0.0);
            // A digit with its pen at 100.3 and ink from -0.5 to 8 reaches from 99.8 to 108.3.
            // Aligned outward that is 99 to 109, and with the extra pixels 98 to 110.
            const double x = m_origin.x() + positions[i].x();
            m_cells.push_back(
                QRectF(x + left, r.top(), right - left, r.height()).toAlignedRect().adjusted(-1, 0, 1, 0));
        }
    }

    bool m_laid_out = false;
    QString m_shape;
    QFont m_font;
    QRectF m_rect;
    int m_flags = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    std::optional<QGlyphRun> m_run;  // the shape's glyphs; none: drawText() draws
    std::array<quint32, 10> m_digits{};
    QList<QRect> m_cells;  // of each character, in painter coordinates
    QPointF m_origin;
};

ClockGlyphs& clock_glyphs() {
    // One instance serves both public clock functions: what clock_text_change() answers depends on
    // the layout draw_clock_text() left here.
    static ClockGlyphs clock;  // painting happens in the GUI thread only
    return clock;
}

// Each part is laid out and drawn only where it reaches into the region painted now.
void paint_header_extras(QPainter& p, const PanelView& view, const Overlay& o, const OverlayGeometry& g,
                         const QRegion& region) {
    if (g.header.isEmpty()) return;
    const Qt::Alignment side = (view.right_to_left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    if (!o.clock.isEmpty() && region.intersects(g.clock.toAlignedRect())) {
        p.setFont(panel_font(g.clock.height() * 0.72, true));
        p.setPen(Qt::white);
        draw_clock_text(p, g.clock, static_cast<int>(side | Qt::TextSingleLine), o.clock, &region);
    }
    const QString mark = QString::fromStdString(o.status.text);
    // Amber: the figures stand still; red: none can be shown; blue: an archived shift.
    QColor fill(255, 190, 0), ink(Qt::black);
    if (o.status.state == "archived") {
        fill = QColor(150, 170, 200);
    } else if (o.status.state == "no-data") {
        fill = QColor(200, 40, 40);
        ink = Qt::white;
    }
    if (mark.isEmpty() || !region.intersects(g.mark.toAlignedRect())) return;
    // A mark wider than its place is drawn smaller, never cut.
    const paint::FittedText fitted =
        paint::fit_text(panel_font(g.mark.height() * 0.66, true), mark, g.mark.width() - g.mark.height());
    p.setFont(fitted.font);
    const double w =
        std::min(g.mark.width(), QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) + g.mark.height());
    const QRectF pill(view.right_to_left ? g.mark.left() : g.mark.right() - w, g.mark.top(), w, g.mark.height());
    p.fillRect(pill, fill);
    p.setPen(ink);
    p.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, fitted.text);
}

void paint_error_box(QPainter& p, const PanelView& view, const Overlay& o, const OverlayGeometry& g) {
    const QRectF& box = g.error_box;
    p.fillRect(box.adjusted(4, 4, 4, 4), QColor(0, 0, 0, 80));  // its shadow on the picture
    p.fillRect(box, QColor(250, 250, 245));
    p.setPen(QPen(QColor(190, 30, 30), 3));
    p.drawRect(box.adjusted(1.5, 1.5, -1.5, -1.5));
    p.fillRect(g.error_title, QColor(190, 30, 30));

    const double pad = g.row_height * 0.4;
    const QTextOption::WrapMode no_wrap = QTextOption::NoWrap;
    const Qt::Alignment start = (view.right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    QTextOption line(start);
    line.setWrapMode(no_wrap);
    p.setFont(panel_font(g.row_height * 0.6, true));
    p.setPen(Qt::white);
    p.drawText(g.error_title.adjusted(pad, 0, -pad, 0),
               text_or(view, "Panel.Errors", "Errors (%1), newest first").arg(o.errors.size()), line);

    const ErrorColumns columns = error_columns(box, g.row_height, view.right_to_left);
    const QFont row_font = error_row_font(g.row_height);
    const double first_line = (g.row_height - QFontMetricsF(row_font).lineSpacing()) / 2;
    const int page = g.pages.empty() ? 0 : std::clamp(o.error_page, 0, static_cast<int>(g.pages.size()) - 1);
    const int from = g.pages.empty() ? 0 : g.pages[static_cast<size_t>(page)];
    const int to = page + 1 < static_cast<int>(g.pages.size()) ? g.pages[static_cast<size_t>(page) + 1]
                                                               : static_cast<int>(o.errors.size());
    const QTextOption text_flags = wrapped(view.right_to_left);
    double top = g.error_title.bottom();
    for (int i = from; i < to && i < static_cast<int>(g.heights.size()); ++i) {
        const ErrorRow& row = o.errors[static_cast<size_t>(i)];
        const double h = g.heights[static_cast<size_t>(i)];
        auto cell = [&](const QRectF& column) {
            return QRectF(column.left(), top + first_line, column.width(), h - first_line);
        };
        if ((i - from) % 2) p.fillRect(QRectF(box.left() + 3, top, box.width() - 6, h), QColor(236, 236, 228));
        QFont bold = row_font;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QColor(160, 20, 20));
        p.drawText(cell(columns.number), number_text(row.number), text_flags);
        p.setFont(row_font);
        p.setPen(QColor(30, 30, 30));
        p.drawText(cell(columns.time), error_time(view, row), text_flags);
        p.drawText(cell(columns.text), error_text(view, row), text_flags);
        p.setPen(QColor(90, 90, 90));
        p.drawText(cell(columns.procedure), QString::fromStdString(row.procedure), text_flags);
        top += h;
    }
    if (!g.error_page.isEmpty()) {
        p.fillRect(g.error_page, QColor(0xC0, 0xC0, 0xC0));
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
        p.drawRect(g.error_page.adjusted(1, 1, -1, -1));
        p.setFont(panel_font(g.error_page.height() * 0.45, true));
        p.setPen(Qt::black);
        p.drawText(g.error_page, Qt::AlignCenter | Qt::TextSingleLine,
                   text_or(view, "Panel.ErrorPage", "Page %1 / %2").arg(page + 1).arg(g.pages.size()));
    }

    p.fillRect(g.error_close, QColor(0xC0, 0xC0, 0xC0));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    p.drawRect(g.error_close.adjusted(1, 1, -1, -1));
    p.setFont(panel_font(g.error_close.height() * 0.45, true));
    p.setPen(Qt::black);
    p.drawText(g.error_close, Qt::AlignCenter | Qt::TextSingleLine, text_or(view, "Panel.Close", "Close"));
}

}  // namespace

void draw_clock_text(QPainter& p, const QRectF& r, int flags, const QString& text, const QRegion* painted) {
    clock_glyphs().draw(p, r, flags, text, painted);
}

// Ask with the rectangle draw_clock_text() last used; another one gives back the whole rectangle.
QRegion clock_text_change(const QRectF& r, const QString& before, const QString& after) {
    return clock_glyphs().changed(r, before, after);
}

void paint_overlay(QPainter& p, const PanelRenderer& renderer, const PanelView& view, const Overlay& overlay) {
    if (!view.root) return;
    paint_overlay(p, view, overlay, overlay_geometry(renderer, view, overlay.errors),
                  QRegion(QRect(QPoint(0, 0), renderer.size(view))));
}

void paint_overlay(QPainter& p, const PanelView& view, const Overlay& overlay, const OverlayGeometry& g,
                   const QRegion& region) {
    if (!view.root) return;
    p.save();
    paint_header_extras(p, view, overlay, g, region);
    if (overlay.errors_shown && !overlay.errors.empty()) paint_error_box(p, view, overlay, g);
    // The veil comes last because the held key may lie in the error box, which would otherwise
    // cover it.
    if (!overlay.pressed.isEmpty()) paint_pressed(p, overlay.pressed);
    p.restore();
}

QRectF PanelRenderer::hit_rect(const PanelView& view, const Hit& hit) const {
    if (!hit.control) return {};
    const QRectF r = rect_of(view, *hit.control);
    switch (hit.kind) {
        case Hit::Kind::Key: return r;
        case Hit::Kind::FooterKey: return footer_key_rect(view, *hit.control, hit.number);
        case Hit::Kind::SelectorShift: {
            const SelectorGeometry g = selector_geometry(view, *hit.control);
            const int row = hit.number - view.selector_first;
            return {g.list.left(), g.list.top() + row * g.row_height, g.list.width(), g.row_height};
        }
        case Hit::Kind::SelectorCancel: return selector_geometry(view, *hit.control).cancel;
        case Hit::Kind::SelectorUp: return selector_geometry(view, *hit.control).up;
        case Hit::Kind::SelectorDown: return selector_geometry(view, *hit.control).down;
        case Hit::Kind::Language: return header_language_rect(r, view.right_to_left);
        case Hit::Kind::Errors: return header_errors_rect(r, view.right_to_left);
        case Hit::Kind::FormulaKey: return formula_key_rect(view);
        default: return {};
    }
}

// The height is a tenth of the panel's but at least 40 pixels, a limit that applies to panels
// lower than 400.
QRectF back_key_rect(const QSizeF& panel) {
    return {panel.width() * 0.3, panel.height() * 0.55, panel.width() * 0.4, std::max(40.0, panel.height() * 0.1)};
}

}  // namespace qel
