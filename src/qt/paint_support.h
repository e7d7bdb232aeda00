// What the painters of the control families share: reading the tree without ever
// failing a paint, and the panel's own colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

#include <string>
#include <string_view>

#include "base/value.h"
#include "panel/control.h"
#include "qt/renderer.h"
#include "shared/ports.h"

namespace qel::paint {

// How strongly figures that are no longer current show through (see PanelView::figures_dimmed).
inline constexpr double kDimmedOpacity = 0.35;

// A label's text is a figure when it begins with a digit, signed or not ("1000", "-3",
// "02:28:51", "74.8 %"); names and units are not.
inline bool is_figure(std::string_view text) {
    const size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return false;
    const size_t digit = (text[at] == '-' || text[at] == '+') ? at + 1 : at;
    return digit < text.size() && text[digit] >= '0' && text[digit] <= '9';
}

// The renderer must paint whatever state the tree is in: a property of the wrong
// type reads as the default instead of failing the paint.
inline double number_of(const Control& c, std::string_view property, double fallback = 0) {
    const Value* v = c.find_value(property);
    if (!v) return fallback;
    try {
        return to_double(*v);
    } catch (const RuntimeError&) { return fallback; }
}

inline bool flag_of(const Control& c, std::string_view property, bool fallback = false) {
    const Value* v = c.find_value(property);
    if (!v) return fallback;
    try {
        return to_flag(*v);
    } catch (const RuntimeError&) { return fallback; }
}

inline std::string text_of(const Control& c, std::string_view property) {
    const Value* v = c.find_value(property);
    if (!v) return {};
    try {
        return to_text(*v);
    } catch (const RuntimeError&) { return {}; }
}

// Visits the root and every control below it that is shown: a hidden control and all
// below it are left out, as the paint leaves them out.
template <class F>
void for_each_shown(const Control& root, F&& visit) {
    for_each_control(root, [&](const Control& c) {
        if (!flag_of(c, "Visible", true)) return Walk::Skip;
        visit(c);
        return Walk::Continue;
    });
}

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

inline QColor colour_of(const Control& c, std::string_view property, int32_t fallback) {
    return panel_colour(static_cast<int32_t>(number_of(c, property, fallback)));
}

// Text of a key in the current language, or the fallback when the texts have none.
// Where a label's text lies by its Alignment (0..2 left, right, centre; 3..5 the same
// ends written right to left) on a screen built in that direction; rtl becomes the
// text's own direction.
inline Qt::Alignment label_alignment(const Control& c, bool& rtl) {
    switch (static_cast<int>(number_of(c, "Alignment"))) {
        case 1: return Qt::AlignRight;
        case 2: return Qt::AlignHCenter;
        case 3: rtl = true; return Qt::AlignRight;
        case 4: rtl = true; return Qt::AlignLeft;
        case 5: rtl = true; return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

inline QString text_or(const PanelView& view, const std::string& key, const char* fallback) {
    return qstr(qel::text_or(view.texts, key, fallback));
}

// The smallest text the panel draws, in pixels: smaller reads as smudge at arm's length.
inline constexpr int kMinTextPixels = 9;

// A single line as it fits `width`: the text in its font when it fits; else in a smaller
// font, down to min_pixels (or the font's own size when that is smaller); beyond that
// "###", so that a cut never turns a value into another one ("-99947433" must not show
// as "9994743"). The font's size is in pixels.
struct FittedText {
    QFont font;
    QString text;
};
inline FittedText fit_text(const QFont& font, const QString& text, double width, int min_pixels = kMinTextPixels) {
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || text.isEmpty()) return {font, text};
    const int size = font.pixelSize();
    const int smallest = std::min(size, min_pixels);
    QFont smaller = font;
    // Text widths grow almost linearly with the size; the loop takes care of the rest.
    int pixels = std::max(smallest, static_cast<int>(std::floor(size * width / advance)));
    for (; pixels >= smallest; --pixels) {
        smaller.setPixelSize(std::max(1, pixels));
        if (QFontMetricsF(smaller).horizontalAdvance(text) <= width) return {smaller, text};
    }
    const QString hashes = QStringLiteral("###");
    QFont marks = font;
    while (marks.pixelSize() > 1 && QFontMetricsF(marks).horizontalAdvance(hashes) > width)
        marks.setPixelSize(marks.pixelSize() - 1);
    return {marks, hashes};
}

inline const QColor kHeaderTop(24, 44, 84);
inline const QColor kHeaderBottom(10, 22, 48);
inline const QColor kFooterColour(46, 50, 56);

}  // namespace qel::paint
