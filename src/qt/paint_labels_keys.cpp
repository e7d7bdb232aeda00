// Painters of labels, language labels and keys.
#include "qt/renderer.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>

#include "qt/paint_support.h"

namespace qel {

using namespace paint;

namespace {
// A key's face inside its one-pixel border (none on a tiny key).
QRectF key_inner(const QRectF& r) { return r.width() > 8 && r.height() > 8 ? r.adjusted(1, 1, -1, -1) : r; }
}  // namespace

void PanelRenderer::paint_label(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    const auto* language_label = as<LanguageLabel>(&c);
    // Language labels are opaque (the pictures give them the background colour); plain
    // labels stand transparent on the picture's background, as the counters do.
    if (language_label) p.fillRect(r, colour_of(c, "BackColor", 0xFFFFFF));
    std::string text = text_of(c, "Caption");
    const auto formula = view.formulas.rows.find(&c);
    if (formula != view.formulas.rows.end()) text = formula->second;
    if (language_label) {
        try {
            text = to_text(language_label->shown_text(view.texts));
        } catch (const RuntimeError&) {}
    }
    if (text.empty()) return;
    bool rtl = view.right_to_left;
    const Qt::Alignment h = label_alignment(c, rtl);
    // A formula with numbers reads left to right in either direction: its last " %" stays last.
    if (formula != view.formulas.rows.end()) rtl = false;
    QFont font = font_of(view, c);
    QString shown = qstr(text);
    const QRectF box = r.adjusted(2, 0, -2, 0);
    const double line = QFontMetricsF(font).height();
    // A text wider than its label wraps at its blanks when the label is tall enough for
    // more than one line (the chart's failure text puts a blank after every ";" for it);
    // the lines then run from the top, and a line the label cuts is left out.
    const int lines = line > 0 ? static_cast<int>(box.height() / line) : 0;
    const bool too_wide = text_width(font, shown) > box.width();
    const bool wrap = lines >= 2 && too_wide;
    // One line is never cut: it is drawn smaller, or as "###".
    if (too_wide && !wrap) {
        FittedText fitted = fit_text(font, shown, box.width());
        font = fitted.font;
        shown = fitted.text;
    }
    const double top = wrap ? box.top() : box.center().y() - line / 2;
    // A line its container cuts off shows only slivers of its glyphs: the rows below a
    // window part's last row reach into the window's lower edge. Such a line is left out.
    if (const Control* holder = c.parent()) {
        const QRectF inside = rect_of(view, *holder);
        if (top < inside.top() - 0.5 || top + line > inside.bottom() + 0.5) return;
    }
    QTextOption option(h | Qt::AlignAbsolute | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.save();
    p.setClipRect(wrap ? QRectF(r.left(), r.top(), r.width(), lines * line) : r, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(colour_of(c, "ForeColor", 0));
    if (view.figures_dimmed && !language_label && is_figure(text)) p.setOpacity(kDimmedOpacity);
    p.drawText(box, shown, option);
    p.restore();
}

void PanelRenderer::paint_symbol(QPainter& p, const QImage& image, const QRectF& area, bool greyed) {
    if (image.isNull() || area.width() < 1 || area.height() < 1) return;
    QSizeF s = image.size();
    if (s.width() > area.width() || s.height() > area.height()) s.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
    const QRect place = target.toAlignedRect();
    // Scaled once per size, not on every paint.
    const QImage* shown = &image;
    if (place.size() != image.size()) {
        QImage& scaled = m_scaled[{image.cacheKey(), place.width(), place.height()}];
        if (scaled.isNull()) scaled = image.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown = &scaled;
    }
    p.save();
    if (greyed) p.setOpacity(0.35);
    p.drawImage(place.topLeft(), *shown);
    p.restore();
}

void PanelRenderer::paint_key(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() < 2 || r.height() < 2) return;
    const bool pressed = flag_of(c, "Pressed");
    const bool operable = flag_of(c, "Operable", true);
    const QRectF content = paint_key_face(p, c, r, pressed);
    const std::string symbol = text_of(c, "Symbol");
    if (!symbol.empty()) {
        paint_symbol(p, picture(symbol), content, !operable);
        return;
    }
    const std::string caption = text_of(c, "Caption");
    if (caption.empty()) return;
    paint_key_caption(p, font_of(view, c), r, content, qstr(caption),
                      operable ? QColor(Qt::black) : colour_of(c, "ShadowColour", 0x808080));
}

QRectF PanelRenderer::paint_key_face(QPainter& p, const Control& c, const QRectF& r, bool pressed) {
    const QColor light = colour_of(c, "LightColour", 0xFFFFFF);
    const QColor shadow = colour_of(c, "ShadowColour", 0x808080);
    QColor face = colour_of(c, "FaceColour", 0xC0C0C0);
    if (pressed) face = face.darker(118);

    p.fillRect(r, colour_of(c, "BackgroundColour", 0xC0C0C0));
    const QRectF k = key_inner(r);
    p.fillRect(k, face);
    const double b = std::min(k.width(), k.height()) >= 28 ? 2 : 1;
    const QColor top_left = pressed ? shadow : light;
    const QColor bottom_right = pressed ? light : shadow;
    p.fillRect(QRectF(k.left(), k.top(), k.width(), b), top_left);
    p.fillRect(QRectF(k.left(), k.top(), b, k.height()), top_left);
    p.fillRect(QRectF(k.left(), k.bottom() - b, k.width(), b), bottom_right);
    p.fillRect(QRectF(k.right() - b, k.top(), b, k.height()), bottom_right);
    if (pressed) {  // a dark inner line makes the latched state plain at a glance
        p.fillRect(QRectF(k.left() + b, k.top() + b, k.width() - 2 * b, 1), shadow.darker(150));
        p.fillRect(QRectF(k.left() + b, k.top() + b, 1, k.height() - 2 * b), shadow.darker(150));
    }

    QRectF content = k.adjusted(b + 1, b + 1, -b - 1, -b - 1);
    if (pressed) content.translate(1, 1);
    return content;
}

void PanelRenderer::paint_key_caption(QPainter& p, QFont font, const QRectF& r, const QRectF& content,
                                      const QString& text, const QColor& colour) {
    // Fit the caption to the key: a design font on a scaled key must not spill over.
    QFontMetricsF metrics(font);
    if (metrics.height() > content.height() && content.height() > 4)
        font.setPixelSize(std::max(6, static_cast<int>(content.height() * 0.8)));
    // Nor across it: a caption wider than the key is drawn smaller, or as "###".
    const FittedText fitted =
        text_width(font, text) <= content.width() ? FittedText{font, text} : fit_text(font, text, content.width());
    p.save();
    p.setClipRect(key_inner(r), Qt::IntersectClip);
    p.setFont(fitted.font);
    p.setPen(colour);
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, fitted.text);
    p.restore();
}

}  // namespace qel
