#include "qt/panel_window.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "qt/gui_messages.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "runtime/simulator.h"

namespace qel {

namespace {

// The runtime's error display as the operator reads it: every report of the open
// display, newest last. Closing the list only hides it; the next report shows it again.
class ErrorDialog : public QDialog {
public:
    explicit ErrorDialog(QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Errors"));
        auto* layout = new QVBoxLayout(this);
        m_list = new QListWidget(this);
        m_list->setWordWrap(true);
        layout->addWidget(m_list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
        layout->addWidget(buttons);
        resize(640, 320);
    }
    void show_reports(const ErrorList& errors) {
        m_list->clear();
        for (const ErrorReport& r : errors.reports())
            m_list->addItem(QStringLiteral("%1  %2\n%3  —  %4")
                                .arg(r.number)
                                .arg(QString::fromStdString(r.description), QString::fromStdString(r.source),
                                     QString::fromStdString(r.report)));
        m_list->scrollToBottom();
        show();
        raise();
    }

private:
    QListWidget* m_list;
};

class PanelWidget : public QWidget {
public:
    PanelWidget(PanelRuntime& runtime, Simulator* simulator) : m_runtime(runtime), m_simulator(simulator) {
        setWindowTitle(QStringLiteral("QEL panel"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        m_errors = new ErrorDialog(this);
        m_runtime.paths().on_open_picture = [this](int16_t screen) { m_requested_screen = screen; };

        // Pending user-interface events of the runtime run between Qt's own.
        connect(&m_settle, &QTimer::timeout, this, [this] {
            if (!m_runtime.events().empty()) run([&] { m_runtime.settle(); });
        });
        m_settle.start(40);
        // A changed sheet makes its links raise OnNewData; the poll catches what the
        // watcher misses (sheets replaced on a network share, missed notifications).
        const QString sheets = QString::fromStdString(m_runtime.config().sheets.string());
        if (!sheets.isEmpty()) m_watcher.addPath(sheets);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
        connect(&m_poll, &QTimer::timeout, this, [this] { refresh(); });
        m_poll.start(2000);
        if (m_simulator) {
            connect(&m_tick, &QTimer::timeout, this, [this] {
                if (m_busy) return;
                try {
                    m_simulator->step(1.0);
                } catch (const std::exception& e) {
                    qWarning("simulator: %s", e.what());
                }
                refresh();
            });
            m_tick.start(1000);
        }
        QTimer::singleShot(0, this, [this] {
            if (!m_runtime.host()) run([&] { m_runtime.start(); });
            fit();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_screen) {
            paint_other_screen(p);
            return;
        }
        m_view = panel_view(m_runtime);
        m_view.selector_first = m_selector_first;
        m_renderer.paint(p, m_view);
        place_chart_views();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || m_busy) return;
        const QPointF at = event->position();
        if (m_screen) {
            if (back_key_rect().contains(at)) back_to_main_picture();
            return;
        }
        m_view = panel_view(m_runtime);
        m_view.selector_first = m_selector_first;
        const Hit hit = m_renderer.hit_test(m_view, at);
        switch (hit.kind) {
            case Hit::Kind::Key: {
                const std::string path = hit.control->path();
                run([&] { m_runtime.click(path); });
                break;
            }
            case Hit::Kind::FooterKey: run([&] { m_runtime.footer(hit.number); }); break;
            case Hit::Kind::SelectorShift: {
                const std::string result = m_view.archived[static_cast<size_t>(hit.number)].result;
                m_selector_first = 0;
                run([&] { m_runtime.select(result); });
                break;
            }
            case Hit::Kind::SelectorCancel:
                m_selector_first = 0;
                run([&] { m_runtime.select(""); });
                break;
            case Hit::Kind::SelectorUp: page_selector(-1); break;
            case Hit::Kind::SelectorDown: page_selector(+1); break;
            case Hit::Kind::Language: next_language(); break;
            case Hit::Kind::Errors: m_errors->show_reports(m_runtime.errors()); break;
            case Hit::Kind::None: break;
        }
    }

    void wheelEvent(QWheelEvent* event) override {
        if (m_renderer.selector_rows(m_view) > 0) page_selector(event->angleDelta().y() > 0 ? -1 : +1);
    }

    // Function keys stand in for the footer keys on a desk PC (F1 = help key 21 would
    // collide with key 1, so help is Shift+F1).
    void keyPressEvent(QKeyEvent* event) override {
        if (m_busy || m_screen) return;
        const int k = event->key();
        if (k >= Qt::Key_F1 && k <= Qt::Key_F11) {
            const int number = (event->modifiers() & Qt::ShiftModifier) && k == Qt::Key_F1 ? 21 : k - Qt::Key_F1 + 1;
            run([&] { m_runtime.footer(number); });
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // Every call into the runtime: one at a time (a modal message box runs Qt's loop
    // inside a handler, and the timers must not enter the runtime meanwhile), then the
    // screen follows the model.
    void run(const std::function<void()>& action) {
        if (m_busy) return;
        m_busy = true;
        try {
            action();
        } catch (const std::exception& e) {
            qWarning("panel: %s", e.what());
        }
        m_busy = false;
        after_runtime();
    }

    void after_runtime() {
        if (m_requested_screen) {
            const int16_t screen = *m_requested_screen;
            m_requested_screen.reset();
            // The runtime changes screens: the main picture's screen closes.
            m_screen = screen;
            run([&] { m_runtime.terminate(); });
        }
        const ErrorList& errors = m_runtime.errors();
        const size_t reports = errors.open() ? errors.reports().size() : 0;
        if (reports > m_reports_seen) m_errors->show_reports(errors);
        m_reports_seen = reports;
        if (m_renderer.selector_rows(panel_view(m_runtime)) == 0) m_selector_first = 0;
        fit();
        update();
    }

    void refresh() {
        if (m_busy || m_screen) return;
        run([&] { m_runtime.refresh(); });
    }

    void fit() {
        const QSize wanted = m_renderer.size(panel_view(m_runtime));
        if (size() != wanted) setFixedSize(wanted);
    }

    void page_selector(int direction) {
        const int rows = m_renderer.selector_rows(m_view);
        const int count = static_cast<int>(m_view.archived.size());
        m_selector_first = std::clamp(m_selector_first + direction * std::max(1, rows - 1), 0, std::max(0, count - rows));
        update();
    }

    void next_language() {
        const auto& languages = m_runtime.config().languages;
        if (languages.empty()) return;
        size_t i = 0;
        while (i < languages.size() && languages[i].first != m_runtime.texts().current()) ++i;
        const int next = languages[(i + 1) % languages.size()].first;
        run([&] { m_runtime.language(next); });
    }

    QRectF back_key_rect() const {
        const QSizeF s = size();
        return {s.width() * 0.3, s.height() * 0.55, s.width() * 0.4, std::max(40.0, s.height() * 0.1)};
    }

    QString text(const char* key, const char* fallback) {
        const std::string t = m_runtime.texts().Text(key);
        return t.empty() || t == key ? QString::fromUtf8(fallback) : QString::fromStdString(t);
    }

    // Another screen of the HMI project: this runtime has none of its own, so it names
    // the screen and offers the way back.
    void paint_other_screen(QPainter& p) {
        p.fillRect(rect(), QColor(34, 40, 48));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(14, height() / 16));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, height() * 0.25, width(), height() * 0.2), Qt::AlignCenter,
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
    }

    void back_to_main_picture() {
        m_screen.reset();
        run([&] { m_runtime.start(); });  // a new host, as when the screen opens again
    }

    // FIXME: the production chart's web view: one QWebEngineView per chart view control
    // of the tree, placed at its rectangle and driven by its address. Nothing to place
    // until the efficiency picture and its chart part exist.
    void place_chart_views() {}

    PanelRuntime& m_runtime;
    Simulator* m_simulator;
    PanelRenderer m_renderer;
    PanelView m_view;
    ErrorDialog* m_errors;
    QTimer m_settle, m_poll, m_tick;
    QFileSystemWatcher m_watcher;
    bool m_busy = false;
    std::optional<int16_t> m_requested_screen;  // asked for by the library during a call
    std::optional<int16_t> m_screen;            // another screen is shown
    size_t m_reports_seen = 0;
    int m_selector_first = 0;
};

}  // namespace

int run_panel_window(PanelRuntime& runtime, int argc, char** argv, Simulator* simulator) {
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance()) {
        prepare_qt_environment();
        static int s_argc;  // QApplication keeps a reference to it
        s_argc = argc;
        own = std::make_unique<QApplication>(s_argc, argv);
    }
    PanelWidget window(runtime, simulator);
    window.show();
    const int code = QApplication::exec();
    runtime.paths().on_open_picture = nullptr;
    return code;
}

}  // namespace qel
