// What the renderer needs to know of a running panel.
#pragma once

#include "qt/insight_painter.h"
#include "qt/overlay_painter.h"
#include "qt/renderer.h"

namespace qel {

class PanelRuntime;

// The view of the runtime's host now: its tree, screen, language, header title (the
// machine's designation), footer picture paths, the selector's offer while it is
// active, and the reports of an open error display.
[[nodiscard]] PanelView panel_view(PanelRuntime& runtime);

// The info panel's key and its rows with numbers, while the efficiency picture shows
// its info panel.
[[nodiscard]] FormulaView formula_view(PanelRuntime& runtime);

// What the window draws over the tree now; errors_shown: the error list box is open.
[[nodiscard]] Overlay panel_overlay(PanelRuntime& runtime, bool errors_shown);
// Only the parts that move with the time: the header's clock and freshness mark (no
// error rows, the box closed).
[[nodiscard]] Overlay panel_time_overlay(PanelRuntime& runtime);

// The panel painted into an image of its own size, with the overlay and an open error
// display's list (needs a QGuiApplication).
[[nodiscard]] QImage render_panel(PanelRuntime& runtime);

}  // namespace qel
