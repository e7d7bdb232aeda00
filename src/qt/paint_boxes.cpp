// Painters of shapes and picture boxes with their drawing.
#include "qt/renderer.h"

#include <algorithm>

#include "qt/paint_support.h"

namespace qel {

using namespace paint;

void PanelRenderer::paint_plain(QPainter& p, const PanelView&, const Control& c, const QRectF& r) {
    // Without a BackColor nothing is filled, and what was painted earlier stays visible around the
    // picture.
    if (c.has("BackColor")) p.fillRect(r, colour_of(c, "BackColor", 0));
    const std::string pic = text_of(c, "Picture");
    if (pic.empty()) return;
    const QImage& img = picture(pic);
    if (img.isNull()) return;
    p.save();
    // The picture is drawn at its own size, so the clip cuts whatever reaches past r. Intersecting
    // keeps a clip the caller has already set.
    p.setClipRect(r, Qt::IntersectClip);
    p.drawImage(r.topLeft(), img);
    p.restore();
}

void PanelRenderer::paint_shape(QPainter& p, const PanelView&, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(r, colour_of(c, "FillColor", 0xFFFFFF));
    p.save();
    p.setPen(QPen(colour_of(c, "BorderColor", 0xFFFFFF), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel pen wholly inside r: for a width of 10 the outline
    // runs from 0.5 to 9.5 and covers 0 to 10.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void PanelRenderer::paint_picture_box(QPainter& p, const PanelView& view, const Control& c, const QRectF& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const double f = PanelGeometry::frame_px(c);
    const QRectF inner = r.adjusted(f, f, -f, -f);
    p.fillRect(r, colour_of(c, "BackColor", 0x808000));
    p.save();
    // This clip holds for the picture, the drawing and the children, until the restore below.
    p.setClipRect(inner, Qt::IntersectClip);
    const std::string pic = text_of(c, "Picture");
    if (!pic.empty()) {
        const QImage& img = picture(pic);
        if (!img.isNull()) p.drawImage(inner.topLeft(), img);
    }
    if (const auto* box = as<PictureBox>(&c)) {
        // The drawings are the bars of the figures.
        if (view.figures_dimmed && !box->drawing().empty()) p.setOpacity(kDimmedOpacity);
        for (const DrawOp& op : box->drawing()) {
            const QColor colour = panel_colour(op.colour);
            // Drawing coordinates are twips from the inner corner: at 15 twips per pixel, an x1 of
            // 150 lies 10 pixels right of it.
            const QPointF a(inner.left() + op.x1 / view.twips_x, inner.top() + op.y1 / view.twips_y);
            const QPointF z(inner.left() + op.x2 / view.twips_x, inner.top() + op.y2 / view.twips_y);
            if (op.kind == DrawOp::Kind::Line) {
                p.setPen(QPen(colour, 1));
                p.drawLine(a, z);
            } else {
                // A filled box includes both corner points, as the platform draws it.
                QRectF box_rect = QRectF(a, z).normalized();
                // The rectangle is normalized first, so the extra pixel goes right and down
                // whichever corner came first: corners 10 pixels apart fill 11.
                box_rect.setWidth(box_rect.width() + 1);
                box_rect.setHeight(box_rect.height() + 1);
                p.fillRect(box_rect, colour);
            }
        }
    }
    // Dimming is meant for the drawing alone; without this reset the children would inherit it, as
    // the restore comes only after them.
    p.setOpacity(1);
    for (const auto& child : c.children()) paint_control(p, view, *child, inner.topLeft());
    p.restore();
    // Painted after the restore, because the inner clip would cut the frame away. The lit strips
    // start f further in, which leaves the top right and bottom left corners shaded.
    if (f > 0) {  // sunken: shaded edge above and left, lit edge below and right
        const QColor shaded = colour_of(c, "ShadedEdgeColour", 0x808080);
        const QColor lit = colour_of(c, "LitEdgeColour", 0xFFFFFF);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), f), shaded);
        p.fillRect(QRectF(r.left(), r.top(), f, r.height()), shaded);
        p.fillRect(QRectF(r.left() + f, r.bottom() - f, r.width() - f, f), lit);
        p.fillRect(QRectF(r.right() - f, r.top() + f, f, r.height() - f), lit);
    }
}

}  // namespace qel
