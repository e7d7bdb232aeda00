/*
 * Gathers a running panel's state for drawing: panel_view() for the control tree, with
 * formula_view() nested in it, and panel_overlay() for what lies on top, built on
 * panel_time_overlay(). render_panel() joins both into one image. The view holds pointers and a
 * reference into the runtime, so the runtime must outlive it.
 */
#include "qt/runtime_view.h"

#include "host/main_picture.h"
#include "runtime/formula_numbers.h"
#include "runtime/panel_runtime.h"
#include "shared/scaling.h"

namespace qel {

namespace {

// Visible, and so are all its containers.
bool shown(const Control* c) {
    for (; c; c = c->parent())
        if (!c->visible()) return false;
    return true;
}

}  // namespace

FormulaView formula_view(PanelRuntime& runtime) {
    FormulaView view;
    FormulaPanel info = formula_panel(runtime, false);
    if (!info.surface || !shown(info.surface)) return view;
    view.panel = info.surface;
    view.heading = info.heading;
    view.look = info.look;
    view.numbers = runtime.formula_numbers();
    // The first call, with false, serves the surface, heading and look; the rows come from a
    // second call, made only while the numbers are on.
    if (view.numbers)
        for (FormulaRow& r : formula_panel(runtime).rows) view.rows.emplace(r.label, std::move(r.text));
    return view;
}

PanelView panel_view(PanelRuntime& runtime) {
    PanelView view;
    view.root = runtime.host();
    view.twips_x = runtime.config().twips_x;
    view.twips_y = runtime.config().twips_y;
    view.texts = &runtime.texts();
    view.language_name = runtime.texts().name();
    // One direction for the whole screen: the one the picture was built with.
    view.right_to_left = runtime.right_to_left();
    view.title = runtime.machine_designation();
    view.resolve = [&runtime](const std::string& name) { return runtime.paths().ResolvePath(name); };
    if (runtime.selector_shown()) view.archived = runtime.archived_shifts();
    if (runtime.errors().open()) view.error_count = static_cast<int>(runtime.errors().reports().size());
    const int width = runtime.picture_width();
    // A height of 0 leaves fallback_size at its default.
    if (const int height = screen_height_for(width)) view.fallback_size = {width, height};
    const std::string state = runtime.data_status().state;
    view.figures_dimmed = state == "stale" || state == "offline" || state == "disconnected";
    view.formulas = formula_view(runtime);
    return view;
}

Overlay panel_time_overlay(PanelRuntime& runtime) {
    Overlay overlay;
    const int format = runtime.date_format();
    if (runtime.host()) overlay.clock = clock_text(runtime.now(), format);
    overlay.freshness = runtime.freshness();
    overlay.status = runtime.data_status();
    return overlay;
}

Overlay panel_overlay(PanelRuntime& runtime, bool errors_shown) {
    Overlay overlay = panel_time_overlay(runtime);
    overlay.errors = error_rows(runtime.errors());
    // An open box without rows counts as closed: errors_shown true with 0 rows gives false.
    overlay.errors_shown = errors_shown && !overlay.errors.empty();
    if (const InsightState* insight = runtime.insight()) overlay.insight = *insight;
    return overlay;
}

QImage render_panel(PanelRuntime& runtime) {
    PanelRenderer renderer;
    const PanelView view = panel_view(runtime);
    QImage image(renderer.size(view), QImage::Format_RGB32);
    QPainter painter(&image);
    renderer.paint(painter, view);
    const Overlay overlay = panel_overlay(runtime, runtime.errors().open());
    // The order is the stacking: the tree first, then the insight marks, then the overlay over
    // both.
    paint_insight(painter, insight_geometry(renderer, view, overlay.insight));
    paint_overlay(painter, renderer, view, overlay);
    // The painter lets go of the image before it is handed back.
    painter.end();
    return image;
}

}  // namespace qel
