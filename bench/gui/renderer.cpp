// The renderer on the demo project's pictures, off screen: a whole paint, the clock's
// second (the header's part and the overlay's clock), one label written then its
// region found and painted, and a press's hit test. The argument is the picture status
// (0 the standard picture, 1 the efficiency picture). Beside them a background read from
// its file as the first paint of a picture reads it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <map>
#include <memory>

#include "demo_panel.h"
#include "qt/overlay_painter.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"

namespace {

using namespace qel;

// A visible label with a caption, the last in stacking order.
Label* some_label(const Control& c) {
    Label* found = nullptr;
    for (const auto& child : c.children()) {
        if (!child->visible()) continue;
        if (auto* l = dynamic_cast<Label*>(child.get()); l && !to_text(l->caption()).empty()) found = l;
        if (Label* deeper = some_label(*child)) found = deeper;
    }
    return found;
}

// A visible key, the first in stacking order.
const Key* some_key(const Control& c) {
    for (const auto& child : c.children()) {
        if (!child->visible()) continue;
        if (const auto* k = dynamic_cast<const Key*>(child.get())) return k;
        if (const Key* deeper = some_key(*child)) return deeper;
    }
    return nullptr;
}

struct Panel {
    bench::DemoPanel demo;
    PanelRenderer renderer;
    PanelView view;
    QImage image;
    explicit Panel(int status) : demo("renderer-" + std::to_string(status), status ? "1" : "0") {
        view = panel_view(*demo.runtime);
        image = QImage(renderer.size(view), QImage::Format_RGB32);
        (void)renderer.dirty_region(view);  // as the window takes note before it paints
    }
};

Panel& panel(int status) {
    static std::map<int, std::unique_ptr<Panel>> panels;
    auto& p = panels[status];
    if (!p) p = std::make_unique<Panel>(status);
    return *p;
}

void BM_PaintWhole(benchmark::State& state) {
    Panel& p = panel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QPainter painter(&p.image);
        p.renderer.paint(painter, p.view);
    }
}
BENCHMARK(BM_PaintWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ClockSecond(benchmark::State& state) {
    Panel& p = panel(static_cast<int>(state.range(0)));
    {
        QPainter painter(&p.image);
        p.renderer.paint(painter, p.view);
    }
    const Overlay overlay = panel_time_overlay(*p.demo.runtime);
    const OverlayGeometry g = overlay_geometry(p.renderer, p.view, 0);
    const QRegion region(g.clock.toAlignedRect());
    for (auto _ : state) {
        QPainter painter(&p.image);
        if (!p.renderer.paint_header_part(painter, p.view, region)) p.renderer.paint(painter, p.view, region);
        paint_overlay(painter, p.view, overlay, g, region);
    }
}
BENCHMARK(BM_ClockSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LabelWritten(benchmark::State& state) {
    Panel& p = panel(static_cast<int>(state.range(0)));
    Label* label = some_label(*p.view.root);
    if (!label) return state.SkipWithError("no label");
    const Value captions[] = {label->caption(), Value(to_text(label->caption()) + "1")};
    int n = 0;
    for (auto _ : state) {
        label->change_caption(captions[++n % 2]);
        const QRegion region = p.renderer.dirty_region(p.view);
        QPainter painter(&p.image);
        p.renderer.paint(painter, p.view, region);
    }
}
BENCHMARK(BM_LabelWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    Panel& p = panel(static_cast<int>(state.range(0)));
    const Key* key = some_key(*p.view.root);
    if (!key) return state.SkipWithError("no key");
    const QPointF at = p.renderer.rect_of(p.view, *key).center();
    for (auto _ : state) benchmark::DoNotOptimize(p.renderer.hit_test(p.view, at));
}
BENCHMARK(BM_HitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The argument is the background's width (its standard picture's file).
void BM_ReadBackground(benchmark::State& state) {
    const QString path = QStringLiteral(QEL_DEMO_PROJECT "/QEL_MainPictureExt/QEL_MainPictureExtNorm_H_") +
                         QString::number(state.range(0)) + QStringLiteral(".bmp");
    if (read_picture(path).isNull()) return state.SkipWithError("no background");
    for (auto _ : state) benchmark::DoNotOptimize(read_picture(path));
}
BENCHMARK(BM_ReadBackground)->Arg(800)->Arg(1280)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
