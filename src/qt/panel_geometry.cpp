#include "qt/panel_geometry.h"

#include <algorithm>
#include <vector>

#include "qt/paint_support.h"

namespace qel {

using paint::number_of;

QRectF PanelGeometry::place(const Control& c, QPointF origin, Scale s) {
    return {origin.x() + number_of(c, "Left") / s.twips_x, origin.y() + number_of(c, "Top") / s.twips_y,
            number_of(c, "Width") / s.twips_x, number_of(c, "Height") / s.twips_y};
}

double PanelGeometry::frame_px(const Control& c) {
    if (!is<PictureBox>(c)) return 0;
    return std::clamp(number_of(c, "FrameWidth"), 0.0, 50.0);
}

QPointF PanelGeometry::inside(const Control& c, const QRectF& rect) {
    const double f = frame_px(c);
    return rect.topLeft() + QPointF(f, f);
}

void PanelGeometry::take_note(
    const Control& root, Scale scale, bool afresh,
    const std::function<void(const Control&, const QRect* before, const QRect& after)>& changed) {
    const bool all = afresh || &root != m_root || !(scale == m_scale);
    if (all) m_rects.clear();
    m_root = &root;
    m_scale = scale;
    // Top down, where something may have changed: below a marked or moved control (its
    // children move with it) and along the notes that lead to marked controls; elsewhere
    // the rectangles are as noted last. The open containers: where each one's children
    // start, and whether they are placed afresh.
    struct Open {
        const Control* control;
        QPointF inside;
        bool place_children;
    };
    std::vector<Open> open;
    for_each_control(root, [&](const Control& c) {
        while (!open.empty() && open.back().control != c.parent()) open.pop_back();
        const bool placed = open.empty() ? all : open.back().place_children;
        const bool marked = c.is_dirty(), below = c.marked_below();
        if (!placed && !marked && !below) return Walk::Skip;
        const QRectF r = place(c, open.empty() ? QPointF(0, 0) : open.back().inside, scale);
        const QRect now = touched(r);
        auto before = m_rects.find(&c);
        const bool noted = before != m_rects.end();
        const QRect was = noted ? touched(*before) : QRect();
        const bool moved = !noted || was != now;
        if (marked || moved) changed(c, noted ? &was : nullptr, now);
        c.clear_dirty();
        if (noted) *before = r;
        else m_rects.insert(&c, r);
        open.push_back({&c, inside(c, r), placed || marked || moved});
        return Walk::Continue;
    });
}

QRectF PanelGeometry::rect_in(const Control* root, Scale scale, const Control& control, QPointF origin) const {
    if (current(root, scale)) {
        const auto it = m_rects.constFind(&control);
        if (it != m_rects.constEnd()) return *it;
    }
    return place(control, origin, scale);
}

QRectF PanelGeometry::rect_of(const Control* root, Scale scale, const Control& control) const {
    if (current(root, scale)) {
        const auto it = m_rects.constFind(&control);
        if (it != m_rects.constEnd()) return *it;
    }
    // Top down from the top of the tree, as take_note() places it.
    std::vector<const Control*> containers;
    for (const Control* up = control.parent(); up; up = up->parent()) containers.push_back(up);
    QPointF origin(0, 0);
    for (auto it = containers.rbegin(); it != containers.rend(); ++it)
        origin = inside(**it, place(**it, origin, scale));
    return place(control, origin, scale);
}

}  // namespace qel
