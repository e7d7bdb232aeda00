// What the window draws over the panel's control tree: the key held down, the header's
// clock and freshness mark, and the error list box. None of it is a control of the
// library; it comes from the runtime around it.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QString>

#include <vector>

#include "qt/renderer.h"
#include "runtime/insight.h"
#include "runtime/panel_runtime.h"
#include "services/error_display.h"

namespace qel {

struct Overlay {
    QString clock;                 // the date and time of day shown in the header; empty: none
    Freshness freshness;           // of the shown shift's data
    DataStatus status;             // the header's mark: its state and text ("" while live)
    bool errors_shown = false;     // the error list box is open
    std::vector<ErrorRow> errors;  // its rows, newest first
    int error_page = 0;            // the page of them shown
    QRectF pressed;                // the key held down; empty: none
    InsightState insight;          // the previous shift beside this one (insight_painter.h)
};

// Where the overlay's parts lie on the panel.
struct OverlayGeometry {
    QRectF header, footer;  // of the picture's header and footer (empty when there is none)
    QRectF clock, mark;     // the header's clock and freshness mark
    QRectF error_box, error_title, error_close;
    QRectF error_page;  // the key to the next page of rows; empty when they fit on one
    double row_height = 0;
    int rows = 0;  // error rows on the first page
    // Each row's height (a wrapped text makes it taller than row_height) and the first
    // row of each page.
    std::vector<double> heights;
    std::vector<int> pages;
};

// errors: the rows the error list box is to hold, each one line high.
[[nodiscard]] OverlayGeometry overlay_geometry(const PanelRenderer& renderer, const PanelView& view, int errors);
// The same for these rows, wrapped into the box's columns.
[[nodiscard]] OverlayGeometry overlay_geometry(const PanelRenderer& renderer, const PanelView& view,
                                               const std::vector<ErrorRow>& errors);
// Draws the overlay after the renderer painted the tree.
void paint_overlay(QPainter& painter, const PanelRenderer& renderer, const PanelView& view, const Overlay& overlay);
// The same where the geometry is known (overlay_geometry of the same view and rows), for
// a paint of `region` (panel pixels): the header's clock and mark are drawn only where
// they reach into it.
void paint_overlay(QPainter& painter, const PanelView& view, const Overlay& overlay, const OverlayGeometry& geometry,
                   const QRegion& region);

// A key held down: sunk in, its bevel turned.
void paint_pressed(QPainter& painter, const QRectF& key);

// The key that leads from a placeholder screen back to the main picture, on a panel of this size.
[[nodiscard]] QRectF back_key_rect(const QSizeF& panel);

// Draws a clock text (clock_text()) as painter.drawText(r, flags, text) does; while only
// its digits change it is not laid out again. With `painted` (what the paint covers, in
// painter coordinates) the glyphs wholly outside it are left out.
void draw_clock_text(QPainter& painter, const QRectF& r, int flags, const QString& text,
                     const QRegion* painted = nullptr);
// What must be painted again for the clock text `after` where draw_clock_text() last drew
// `before` in r: where only digits changed, their cells (a second mostly moves one digit);
// else all of r. For "01-02-2025  09:59:58" to "…:59" that is the last digit's cell.
[[nodiscard]] QRegion clock_text_change(const QRectF& r, const QString& before, const QString& after);

// The date and time a date-time value stands for, as the header shows it for the
// date format of Ch-1.param_client<.formatdatum> (see archive_date_text).
[[nodiscard]] QString clock_text(double date_time, int date_format);

}  // namespace qel
