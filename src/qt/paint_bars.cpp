// Painters of the bars around the pictures: footer, header and the archive selector.
#include "qt/renderer.h"

#include <QLinearGradient>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <tuple>

#include "qt/paint_support.h"

namespace qel {

using namespace paint;

// Turns the key's slot, held in twips relative to the footer, into panel pixels: each value is
// divided by the view's twips per pixel and added to the bar's corner. At 15 twips a pixel, a slot
// x of 300 lies 20 pixels right of the bar's left edge. A control that is no footer, a key for
// which key_slot() throws a RuntimeError and a slot without area all give an empty rectangle,
// which paint_footer() skips.
QRectF PanelRenderer::footer_key_rect(const PanelView& view, const Control& footer, int key) const {
    const auto* bar = as<Footer>(&footer);
    if (!bar) return {};
    std::array<double, 4> slot{};
    try {
        slot = bar->key_slot(key);
    } catch (const RuntimeError&) { return {}; }
    const auto [x, y, w, h] = slot;
    if (w <= 0 || h <= 0) return {};
    const QRectF r = rect_of(view, footer);
    return {r.left() + x / view.twips_x, r.top() + y / view.twips_y, w / view.twips_x, h / view.twips_y};
}

// The bar's ground is painted whatever the control is; keys follow only for a real Footer. Each
// key is built up from recess or face, then bevel, then picture or number, so later steps cover
// earlier ones.
void PanelRenderer::paint_footer(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    p.fillRect(r, kFooterColour);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kFooterColour.lighter(160));
    const auto* bar = as<Footer>(&c);
    if (!bar) return;
    for (const int k : Footer::kShown) {
        const QRectF s = footer_key_rect(view, c, k);
        if (s.isEmpty()) continue;
        const bool enabled = bar->key_in_use(k);
        const bool pressed = flag_of(c, indexed_name("KeyPressed", k));
        if (!enabled) {  // an unused key: an empty recess in the bar
            p.fillRect(s, kFooterColour.darker(130));
            continue;
        }
        QColor face = colour_of(c, indexed_name("KeyColourShown", k), 0xC0C0C0);
        // Darkened before the bevel colours are taken from it, so a pressed key's edges darken
        // along with its face.
        if (pressed) face = face.darker(125);
        p.fillRect(s, face);
        // Light falls from the top left: a raised key has its light edge there and its dark one
        // opposite. Swapping the two makes a pressed key look sunk in.
        const QColor light = face.lighter(150), dark = face.darker(200);
        const QColor tl = pressed ? dark : light, br = pressed ? light : dark;
        p.fillRect(QRectF(s.left(), s.top(), s.width(), 2), tl);
        p.fillRect(QRectF(s.left(), s.top(), 2, s.height()), tl);
        // Drawn after the top and left strips, so these two win at the top right and bottom left
        // corners where they cross.
        p.fillRect(QRectF(s.left(), s.bottom() - 2, s.width(), 2), br);
        p.fillRect(QRectF(s.right() - 2, s.top(), 2, s.height()), br);
        // The 4 pixel inset leaves 2 pixels between content and bevel. A pressed key's content
        // moves by 1 with the face and still stays 1 pixel clear of the far edges.
        QRectF content = s.adjusted(4, 4, -4, -4);
        if (pressed) content.translate(1, 1);
        const QImage img = picture(footer_key_picture(view, c, k));
        if (!img.isNull()) {
            paint_symbol(p, img, content, false);
        } else {
            // A key without a picture shows its number (the help key a question mark).
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setPixelSize(std::max(8, static_cast<int>(content.height() * 0.45)));
            p.save();
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(content, Qt::AlignCenter, k == 21 ? QStringLiteral("?") : QStringLiteral("F%1").arg(k));
            p.restore();
        }
    }
}

// The language and the error badge stand at the end of the title: on the right, or
// on the left when the language runs right to left.
QRectF PanelRenderer::header_language_rect(const QRectF& header, bool rtl) const {
    // Sizes follow the header's height, with at least 90 pixels of width for the language name.
    // For an 800 by 50 header read left to right: h is 28, w is 95.2, pad is 12.5, so the field
    // starts at 692.3.
    const double h = header.height() * 0.56, w = std::max(h * 3.4, 90.0), pad = header.height() * 0.25;
    return {rtl ? header.left() + pad : header.right() - w - pad, header.center().y() - h / 2, w, h};
}

// Placed from the language field, towards the title. In the 800 by 50 example it is 56 wide with a
// gap of 11.2 and starts at 625.1. The place is the same whether or not there are errors, so title
// and clock do not move when the badge appears.
QRectF PanelRenderer::header_errors_rect(const QRectF& header, bool rtl) const {
    const QRectF lang = header_language_rect(header, rtl);
    const double w = lang.height() * 2.0, gap = lang.height() * 0.4;
    return {rtl ? lang.right() + gap : lang.left() - gap - w, lang.top(), w, lang.height()};
}

// Placed from the error badge in turn, at most 40% of the header wide. In the 800 by 50 example
// the width is 275 and the left edge 335.1. paint_header() draws no clock here; it only ends the
// title before this place.
QRectF PanelRenderer::header_clock_rect(const QRectF& header, bool rtl) const {
    const QRectF badge = header_errors_rect(header, rtl);
    const double width = std::min(header.height() * 5.5, header.width() * 0.4);
    const double gap = header.height() * 0.3;
    return {rtl ? badge.right() + gap : badge.left() - gap - width, header.top(), width, header.height()};
}

// The ground is filled on every call, while each text is first checked against the region being
// painted. All horizontal places come from the header_*_rect() methods, which mirror for right to
// left.
void PanelRenderer::paint_header(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kHeaderTop);
    g.setColorAt(1, kHeaderBottom);
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), QColor(200, 150, 30));

    std::string title = text_of(c, "Caption");
    if (title.empty()) title = view.title;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(10, static_cast<int>(r.height() * 0.38)));
    // The side is already chosen from the reading direction; AlignAbsolute keeps Qt from mirroring
    // it a second time.
    QTextOption title_option((view.right_to_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                             Qt::AlignVCenter);
    title_option.setWrapMode(QTextOption::NoWrap);
    p.save();
    p.setFont(font);
    p.setPen(Qt::white);
    const bool rtl = view.right_to_left;
    const QRectF errors = header_errors_rect(r, rtl);
    const double pad = r.height() * 0.3;
    // The title ends before the clock; a long machine name is drawn smaller, never over it.
    const QRectF clock = header_clock_rect(r, rtl);
    const QRectF title_rect =
        rtl ? QRectF(clock.right() + pad, r.top(), r.right() - clock.right() - 2 * pad, r.height())
            : QRectF(r.left() + pad, r.top(), clock.left() - r.left() - 2 * pad, r.height());
    // Texts outside what is painted now are not laid out (each is clipped to its rectangle);
    // nor is the title when its glyphs, as wide as last measured, stop short of it.
    if (!outside_region(title_rect)) {
        const QString text = qstr(title);
        // Measured once while it fits (the clock repaints the header every second).
        const FittedText fitted = text_width(font, text) <= title_rect.width()
                                      ? FittedText{font, text}
                                      : fit_text(font, text, title_rect.width());
        // The glyph box reaches one header height beyond the measured text at either end: the
        // height added here covers the far end, the one in the rectangle below the near end.
        const double width = text_width(fitted.font, fitted.text) + r.height();  // and room for overhangs
        const QRectF glyphs(rtl ? title_rect.right() - width : title_rect.left() - r.height(), r.top(),
                            width + r.height(), r.height());
        if (!outside_region(glyphs)) {
            p.setFont(fitted.font);
            p.drawText(title_rect, fitted.text, title_option);
            p.setFont(font);
        }
    }

    const QRectF lang = header_language_rect(r, rtl);
    // Language and badge are skipped only together: if either is touched, both are drawn, the
    // badge in the small font set for the language. This early way out needs its own restore() to
    // match the save() above.
    if (outside_region(lang) && (view.error_count <= 0 || outside_region(errors))) {
        p.restore();
        return;
    }
    p.fillRect(lang, QColor(40, 70, 120));
    p.setPen(QPen(QColor(140, 170, 220), 1));
    p.drawRect(lang.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(std::max(9, static_cast<int>(lang.height() * 0.55)));
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(lang, Qt::AlignCenter | Qt::TextSingleLine, qstr(view.language_name));

    if (view.error_count > 0) {
        p.fillRect(errors, QColor(190, 30, 30));
        p.setPen(Qt::white);
        p.drawText(errors, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("! %1").arg(view.error_count));
    }
    p.restore();
}

// Lays out the archive list box in panel pixels, from the top down: title, rows with the paging
// keys beside them, cancel key. Painting and selector_rows() both take their measures from here,
// so the number of rows shown and the number reported agree.
PanelRenderer::SelectorGeometry PanelRenderer::selector_geometry(const PanelView& view, const Control& selector) const {
    const QSize panel = size(view);
    const QRectF own = rect_of(view, selector);
    SelectorGeometry g;
    g.row_height = std::max(18.0, panel.height() / 26.0);
    const double width = std::clamp(std::max(own.width(), panel.width() * 0.42), 160.0, panel.width() - 8.0);
    // Never over the footer: a long list pages inside the box instead.
    double floor = panel.height();
    // Finds the highest top edge among the visible footers; without one, the panel's bottom edge
    // remains the limit.
    if (view.root)
        for_each_control(*view.root, [&](const Control& c) {
            if (!c.visible()) return Walk::Skip;
            if (is<Footer>(c)) floor = std::min(floor, rect_of(view, c).top());
            return Walk::Continue;
        });
    const double max_height = std::min(panel.height() * 0.72, floor - 8.0);
    // The 2.6 rows are the title's 1.2, the cancel key's 1.0 and a gap of 0.2 above and below that
    // key.
    const double chrome = g.row_height * 2.6;  // title and the cancel row
    // On a panel 768 high with the footer at 700, a row is 29.5 and the box at most 553 high,
    // which leaves room for 16 rows.
    g.rows = std::max(1, static_cast<int>((max_height - chrome) / g.row_height));
    // A short list shrinks the box; an empty one keeps a single row, where paint_selector() writes
    // its message.
    g.rows = std::min<int>(g.rows, std::max<int>(1, static_cast<int>(view.archived.size())));
    const double height = chrome + g.rows * g.row_height;
    double left = own.center().x() - width / 2;
    left = std::clamp(left, 4.0, panel.width() - width - 4.0);
    // The inner max keeps the clamp's upper bound from falling below its lower one when the box
    // nearly fills the space above the footer.
    double top = std::clamp(own.top(), 4.0, std::max(4.0, floor - height - 4.0));
    g.box = QRectF(left, top, width, height);
    g.title = QRectF(left, top, width, g.row_height * 1.2);
    // The paging keys stand at the end of the rows: on the right, or on the left when the
    // screen runs right to left.
    const double list_left = view.right_to_left ? left + 6 + g.row_height : left + 6;
    // The width gives up 6 pixels at each side and one row height for the column of paging keys,
    // which are 2 pixels narrower to leave a gap.
    g.list = QRectF(list_left, g.title.bottom(), width - 12 - g.row_height, g.rows * g.row_height);
    const double keys_left = view.right_to_left ? left + 6 : g.list.right() + 2;
    g.up = QRectF(keys_left, g.list.top(), g.row_height - 2, g.row_height);
    g.down = QRectF(keys_left, g.list.bottom() - g.row_height, g.row_height - 2, g.row_height);
    g.cancel =
        QRectF(left + width / 2 - width * 0.2, g.list.bottom() + g.row_height * 0.2, width * 0.4, g.row_height * 1.0);
    return g;
}

// Gives 0 while no selector is both active and visible.
int PanelRenderer::selector_rows(const PanelView& view) const {
    if (!view.root) return 0;
    int rows = 0;
    for_each_control(*view.root, [&](const Control& c) {
        if (is<ShiftSelect>(c) && flag_of(c, "Active") && flag_of(c, "Visible", true))
            rows = selector_geometry(view, c).rows;
    });
    return rows;
}

QRectF PanelRenderer::paint_selector(QPainter& p, const PanelView& view, const Control& c) {
    const SelectorGeometry g = selector_geometry(view, c);
    // The veil comes before the region check because it covers the whole panel: a paint beside the
    // box must still be dimmed.
    p.fillRect(QRect(QPoint(0, 0), size(view)), selector_veil());
    // A paint of a region beside the box (the header's clock) lays out none of its texts.
    if (outside_region(g.box)) return g.box;
    p.save();
    p.fillRect(g.box, QColor(236, 236, 236));
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.drawRect(g.box.adjusted(1, 1, -1, -1));
    p.fillRect(g.title.adjusted(2, 2, -2, 0), kHeaderTop);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(9, static_cast<int>(g.row_height * 0.6)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(g.title, Qt::AlignCenter, text_or(view, "QELShiftSelect.Title", "Archived shifts"));

    font.setBold(false);
    p.setFont(font);
    const int format = static_cast<int>(number_of(c, "DateFormat", 1));
    const QString shift_word = text_or(view, "QELShiftSelect.Shift", "Shift");
    // Keeps the first row within the list even if the list is shorter than the view's position:
    // with 10 shifts, 15 becomes 9. An empty list gives 0.
    const int first = std::clamp(view.selector_first, 0, std::max(0, static_cast<int>(view.archived.size()) - 1));
    const bool rtl = view.right_to_left;
    if (view.archived.empty()) {
        p.setPen(Qt::black);
        p.drawText(g.list, Qt::AlignCenter, text_or(view, "QELShiftSelect.None", "No archived shifts"));
    }
    // Ends at the list's end, so a last page may be partly blank: with 10 shifts, 5 rows and first
    // at 8, two are drawn.
    for (int row = 0; row < g.rows && first + row < static_cast<int>(view.archived.size()); ++row) {
        const ArchivedShift& s = view.archived[static_cast<size_t>(first + row)];
        const QRectF line(g.list.left(), g.list.top() + row * g.row_height, g.list.width(), g.row_height);
        if (outside_region(line)) continue;
        p.fillRect(line.adjusted(0, 1, 0, -1), row % 2 ? QColor(222, 226, 232) : QColor(246, 246, 246));
        p.setPen(Qt::black);
        const QString text =
            QStringLiteral("%1    %2 %3").arg(qstr(archive_date_text(s.date, format)), shift_word).arg(s.shift);
        QTextOption option((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(rtl ? line.adjusted(4, 0, -8, 0) : line.adjusted(8, 0, -4, 0), text, option);
    }
    // With 20 shifts and 8 rows, paging down is offered at first 11 but not at 12, where the last
    // shift is already in sight. A key that cannot page is greyed, not left out.
    const bool can_up = first > 0;
    const bool can_down = first + g.rows < static_cast<int>(view.archived.size());
    for (const auto& [rect, enabled, glyph] :
         {std::tuple{g.up, can_up, QStringLiteral("▲")}, std::tuple{g.down, can_down, QStringLiteral("▼")}}) {
        p.fillRect(rect, enabled ? QColor(190, 196, 206) : QColor(225, 225, 225));
        p.setPen(enabled ? Qt::black : Qt::gray);
        p.drawText(rect, Qt::AlignCenter, glyph);
    }
    p.fillRect(g.cancel, QColor(200, 200, 200));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(g.cancel.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::black);
    p.drawText(g.cancel, Qt::AlignCenter, text_or(view, "QELShiftSelect.Cancel", "Cancel"));
    p.restore();
    return g.box;
}

}  // namespace qel
