#include "qt/panel_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/simulator.h"
#include "host/main_picture.h"
#include "qt/gui_messages.h"
#include "qt/help_overlay.h"
#include "qt/insight_painter.h"
#include "qt/overlay_painter.h"
#include "qt/panel_input.h"
#include "qt/panel_pump.h"
#include "qt/renderer.h"
#include "qt/repaint_plan.h"
#include "qt/runtime_view.h"
#include "qt/web_view.h"
#include "qt/window_front_end.h"
#include "runtime/panel_runtime.h"

namespace qel {

namespace {

class PanelWidget : public QWidget, public WindowFrontEnd::Window {
public:
    PanelWidget(PanelRuntime& runtime, WindowFrontEnd& front_end, Simulator* simulator, bool fullscreen,
                PanelPump& pump)
        : m_runtime(runtime), m_front_end(front_end), m_simulator(simulator), m_fullscreen(fullscreen), m_pump(pump) {
        setWindowTitle(QStringLiteral("QEL panel"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        m_front_end.serve(this);
        m_web_views.trace_refusals(m_runtime.module().services.trace);

        // The pump holds every timer's schedule; one Qt timer wakes it when the next is due.
        m_wake.setSingleShot(true);
        connect(&m_wake, &QTimer::timeout, this, [this] { m_pump.tick(); });
        m_pump.on_wake([this](std::optional<double> seconds) {
            if (!seconds) return m_wake.stop();
            m_wake.start(static_cast<int>(std::ceil(*seconds * 1000)));
        });
        // Pending user-interface events of the runtime run between Qt's own; the timer
        // runs only while there are some.
        m_pump.on(PumpTimer::Settle, [this] {
            if (m_runtime.events().empty()) m_pump.stop(PumpTimer::Settle);
            else run([&] { m_runtime.settle(); });
        });
        m_web_views.on_posted([this] { settle_soon(); });
        // A changed sheet makes its links raise OnNewData: the store's folder watch says
        // when; the slow poll catches what it cannot see (sheets replaced on a network
        // share).
        watch_sheets();
        m_pump.on(PumpTimer::Poll, [this] { refresh(); });
        m_pump.start(PumpTimer::Poll);
        // The header's clock and the freshness mark move with the time.
        m_pump.on(PumpTimer::Clock, [this] { on_clock(); });
        m_pump.start(PumpTimer::Clock);
        if (m_simulator) {
            m_pump.on(PumpTimer::Simulator, [this] {
                if (m_busy) return;
                try {
                    m_simulator->step(1.0);
                } catch (const std::exception& e) { qWarning("simulator: %s", e.what()); }
                refresh();
            });
            m_pump.start(PumpTimer::Simulator);
        }
        // The chart views are asked for once the tree is built, when it is known which
        // charts it shows, and before its first frame is painted: the chart view program
        // starts beside that paint.
        m_web_views.hold_views();
        fit(view());  // the picture's size from the start: a message box may hold up the start
        QTimer::singleShot(0, this, [this] {
            m_renderer.look_up_fonts_ahead();  // the window is shown by now
            if (!m_runtime.host()) run([&] { m_runtime.start(); });
            fit(view());
            m_web_views.make_views();  // the first whole paint places them
        });
    }

    ~PanelWidget() override {
        m_front_end.serve(nullptr);
        // The pump may outlive the window (a test's): it keeps nothing of it.
        m_pump.on_wake({});
        for (const PumpTimer t : {PumpTimer::Settle, PumpTimer::Poll, PumpTimer::Clock, PumpTimer::Simulator}) {
            m_pump.stop(t);
            m_pump.on(t, {});
        }
    }

    // The library asks for another screen during a call into the runtime; the window
    // changes to it once the call has returned.
    void open_picture(int16_t screen) override { m_requested_screen = screen; }
    // The help lies over the panel, which runs on beneath it: data, clock and simulator.
    void show_help(const std::string& file) override {
        if (m_help) return;  // one at a time
        update();
        const QPointF at = origin();
        auto covers_key = [this, at, v = view()](const QRectF& r) {
            for (const double fx : {0.0, 0.25, 0.5, 0.75, 1.0})
                for (const double fy : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    const QPointF p(r.left() + fx * r.width(), r.top() + fy * r.height());
                    if (m_renderer.hit_test(v, p - at).kind != Hit::Kind::None) return true;
                }
            return false;
        };
        m_help = true;
        m_web_views.cover(true);
        show_help_overlay(*this, file, m_runtime.texts(), m_runtime.config().twips_x, m_runtime.config().twips_y,
                          {at, covers_key}, [this] {
                              m_help = false;
                              update();
                          });
    }
    BrowserFactory& browsers() override { return m_web_views; }

protected:
    // Paints what the event's region holds (the painter is clipped to it): the tree
    // inside it, then the overlay over it.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        if (m_fullscreen) p.fillRect(rect(), Qt::black);
        const QPointF at = origin();
        p.translate(at);
        if (m_screen) {
            paint_other_screen(p);
            return;
        }
        const QRegion region = event->region().translated(-at.toPoint());
        // The clock's second: nothing but the time moved since the last paint, and only
        // the header shows where it is painted.
        if (m_plan.is_current() && !(m_pressed && m_pressed_inside) && RepaintPlan::unwritten(m_view.root) &&
            m_renderer.paint_header_part(p, m_view, region)) {
            const Overlay time = m_time ? *std::exchange(m_time, std::nullopt) : panel_time_overlay(m_runtime);
            ShownOverlay shown = shown_overlay_of(time);
            m_plan.painted_time(std::move(shown.clock), std::move(shown.mark));
            paint_overlay(p, m_view, time, m_geometry, region);
            return;
        }
        m_time.reset();
        m_view = view();
        m_renderer.paint(p, m_view, region);
        Overlay overlay = panel_overlay(m_runtime, m_input.errors_shown());
        overlay.error_page = m_error_page;
        // The chart's live view is a window of its own, which nothing can be drawn over.
        const bool selector = m_renderer.selector_rows(m_view) > 0;
        m_web_views.cover(m_help || overlay.errors_shown || selector);
        // The tree painted the selector's veil already; the stills come after it.
        m_web_views.paint_stills(p, -at, selector ? PanelRenderer::selector_veil() : QColor(Qt::transparent));
        m_insight = insight_geometry(m_renderer, m_view, overlay.insight);
        paint_insight(p, m_insight);
        m_plan.painted_tree(shown_overlay_of(overlay));
        if (m_pressed && m_pressed_inside) overlay.pressed = m_pressed_rect;
        m_geometry = overlay_geometry(m_renderer, m_view, overlay.errors);
        paint_overlay(p, m_view, overlay, m_geometry, region);
        place_chart_views();
    }

    // A key acts when it is let go over it; a press that slides off does nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || m_busy) return;
        const QPointF at = event->position() - origin();
        m_pressed.reset();
        if (m_screen) {
            if (back_key_rect().contains(at)) hold({}, back_key_rect(), Own::BackKey);
            return;
        }
        m_view = view();
        if (m_input.errors_shown() && !m_runtime.errors().reports().empty()) {
            const OverlayGeometry g = overlay_geometry(m_renderer, m_view, error_rows(m_runtime.errors()));
            if (g.error_close.contains(at)) return hold({}, g.error_close, Own::CloseErrors);
            if (g.error_page.contains(at)) return hold({}, g.error_page, Own::ErrorPage);
            if (g.error_box.contains(at)) return;  // the list itself takes no press
        }
        const Hit hit = m_renderer.hit_test(m_view, at);
        switch (hit.kind) {
            case Hit::Kind::None: return;
            case Hit::Kind::SelectorOutside: cancel_selector(); return;  // a touch beside it cancels
            case Hit::Kind::FooterKey:
                if (!m_runtime.footer_key_in_use(hit.number)) return;  // not in use: no press at all
                break;
            default: break;
        }
        hold(hit, m_renderer.hit_rect(m_view, hit));
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_pressed) return;
        const bool inside = m_pressed_rect.contains(event->position() - origin());
        if (inside != m_pressed_inside) {
            m_pressed_inside = inside;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_pressed) return;
        const Hit hit = *m_pressed;
        const bool inside = m_pressed_rect.contains(event->position() - origin());
        m_pressed.reset();
        update();
        if (inside) act(hit, m_pressed_own);
    }

    // The frame and title bar of a framed window take room of the screen too: once the
    // window manager has framed the window, the picture is chosen again for what is left.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        fit_frame();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        fit_frame();
    }

    void wheelEvent(QWheelEvent* event) override {
        if (m_renderer.selector_rows(m_view) > 0) page_selector(event->angleDelta().y() > 0 ? -1 : +1);
    }

    // Function keys stand in for the footer keys on a desk PC (F1 = help key 21 would
    // collide with key 1, so help is Shift+F1); Escape cancels the selector, closes the
    // error list, or leaves another screen; Ctrl+Q quits.
    void keyPressEvent(QKeyEvent* event) override {
        if (m_busy || event->isAutoRepeat()) return;
        const int k = event->key();
        if (k == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
            close();  // the way out of a kiosk window, which has no frame to close
            return;
        }
        if (k == Qt::Key_Escape) {
            if (m_screen) back_to_main_picture();
            else if (m_renderer.selector_rows(view()) > 0) cancel_selector();
            else if (m_input.errors_shown()) close_errors();
            return;
        }
        if (!m_screen && k >= Qt::Key_F1 && k <= Qt::Key_F11) {
            const int number = (event->modifiers() & Qt::ShiftModifier) && k == Qt::Key_F1 ? 21 : k - Qt::Key_F1 + 1;
            if (!m_runtime.footer_key_in_use(number) || m_renderer.selector_rows(view()) > 0) return;
            m_view = view();
            const Hit hit = footer_hit(number);
            hold(hit, m_renderer.hit_rect(m_view, hit));
            m_held_key = k;
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat() || !m_pressed || event->key() != m_held_key) return;
        const Hit hit = *m_pressed;
        m_pressed.reset();
        m_held_key = 0;
        update();
        act(hit, m_pressed_own);
    }

private:
    PanelView view() {
        PanelView v = panel_view(m_runtime);
        v.selector_first = m_input.selector_first();
        return v;
    }

    // Centred on a kiosk screen larger than the picture.
    QPointF origin() const {
        if (!m_fullscreen) return {};
        const QSize picture = m_renderer.size(panel_view(m_runtime));
        return QPointF(std::max(0, (width() - picture.width()) / 2), std::max(0, (height() - picture.height()) / 2));
    }

    Hit footer_hit(int number) const { return {Hit::Kind::FooterKey, m_runtime.footer_control(), number}; }

    // The window's own keys, which are no part of the tree.
    enum class Own { None, BackKey, CloseErrors, ErrorPage };

    void hold(const Hit& hit, const QRectF& where, Own own = Own::None) {
        m_pressed = hit;
        m_pressed_own = own;
        m_pressed_rect = where;
        m_pressed_inside = true;
        update();
    }

    void act(const Hit& hit, Own own) {
        if (m_busy) return;
        if (own == Own::BackKey) return back_to_main_picture();
        if (own == Own::CloseErrors) return close_errors();
        if (own == Own::ErrorPage) return next_error_page();
        if (m_screen) return;
        m_view = view();
        const PanelInput::Outcome outcome = m_input.release(hit, m_view.archived, m_renderer.selector_rows(m_view));
        if (outcome.call) run(outcome.call);
        if (outcome.repaint) update();
    }

    void cancel_selector() { run(m_input.cancel_selector()); }

    void close_errors() {
        m_input.close_errors();
        m_error_page = 0;
        update();
    }

    // The last page leads back to the first.
    void next_error_page() {
        const OverlayGeometry g = overlay_geometry(m_renderer, view(), error_rows(m_runtime.errors()));
        m_error_page = g.pages.empty() ? 0 : (m_error_page + 1) % static_cast<int>(g.pages.size());
        repaint_all();
    }

    // Every call into the runtime: one at a time (a modal message box runs Qt's loop
    // inside a handler, and the timers must not enter the runtime meanwhile), then the
    // screen follows the model.
    void run(const std::function<void()>& action) {
        if (m_busy) return;
        m_busy = true;
        try {
            action();
        } catch (const std::exception& e) { qWarning("panel: %s", e.what()); }
        m_busy = false;
        after_runtime();
    }

    // Once a second the header's clock and freshness mark move with the time; the runtime
    // settles (it judges the freshness).
    void on_clock() {
        if (m_busy) return show_changes(view());  // a message box is up: no call into the runtime
        if (m_screen) return;
        run_quietly([&] { m_runtime.settle(); });
    }

    // A call into the runtime that mostly changes nothing (the clock's settle, the slow
    // poll of unchanged sheets): when nothing but the time had moved before it and nothing
    // else moved in it, only the clock and the freshness mark are compared and repainted.
    void run_quietly(const std::function<void()>& action) {
        if (!quiet()) return run(action);
        m_busy = true;
        try {
            action();
        } catch (const std::exception& e) { qWarning("panel: %s", e.what()); }
        m_busy = false;
        if (!quiet()) return after_runtime();
        m_time = panel_time_overlay(m_runtime);  // what the next paint shows
        const ShownOverlay now = shown_overlay_of(*m_time);
        const RepaintPlan::Parts parts = m_plan.time_changes(now.clock, now.mark);
        // A mark that dims the figures or lifts their dimming repaints them too.
        if (parts.mark && view().figures_dimmed != m_view.figures_dimmed) return after_runtime();
        QRegion moved;
        if (parts.clock)
            moved += clock_text_change(m_geometry.clock, QString::fromStdString(m_plan.shown()->clock),
                                       QString::fromStdString(now.clock));
        if (parts.mark) moved += m_geometry.mark.toAlignedRect();
        // Painted now rather than at a posted update: nothing else waits to be painted, and
        // the event loop is spared a round of its own for it.
        if (!moved.isEmpty()) repaint(moved.translated(origin().toPoint()));
    }

    bool quiet() {
        return m_plan.quiet(m_runtime, m_view.root, m_input.reports_seen(), m_requested_screen.has_value());
    }

    void after_runtime() {
        if (m_requested_screen) {
            const int16_t screen = *m_requested_screen;
            m_requested_screen.reset();
            // The machine key of a plant's panel: the next machine, on a new main picture.
            if (const int machine = m_runtime.machine_after(screen))
                return run([&] { m_runtime.show_machine(machine); });
            // The runtime changes screens: the main picture's screen closes.
            m_screen = screen;
            m_pressed.reset();
            run([&] { m_runtime.terminate(); });
        }
        const ErrorList& errors = m_runtime.errors();
        m_input.note_reports(errors.open() ? errors.received() : 0);
        PanelView v = view();  // once: it reads the runtime's variables
        // A new tree's pictures are read while the window waits for its paint.
        if (v.root != m_read_ahead_for) {
            m_read_ahead_for = v.root;
            m_renderer.read_pictures_ahead(v);
        }
        if (m_input.selector_first() != 0 && m_renderer.selector_rows(v) == 0) {
            m_input.selector_closed();
            v.selector_first = 0;
        }
        fit(v);
        watch_sheets();
        if (!m_runtime.events().empty()) settle_soon();
        show_changes(v);
    }

    void settle_soon() { m_pump.start(PumpTimer::Settle); }

    // The store's folder watch wakes the window when a sheet may have changed. Its
    // descriptor stays readable until a refresh empties it, so the window stops looking
    // while it cannot refresh (a message box is up, another screen is shown).
    void watch_sheets() {
        const int descriptor = m_runtime.sheets().change_descriptor();
        if (!m_sheets_changed || m_sheets_changed->socket() != descriptor) {
            // Later: this may run inside the old notifier's own signal.
            if (m_sheets_changed) {
                m_sheets_changed->setEnabled(false);
                m_sheets_changed->deleteLater();
            }
            m_sheets_changed = nullptr;
            if (descriptor < 0) return;
            m_sheets_changed = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
            connect(m_sheets_changed, &QSocketNotifier::activated, this, [this] {
                m_sheets_changed->setEnabled(false);
                refresh();
                watch_sheets();
            });
        }
        m_sheets_changed->setEnabled(!m_busy && !m_screen);
    }

    static ShownOverlay shown_overlay_of(const Overlay& o) {
        ShownOverlay s{o.clock.toStdString(), {}, {}, o.errors_shown, {}, o.insight};
        if (!o.status.text.empty()) s.mark = o.status.state + " " + o.status.text;
        for (const ErrorRow& row : o.errors) {
            s.errors.emplace_back(row.number, row.text, row.procedure);
            s.repeats.emplace_back(row.count, row.time);
        }
        return s;
    }

    // Repaints what changed since the last paint: the controls written meanwhile, the
    // header's clock and mark, everything for another screen or a changed error list.
    // Anything but the clock and the mark makes the next paint read the view afresh.
    void show_changes(const PanelView& v) {
        if (m_screen) return repaint_all();
        const QPoint at = origin().toPoint();
        if (const QRegion r = m_renderer.dirty_region(v); !r.isEmpty()) {
            m_plan.tree_changed();
            update(r.translated(at));
        }
        if (!m_plan.shown()) return;
        const ShownOverlay now = shown_overlay_of(panel_overlay(m_runtime, m_input.errors_shown()));
        const RepaintPlan::Parts parts = m_plan.changes(now);
        if (parts.all) return repaint_all();
        const OverlayGeometry g =
            overlay_geometry(m_renderer, v, static_cast<int>(now.errors.size()));  // the header's parts only
        if (parts.clock) update(g.clock.toAlignedRect().translated(at));
        if (parts.mark) update(g.mark.toAlignedRect().translated(at));
        if (parts.insight)
            update((m_insight.region() + insight_geometry(m_renderer, v, now.insight).region()).translated(at));
    }

    void repaint_all() {
        m_plan.tree_changed();
        update();
    }

    void refresh() {
        if (m_busy || m_screen) return;
        // An open selector lists the archive, which may have changed meanwhile: it is read again.
        if (m_runtime.selector_shown()) return run([&] { m_runtime.refresh(); });
        run_quietly([&] { m_runtime.refresh(); });
    }

    void fit(const PanelView& v) {
        if (m_fullscreen) return;  // the kiosk window has the screen's size
        const QSize wanted = m_renderer.size(v);
        if (size() != wanted) setFixedSize(wanted);
    }

    void fit_frame() {
        if (m_fullscreen || m_busy || !screen()) return;
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame == m_frame) return;
        m_frame = frame;
        const QSize room = picture_room(screen()->availableGeometry(), frameGeometry(), geometry());
        run([&] {
            const std::string warning = m_runtime.fit_screen(room.width(), room.height());
            if (!warning.empty()) std::cerr << "qel-panel: " << warning << '\n';
        });
    }

    void page_selector(int direction) {
        m_input.page(direction, m_renderer.selector_rows(m_view), static_cast<int>(m_view.archived.size()));
        update();
    }

    QRectF back_key_rect() const { return qel::back_key_rect(m_renderer.size(panel_view(m_runtime))); }

    QString text(const char* key, const char* fallback) {
        return QString::fromStdString(qel::text_or(&m_runtime.texts(), key, fallback));
    }

    // Another screen of the HMI project: this runtime has none of its own, so it names
    // the screen and offers the way back.
    void paint_other_screen(QPainter& p) {
        const QSize s = m_renderer.size(panel_view(m_runtime));
        p.fillRect(QRect(QPoint(0, 0), s), QColor(34, 40, 48));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(14, s.height() / 16));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, s.height() * 0.25, s.width(), s.height() * 0.2), Qt::AlignCenter,
                   QStringLiteral("%1 %2").arg(text("Panel.Screen", "Screen")).arg(*m_screen));
        const QRectF key = back_key_rect();
        p.fillRect(key, QColor(0xC0, 0xC0, 0xC0));
        p.fillRect(QRectF(key.left(), key.top(), key.width(), 2), Qt::white);
        p.fillRect(QRectF(key.left(), key.top(), 2, key.height()), Qt::white);
        p.fillRect(QRectF(key.left(), key.bottom() - 2, key.width(), 2), QColor(0x60, 0x60, 0x60));
        p.fillRect(QRectF(key.right() - 2, key.top(), 2, key.height()), QColor(0x60, 0x60, 0x60));
        font.setPixelSize(std::max(11, static_cast<int>(key.height() * 0.35)));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(key, Qt::AlignCenter, text("Panel.Back", "Back to the main picture"));
        if (m_pressed && m_pressed_inside) paint_pressed(p, key);
    }

    void back_to_main_picture() {
        m_screen.reset();
        run([&] { m_runtime.start(); });  // a new host, as when the screen opens again
    }

    void place_chart_views() {
        const QPointF at = origin();  // the views lie on the picture where it is painted
        m_web_views.place([this, at](const Control& c) { return m_renderer.rect_of(m_view, c).translated(at); });
    }

    PanelRuntime& m_runtime;
    WindowFrontEnd& m_front_end;
    Simulator* m_simulator;
    PanelRenderer m_renderer;
    PanelView m_view;
    bool m_fullscreen;
    PanelPump& m_pump;
    QTimer m_wake;                                // the pump's next due timer
    QSocketNotifier* m_sheets_changed = nullptr;  // the store's folder watch is readable (a child)
    PanelInput m_input{m_runtime};
    RepaintPlan m_plan;
    bool m_busy = false;
    const Control* m_read_ahead_for = nullptr;  // the tree whose pictures were last read ahead
    OverlayGeometry m_geometry;                 // as the tree was last painted
    InsightGeometry m_insight;                  // as the tree was last painted
    std::optional<Overlay> m_time;              // the clock's second as the last tick read it
    std::optional<Hit> m_pressed;               // held down; acts when let go over m_pressed_rect
    Own m_pressed_own = Own::None;
    QRectF m_pressed_rect;
    bool m_pressed_inside = false;
    int m_held_key = 0;                         // the keyboard key that holds m_pressed
    int m_error_page = 0;                       // of the error list
    bool m_help = false;                        // the online help lies over the panel
    std::optional<int16_t> m_requested_screen;  // asked for by the library during a call
    std::optional<int16_t> m_screen;            // another screen is shown
    QSize m_frame{0, 0};                        // what the frame adds to the window, as last fitted
    WebViews m_web_views{*this, m_runtime.config().dir, m_runtime.events()};
};

}  // namespace

QSize picture_room(const QRect& available, const QRect& frame_geometry, const QRect& geometry) {
    return {std::max(0, available.width() - (frame_geometry.width() - geometry.width())),
            std::max(0, available.height() - (frame_geometry.height() - geometry.height()))};
}

int run_panel_window(PanelRuntime& runtime, WindowFrontEnd& front_end, int argc, char** argv, Simulator* simulator,
                     bool fullscreen, PanelPump* pump) {
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance()) {
        prepare_qt_environment();
        static int s_argc;  // QApplication keeps a reference to it
        s_argc = argc;
        own = std::make_unique<QApplication>(s_argc, argv);
    }
    QRect space;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A window keeps its frame and the desktop's panels; a kiosk window has it all.
        space = fullscreen ? screen->geometry() : screen->availableGeometry();
        const std::string warning = runtime.fit_screen(space.width(), space.height());
        if (!warning.empty()) std::cerr << "qel-panel: " << warning << '\n';
    }
    PanelPump own_pump;
    PanelWidget window(runtime, front_end, simulator, fullscreen, pump ? *pump : own_pump);
    if (fullscreen) {
        // Without a window manager nobody else makes the window cover the screen.
        if (!space.isEmpty()) window.setGeometry(space);
        window.showFullScreen();
    } else {
        window.show();
    }
    return QApplication::exec();
}

}  // namespace qel
