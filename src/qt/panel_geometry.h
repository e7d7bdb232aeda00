// Where the controls of a tree lie on the panel, in panel pixels: a control's rectangle
// is its placement inside its container's, and the children of a framed picture box
// start inside the frame. The renderer takes note of the tree once after it changed;
// painting, the hit test and the dirty region then read the same rectangles.
#pragma once

#include <QHash>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>

#include "panel/control.h"

namespace qel {

class PanelGeometry {
public:
    struct Scale {
        double twips_x = 15, twips_y = 15;  // twips per pixel
        bool operator==(const Scale&) const = default;
    };

    // The rectangle of `control` whose container's inside starts at `origin`: the one
    // formula every rectangle of the panel comes from.
    [[nodiscard]] static QRectF place(const Control& control, QPointF origin, Scale scale);
    // Where the children of `control`, placed at `rect`, start.
    [[nodiscard]] static QPointF inside(const Control& control, const QRectF& rect);
    // Frame width in pixels of a framed picture box (0 for every other kind).
    [[nodiscard]] static double frame_px(const Control& control);
    // What a control's rectangle may touch when painted: a pixel around it for the edges
    // of lines and boxes that fall between pixels.
    [[nodiscard]] static QRect touched(const QRectF& rect) { return rect.toAlignedRect().adjusted(-1, -1, 1, 1); }

    // The rectangles are those of root's tree now: taken note of at this scale, and no
    // control was written since.
    [[nodiscard]] bool current(const Control* root, Scale scale) const {
        return root && root == m_root && scale == m_scale && !root->is_dirty() && !root->marked_below();
    }
    // Takes note of root's tree: places afresh the controls written (marked) since the
    // last note and those moved with their containers, everything when `afresh` or for
    // another tree or scale (forgetting the rest), and clears the marks. changed(control, before, after) hears of every
    // control written or moved with the touched() rectangles it had (nullptr: none noted yet) and has now.
    void take_note(const Control& root, Scale scale, bool afresh,
                   const std::function<void(const Control&, const QRect* before, const QRect& after)>& changed);
    // The rectangle of a control of root's tree: as noted when current(), else placed
    // along its containers now.
    [[nodiscard]] QRectF rect_of(const Control* root, Scale scale, const Control& control) const;
    // The rectangle of `control` whose container's inside starts at `origin`, for a walk
    // down root's tree: as noted when current(), else placed now.
    [[nodiscard]] QRectF rect_in(const Control* root, Scale scale, const Control& control, QPointF origin) const;

private:
    const Control* m_root = nullptr;
    Scale m_scale;
    QHash<const Control*, QRectF> m_rects;
};

}  // namespace qel
