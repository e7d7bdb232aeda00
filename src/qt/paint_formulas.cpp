// The key in the info panel's corner that switches its formulas between letters and this
// shift's numbers, and the repaint of the rows it changed.
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "qt/paint_support.h"
#include "qt/renderer.h"

namespace qel {

QRectF PanelRenderer::formula_key_rect(const PanelView& view) const {
    const FormulaView& f = view.formulas;
    if (!f.panel || !f.heading || !f.look) return {};
    const QRectF panel = rect_of(view, *f.panel);
    const QRectF heading = rect_of(view, *f.heading);
    // In the heading's row (below it the formulas begin), at the end its text does not
    // start from, as far from the panel's edge as the heading is from the other edge.
    const double height = std::floor(heading.height());
    if (height < 8) return {};
    const double width = std::round(height * 1.8);
    bool rtl = view.right_to_left;
    const Qt::Alignment text = paint::label_alignment(*f.heading, rtl);
    const bool text_from_left = text == Qt::AlignLeft || (text == Qt::AlignHCenter && !rtl);
    const double left = text_from_left ? panel.right() - (heading.left() - panel.left()) - width
                                       : panel.left() + (panel.right() - heading.right());
    return {std::round(left), std::round(heading.top()), width, height};
}

void PanelRenderer::paint_formula_key(QPainter& p, const PanelView& view) {
    const QRectF r = formula_key_rect(view);
    if (r.isEmpty() || outside_region(r)) return;
    const Control& look = *view.formulas.look;
    (void)paint_key_face(p, look, r, false);
    // As large as the face allows: the info keys' symbols are pictures, this key has its text.
    const QRectF content = r.adjusted(3, 1, -3, -1);
    QFont font = font_of(view, look);
    font.setPixelSize(std::max(paint::kMinTextPixels, static_cast<int>(content.height() * 0.75)));
    // What a press shows: numbers put in, or the letters again. No language needed.
    paint_key_caption(p, font, r, content, view.formulas.numbers ? QStringLiteral("abc") : QStringLiteral("123"),
                      Qt::black);
}

QRegion PanelRenderer::formula_changes(const PanelView& view) {
    QRegion changed;
    const auto& now = view.formulas.rows;
    if (now == m_formula_rows) return changed;
    for (const auto& [label, text] : now) {
        const auto before = m_formula_rows.find(label);
        if (before == m_formula_rows.end() || before->second != text) changed += rect_of(view, *label).toAlignedRect();
    }
    m_formula_rows = now;
    return changed;
}

}  // namespace qel
