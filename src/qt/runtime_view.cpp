/*
 * Gathers the state of a running panel into plain structures for painting: a view of the control
 * tree and an overlay drawn on top of it. Settings read from the variable store are optional, so a
 * missing or unconvertible one falls back to a default instead of stopping the paint. A view keeps
 * pointers into the runtime and must not outlive it.
 */
#include "qt/runtime_view.h"

#include <cmath>

#include "host/main_picture.h"
#include "runtime/panel_runtime.h"

namespace qel {

namespace {

// A missing variable and a failed read both come back as an empty value. Converting the result can
// still raise, so callers keep their own try block.
Variant read_or_empty(VariableStore& variables, const std::string& name) {
    if (!variables.has(name)) return Value();
    try {
        return variables.ReadVariable(name);
    } catch (const RuntimeError&) { return Value(); }
}

std::string machine_title(VariableStore& variables) {
    try {
        const Variant number = read_or_empty(variables, "Ch-1.intern<.aktuelle_maschine>");
        const int machine = std::holds_alternative<Value>(number) ? to_int16(std::get<Value>(number)) : 0;
        // The machine number picks the parameter that holds the name: machine 3 reads
        // parameter<.maschinenbez_3>.
        const Variant name = read_or_empty(variables, "parameter<.maschinenbez_" + std::to_string(machine) + ">");
        return std::holds_alternative<Value>(name) ? to_text(std::get<Value>(name)) : std::string();
    } catch (const RuntimeError&) { return {}; }
}

}  // namespace

PanelView panel_view(PanelRuntime& runtime) {
    PanelView view;
    view.root = runtime.host();
    view.twips_x = runtime.config().twips_x;
    view.twips_y = runtime.config().twips_y;
    view.texts = &runtime.texts();
    view.language_name = runtime.texts().name();
    // One direction for the whole screen: the one the picture was built with.
    const Variant rtl = read_or_empty(runtime.variables(), "Ch-1.param_client<.arabisch>");
    // A non-empty setting decides; when it is empty or cannot be converted, the direction of the
    // current language applies.
    try {
        view.right_to_left = std::holds_alternative<Value>(rtl) && !std::get<Value>(rtl).is_empty()
                                 ? to_flag(std::get<Value>(rtl))
                                 : runtime.texts().right_to_left();
    } catch (const RuntimeError&) { view.right_to_left = runtime.texts().right_to_left(); }
    view.title = machine_title(runtime.variables());
    view.resolve = [&runtime](const std::string& name) { return runtime.paths().ResolvePath(name); };
    if (runtime.selector_shown()) view.archived = runtime.archived_shifts();
    if (runtime.errors().open()) view.error_count = static_cast<int>(runtime.errors().reports().size());
    // Only the widths 800 and 1024 change the fallback, to 800x600 and 1024x768; any other number
    // leaves it at 1280x1024.
    try {
        const Variant width = read_or_empty(runtime.variables(), "parameter<.aufloesung>");
        const int w = std::holds_alternative<Value>(width) ? to_int16(std::get<Value>(width)) : 1280;
        if (w == 800) view.fallback_size = {800, 600};
        if (w == 1024) view.fallback_size = {1024, 768};
    } catch (const RuntimeError&) {}
    return view;
}

Overlay panel_time_overlay(PanelRuntime& runtime) {
    Overlay overlay;
    int format = 1;
    try {
        const Variant f = read_or_empty(runtime.variables(), "Ch-1.param_client<.formatdatum>");
        if (std::holds_alternative<Value>(f) && !std::get<Value>(f).is_empty()) format = to_int16(std::get<Value>(f));
    } catch (const RuntimeError&) {}
    if (runtime.host()) overlay.clock = clock_text(runtime.now(), format);
    overlay.freshness = runtime.freshness();
    if (overlay.freshness.state != Freshness::State::Stale) return overlay;
    // The time of day says enough on the day itself.
    const QString since = clock_text(overlay.freshness.last_change, format);
    // The whole part of a time is its day: 45000.25 and 45000.75 both floor to 45000, so only the
    // text after the first double space is kept.
    overlay.stale_since = std::floor(overlay.freshness.last_change) == std::floor(runtime.now())
                              ? since.section(QStringLiteral("  "), 1)
                              : since;
    return overlay;
}

Overlay panel_overlay(PanelRuntime& runtime, bool errors_shown) {
    Overlay overlay = panel_time_overlay(runtime);
    overlay.errors = error_rows(runtime.errors());
    // With no rows the box counts as closed, even if the caller asked for it.
    overlay.errors_shown = errors_shown && !overlay.errors.empty();
    return overlay;
}

QImage render_panel(PanelRuntime& runtime) {
    PanelRenderer renderer;
    const PanelView view = panel_view(runtime);
    QImage image(renderer.size(view), QImage::Format_RGB32);
    QPainter painter(&image);
    renderer.paint(painter, view);
    paint_overlay(painter, renderer, view, panel_overlay(runtime, runtime.errors().open()));
    painter.end();
    return image;
}

}  // namespace qel
