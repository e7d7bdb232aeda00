// The previous shift beside the one shown, drawn over the efficiency picture: a thin mark
// across each stacked bar where its boundary lay then, and the change of machine and line
// efficiency beside their values. Nothing of it is a control of the library.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <vector>

#include "qt/renderer.h"
#include "runtime/insight.h"

namespace qel {

// Where the comparison lies on the panel, in panel pixels.
struct InsightGeometry {
    std::vector<QRectF> marks;  // each across its bar, the light edges included
    struct Delta {
        QRectF box;  // the text's line, between the figure's description and its value
        QString text;
        QFont font;  // the value's, smaller where the line's room asks for it
        QColor colour;
        Qt::Alignment alignment;  // towards the value
    };
    std::vector<Delta> deltas;
    bool right_to_left = false;
    bool dimmed = false;  // the figures are drawn faint (see PanelView::figures_dimmed)
    // What a paint of the comparison covers.
    [[nodiscard]] QRegion region() const;
};

// Places state over the view's efficiency picture (nothing while the archive list is open
// over it). A delta goes on the side of its value that faces the figure's description,
// into the room the description's text leaves; where even a smaller font does not fit
// there, it is left out rather than cover a text.
[[nodiscard]] InsightGeometry insight_geometry(const PanelRenderer& renderer, const PanelView& view,
                                               const InsightState& state);
// Draws the comparison after the renderer painted the tree.
void paint_insight(QPainter& painter, const InsightGeometry& geometry);

}  // namespace qel
