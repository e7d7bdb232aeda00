#include "qt/insight_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <string>
#include <string_view>

#include "qt/paint_support.h"

namespace qel {

namespace {

using namespace paint;

// The shown control of the tree with that base name and index; null when none is shown.
const Control* shown_control(const Control& root, std::string_view base, int index) {
    const Control* found = nullptr;
    for_each_control(root, [&](const Control& c) {
        if (&c != &root && !flag_of(c, "Visible", true)) return Walk::Skip;
        if (c.index() == index && c.base_name() == base) found = &c;
        return found ? Walk::Stop : Walk::Continue;
    });
    return found;
}

// Where a label's line of text lies across its rectangle r, as its painter aligns it.
std::pair<double, double> text_span(const PanelRenderer& renderer, const PanelView& view, const Control& label,
                                    const QRectF& r) {
    std::string text = text_of(label, "Caption");
    if (const auto* language_label = as<LanguageLabel>(&label)) {
        try {
            text = to_text(language_label->shown_text(view.texts));
        } catch (const RuntimeError&) {}
    }
    const QRectF box = r.adjusted(2, 0, -2, 0);
    const double width =
        text.empty()
            ? 0
            : std::min(box.width(), QFontMetricsF(renderer.font_of(view, label)).horizontalAdvance(qstr(text)));
    switch (static_cast<int>(number_of(label, "Alignment"))) {
        case 1:
        case 3: return {box.right() - width, box.right()};
        case 2:
        case 5: return {box.center().x() - width / 2, box.center().x() + width / 2};
        default: return {box.left(), box.left() + width};
    }
}

}  // namespace

QRegion InsightGeometry::region() const {
    QRegion r;
    for (const QRectF& m : marks) r += m.toAlignedRect().adjusted(-1, -1, 1, 1);
    for (const Delta& d : deltas) r += d.box.toAlignedRect().adjusted(-1, -1, 1, 1);
    return r;
}

InsightGeometry insight_geometry(const PanelRenderer& renderer, const PanelView& view, const InsightState& state) {
    InsightGeometry g;
    g.right_to_left = view.right_to_left;
    g.dimmed = view.figures_dimmed;
    // An open archive list lies over the picture, which is not operable beneath it.
    if (!view.root || renderer.selector_rows(view) > 0) return g;
    for (const InsightMarks& m : state.marks) {
        const Control* bar = shown_control(*view.root, "BalkenPic", m.bar);
        if (!bar) continue;
        // The bar's boxes are drawn from the inner edge of its frame, as its drawing is.
        const QRectF r = renderer.rect_of(view, *bar);
        const double frame = PanelGeometry::frame_px(*bar);
        const QRectF inner = r.adjusted(frame, frame, -frame, -frame);
        for (const double x : m.x) {
            const double at = inner.left() + x / view.twips_x;
            // A share above the whole lies beyond the bar, where nothing of it is drawn.
            if (at < inner.left() || at > inner.right() + 1) continue;
            g.marks.push_back(QRectF(at - 2, r.top(), 4, r.height()));
        }
    }
    for (const InsightDelta& d : state.deltas) {
        const Control* value = shown_control(*view.root, "Wert", d.row);
        if (!value) continue;
        const Control* description = shown_control(*view.root, "BeschText", d.row);
        const QRectF v = renderer.rect_of(view, *value);
        const QFont font = renderer.font_of(view, *value);
        const QString text = qstr(d.text);
        const double pad = std::max(3.0, QFontMetricsF(font).height() * 0.35);
        const double natural = QFontMetricsF(font).horizontalAdvance(text);
        const QRectF said = description ? renderer.rect_of(view, *description) : QRectF();
        const bool before = description ? said.center().x() < v.center().x() : !view.right_to_left;
        // The room between the description's text and the value.
        double from = before ? v.left() - pad - natural : v.right() + pad;
        double to = before ? v.left() - pad : v.right() + pad + natural;
        if (description) {
            const auto [text_left, text_right] = text_span(renderer, view, *description, said);
            if (before) from = std::max(from, text_right + pad);
            else to = std::min(to, text_left - pad);
        }
        if (to - from < 1) continue;
        // A smaller font down to two thirds of the value's, never "###" for a change.
        const FittedText fitted = fit_text(font, text, to - from, std::max(kMinTextPixels, font.pixelSize() * 2 / 3));
        if (fitted.text != text) continue;
        const double width = QFontMetricsF(fitted.font).horizontalAdvance(text);
        const double left = before ? to - width : from;
        g.deltas.push_back({QRectF(left, v.top(), width, v.height()), text, fitted.font, panel_colour(d.colour),
                            before ? Qt::AlignRight : Qt::AlignLeft});
    }
    return g;
}

void paint_insight(QPainter& p, const InsightGeometry& g) {
    if (g.marks.empty() && g.deltas.empty()) return;
    p.save();
    if (g.dimmed) p.setOpacity(kDimmedOpacity);
    // A dark line between two light edges shows on the green, red, yellow and white boxes.
    for (const QRectF& m : g.marks) {
        p.fillRect(m, QColor(250, 250, 250));
        p.fillRect(m.adjusted(1, 0, -1, 0), QColor(20, 20, 20));
    }
    for (const InsightGeometry::Delta& d : g.deltas) {
        QTextOption option(d.alignment | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        // Right to left the sign stands after the number, as the value's text mirrors.
        option.setTextDirection(g.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        p.setFont(d.font);
        p.setPen(d.colour);
        p.drawText(d.box, d.text, option);
    }
    p.restore();
}

}  // namespace qel
