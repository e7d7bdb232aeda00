#include "qt/web_view.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "base/text.h"
#include "panel/control.h"
#include "qt/chart_view_link.h"
#include "services/event_queue.h"
#include "services/host_paths.h"
#include "shared/file_address.h"

namespace qel {

namespace {

class ViewBrowser;

}  // namespace

struct WebViews::Registry {
    QPointer<QWidget> panel;
    std::vector<ViewBrowser*> browsers;  // those alive
    bool held = false;                   // views wait for make_views()
    bool closed = false;                 // the window went: no views any more
    bool covered = false;                // something lies over the views: stills stand in for them
    std::function<void()> posted;
    TraceLog* trace = nullptr;
    std::function<QRectF(const Control&)> rect_of;  // the last placement
    std::unique_ptr<QProcess> program;
    QByteArray arrived;  // the program's output not yet taken
    int numbered = 0;    // views numbered so far
    // A program that ended or hangs is started again on its own, after a wait that grows
    // with each try until a page shows again.
    QTimer restart;
    int tries = 0;
    // The program answers a ping within 2 s, or it hangs.
    QTimer watch;
    bool awaiting = false;

    Registry();
    // Starts the chart view program unless it runs.
    void start_program();
    void end_program();
    // Lets it end without waiting for it (no chart is shown any more).
    void let_program_end();
    void send(const QList<QByteArray>& fields) {
        if (program) program->write(link_line(fields));
    }
    void received(const QList<QByteArray>& fields);
    void lost(const QString& why);
    void place(ViewBrowser& browser) const;
};

namespace {

bool shown(const Control& c) {
    for (const Control* up = &c; up; up = up->parent())
        if (!up->visible()) return false;
    return true;
}

// The chart control that holds the browser, and all that hold it, are visible (the
// browser itself is hidden until its page has come).
bool chart_shown(const Control& where) { return shown(where.parent() ? *where.parent() : where); }

class ViewDocument : public BrowserDocument {
public:
    ViewDocument(std::weak_ptr<WebViews::Registry> registry, QByteArray id, std::string title)
        : m_registry(std::move(registry)), m_id(std::move(id)), m_title(std::move(title)) {}
    std::string Title() override { return m_title; }
    void SetBackground(int32_t colour) override;

private:
    std::weak_ptr<WebViews::Registry> m_registry;
    QByteArray m_id;
    std::string m_title;
};

class ViewBrowser : public Browser {
public:
    ViewBrowser(const Control& where, std::filesystem::path project, EventQueue& events,
                std::shared_ptr<WebViews::Registry> registry)
        : m_where(where),
          m_project(std::move(project)),
          m_events(events),
          m_registry(std::move(registry)),
          m_id(QByteArray::number(++m_registry->numbered)),
          m_alive(std::make_shared<bool>(true)) {
        m_registry->browsers.push_back(this);
        if (!m_registry->held && chart_shown(m_where)) make_view();
    }
    ~ViewBrowser() override {
        auto& browsers = m_registry->browsers;
        browsers.erase(std::remove(browsers.begin(), browsers.end(), this), browsers.end());
        if (m_made) m_registry->send({"drop", m_id});
        delete m_container.data();
        if (browsers.empty()) m_registry->let_program_end();  // no chart is left
    }

    bool Busy() override { return m_loading; }
    void Stop() override {
        m_loading = false;
        if (m_made) m_registry->send({"stop", m_id});
    }
    void Navigate(const std::string& url) override {
        if (m_registry->closed) raise(err::ObjectNotSet);
        m_requested = url;
        m_engine_url = engine_url(url, m_project);
        m_loading = true;
        ++m_load;
        m_reload = false;
        if (m_registry->held) return;
        if (!m_made) {
            if (chart_shown(m_where)) make_view();  // else once the chart is shown
        } else {
            load();
        }
    }
    std::shared_ptr<BrowserDocument> Document() override {
        if (!m_document) raise(err::ObjectNotSet);
        return m_document;
    }

    const QByteArray& id() const { return m_id; }
    const Control& where() const { return m_where; }
    QWidget* container() const { return m_container; }
    bool made() const { return m_made; }
    QPixmap& still() { return m_still; }
    QRegion& over() { return m_over; }

    // Asks the program for the view, and for the page asked for meanwhile, or the page it
    // showed before its program went.
    void make_view() {
        if (m_made || m_registry->closed) return;
        m_registry->start_program();
        m_made = true;
        m_registry->send({"make", m_id});
        if (m_reload) {
            m_reload = false;
            m_loading = true;
            ++m_load;
        }
        if (m_loading) load();
    }

    // The view goes while no chart is shown; the page comes again with the next view.
    void unmake() {
        if (!m_made) return;
        m_made = false;
        delete m_container.data();
        m_still = {};
        if (!m_requested.empty() && !m_loading) m_reload = true;
    }

    // The program's view has its window: it is embedded in the panel's and shown there.
    void embed(WId window) {
        if (!m_registry->panel || m_container) return;
        // A platform that cannot embed another program's window (off screen) keeps its place empty.
        QWindow* view = QWindow::fromWinId(window);
        m_container = view ? QWidget::createWindowContainer(view, m_registry->panel) : new QWidget(m_registry->panel);
        m_container->setObjectName(QStringLiteral("qel-chart-view"));
        m_container->hide();
        (void)m_container->winId();
        // The window is the panel's child before the program shows it, never a window of its own.
        QGuiApplication::sync();
        const QSize size = m_registry->rect_of ? m_registry->rect_of(m_where).toAlignedRect().size() : QSize();
        m_registry->send({"show", m_id, QByteArray::number(size.width()), QByteArray::number(size.height())});
        m_registry->place(*this);
    }

    // A failed page has no chart's title: the library sees that, so whether it succeeded
    // is not needed here.
    void finished(const QByteArray& load, const QByteArray& where, const std::string& title) {
        if (!m_loading || load != QByteArray::number(m_load)) return;  // stopped, or not the last load
        m_loading = false;
        if (!title.empty()) m_registry->tries = 0;  // the program serves again
        m_document = std::make_shared<ViewDocument>(m_registry, m_id, title);
        const QUrl done = QUrl::fromEncoded(where);
        // The page the library asked for, under the address it asked for; else where it ended.
        const std::string url =
            done.adjusted(QUrl::NormalizePathSegments) == m_engine_url.adjusted(QUrl::NormalizePathSegments)
                ? m_requested
                : done.toString(QUrl::FullyDecoded).toStdString();
        std::weak_ptr<bool> alive = m_alive;
        m_events.post([this, alive, url] {
            if (!alive.expired() && NavigateComplete2) NavigateComplete2(url);
        });
        if (m_registry->posted) m_registry->posted();
    }

    // The program ended: the view went with it, and its page failed at once (the chart
    // shows its failure text); the page comes again with the program's next start.
    void lost() {
        m_made = false;
        delete m_container.data();
        m_still = {};
        if (m_requested.empty()) return;
        m_loading = true;
        finished(QByteArray::number(m_load), m_engine_url.toEncoded(), {});
        m_reload = true;
    }

private:
    void load() { m_registry->send({"load", m_id, QByteArray::number(m_load), m_engine_url.toEncoded()}); }

    const Control& m_where;
    std::filesystem::path m_project;
    EventQueue& m_events;
    std::shared_ptr<WebViews::Registry> m_registry;
    QByteArray m_id;
    std::shared_ptr<bool> m_alive;  // expires with the browser: a completion posted before is dropped
    QPointer<QWidget> m_container;  // the program's view in the panel; goes with the panel
    bool m_made = false;            // the program was asked for the view
    std::string m_requested;
    QUrl m_engine_url;
    long long m_load = 0;  // the number of the last load asked for
    bool m_loading = false;
    bool m_reload = false;  // the page asked for last is to be loaded again in the next view
    QPixmap m_still;        // the view as it was when something was laid over it
    QRegion m_over;         // of it, what the tree draws over it (panel pixels)
    std::shared_ptr<BrowserDocument> m_document;
};

ViewBrowser* browser_of(const WebViews::Registry& registry, const QByteArray& id) {
    for (ViewBrowser* b : registry.browsers)
        if (b->id() == id) return b;
    return nullptr;
}

void ViewDocument::SetBackground(int32_t colour) {
    const auto registry = m_registry.lock();
    const ViewBrowser* browser = registry ? browser_of(*registry, m_id) : nullptr;
    if (!browser || !browser->made()) raise(err::ObjectNotSet);
    registry->send({"background", m_id, QByteArray::number(colour & 0xFF), QByteArray::number(colour >> 8 & 0xFF),
                    QByteArray::number(colour >> 16 & 0xFF)});
}

}  // namespace

WebViews::Registry::Registry() {
    restart.setSingleShot(true);
    QObject::connect(&restart, &QTimer::timeout, [this] {
        for (ViewBrowser* b : std::vector<ViewBrowser*>(browsers))
            if (!held && chart_shown(b->where())) b->make_view();
    });
    watch.setInterval(2000);
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (!program) return watch.stop();
        if (awaiting) {
            std::cerr << "qel-panel: the chart view does not answer\n";
            program->kill();  // it ends as crashed: lost() follows
            return;
        }
        awaiting = true;
        send({"ping", "1"});
    });
}

void WebViews::Registry::start_program() {
    if (program) return;
    restart.stop();
    program = std::make_unique<QProcess>();
    program->setProgram(chart_view_program());
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* p = program.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this, p] {
        arrived += p->readAllStandardOutput();
        take_link_lines(arrived, [this](const QList<QByteArray>& fields) { received(fields); });
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [this, p](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed) lost(p->errorString());
    });
    QObject::connect(p, &QProcess::finished, p, [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit) lost(QStringLiteral("it ended with %1").arg(code));
    });
    arrived.clear();
    awaiting = false;
    program->start(QIODevice::ReadWrite);
    watch.start();
}

void WebViews::Registry::let_program_end() {
    watch.stop();
    restart.stop();
    if (!program) return;
    for (ViewBrowser* b : browsers) b->unmake();
    QProcess* p = program.release();
    p->setParent(QCoreApplication::instance());  // still ended and freed should the panel end first
    p->disconnect();
    p->closeWriteChannel();  // it ends when its input ends
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    QTimer::singleShot(3000, p, [p] { p->kill(); });  // ends with it when it ended before
}

void WebViews::Registry::end_program() {
    watch.stop();
    restart.stop();
    if (!program) return;
    std::unique_ptr<QProcess> p = std::move(program);
    p->disconnect();
    p->closeWriteChannel();  // it ends when its input ends
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(1000);
    }
}

void WebViews::Registry::received(const QList<QByteArray>& fields) {
    if (fields.value(0) == "pong") {
        awaiting = false;
        return;
    }
    ViewBrowser* browser = browser_of(*this, fields.value(1));
    if (!browser) return;  // dropped meanwhile
    bool ok = false;
    if (fields.value(0) == "window" && fields.size() == 3) {
        const qulonglong window = fields[2].toULongLong(&ok);
        if (ok) browser->embed(static_cast<WId>(window));
    } else if (fields.value(0) == "finished" && fields.size() == 6) {
        ok = true;
        browser->finished(fields[2], fields[4], fields[5].toStdString());
    } else if (fields.value(0) == "refused" && fields.size() == 4) {
        ok = true;
        if (trace) {
            const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString where = QUrl::fromEncoded(fields[3]).toString(QUrl::FullyDecoded);
            try {
                trace->Write(QStringLiteral("%1 Visu - QEL_MainPicture - Refused %2:%3\r\n")
                                 .arg(now, QString::fromUtf8(fields[2]), where)
                                 .toStdString());
            } catch (const RuntimeError&) {}  // a trace file that cannot be written; the line is logged all the same
        }
    }
    if (!ok) std::cerr << "qel-panel: the chart view said what it should not: " << link_line(fields).toStdString();
}

void WebViews::Registry::lost(const QString& why) {
    if (!program || closed) return;
    std::cerr << "qel-panel: the chart view " << program->program().toStdString() << " stopped: " << why.toStdString()
              << '\n';
    QProcess* ended = program.release();
    ended->setParent(QCoreApplication::instance());  // freed with the panel should no event loop run again
    ended->disconnect();                             // a late signal of it must not touch the next one
    ended->deleteLater();                            // in its own signal
    watch.stop();
    for (ViewBrowser* b : std::vector<ViewBrowser*>(browsers)) b->lost();
    restart.start(1000 << std::min(tries++, 5));  // 1 s, 2 s, ... at most 32 s
}

void WebViews::Registry::place(ViewBrowser& browser) const {
    QWidget* container = browser.container();
    if (!container || !rect_of) return;
    const Control& where = browser.where();
    bool visible = shown(where);
    QRegion over;  // what the tree draws over it
    if (visible) {
        // Clipped to what holds it: a collapsed window part shows no more of it than its own.
        const QRect r = rect_of(where).toAlignedRect();
        QRect clip = r;
        const Control* root = &where;
        for (const Control* up = where.parent(); up; up = up->parent()) {
            if (up->parent()) clip &= rect_of(*up).toAlignedRect();
            root = up;
        }
        visible = !clip.isEmpty();
        container->setGeometry(r);
        if (clip == r) container->clearMask();
        else if (visible) container->setMask(QRegion(clip.translated(-r.topLeft())));
        // Controls stacked above it (the info panel over the window column, its own failure text).
        bool above = false;
        for_each_control(*root, [&](const Control& c) {
            if (&c == &where) {
                above = true;
                return Walk::Skip;
            }
            if (!c.visible()) return Walk::Skip;
            if (above) over += rect_of(c).toAlignedRect() & clip;
            return Walk::Continue;
        });
    }
    const bool live = visible && !covered && over.isEmpty();
    if (!visible || live) {
        browser.still() = {};
    } else if (browser.still().isNull() && container->isVisible() && container->screen()) {
        browser.still() = container->screen()->grabWindow(container->winId());  // as it was last shown
        browser.still().setDevicePixelRatio(1);
    }
    browser.over() = over;
    container->setVisible(live);
}

WebViews::WebViews(QWidget& panel, std::filesystem::path project, EventQueue& events)
    : m_project(std::move(project)), m_events(events), m_registry(std::make_shared<Registry>()) {
    m_registry->panel = &panel;
}

WebViews::~WebViews() {
    m_registry->closed = true;
    m_registry->rect_of = nullptr;  // it knows the panel
    m_registry->end_program();
}

std::unique_ptr<Browser> WebViews::CreateBrowser(const Control& where) {
    return std::make_unique<ViewBrowser>(where, m_project, m_events, m_registry);
}

void WebViews::hold_views() { m_registry->held = true; }

void WebViews::make_views() {
    m_registry->held = false;
    // Only a chart that is shown starts the program; a hidden one waits to be shown (place()).
    for (ViewBrowser* b : std::vector<ViewBrowser*>(m_registry->browsers))
        if (chart_shown(b->where())) b->make_view();
}

void WebViews::on_posted(std::function<void()> posted) { m_registry->posted = std::move(posted); }

void WebViews::trace_refusals(TraceLog* trace) { m_registry->trace = trace; }

void WebViews::place(std::function<QRectF(const Control&)> rect_of) {
    Registry& r = *m_registry;
    r.rect_of = std::move(rect_of);
    bool any_shown = false;
    for (ViewBrowser* b : std::vector<ViewBrowser*>(r.browsers)) {
        if (!chart_shown(b->where())) continue;
        any_shown = true;
        if (!r.held && !b->made() && !r.restart.isActive()) b->make_view();
    }
    if (!any_shown) r.let_program_end();  // no chart shown: no program
    for (ViewBrowser* b : r.browsers) r.place(*b);
}

void WebViews::cover(bool covered) {
    Registry& r = *m_registry;
    if (covered == r.covered) return;
    r.covered = covered;
    for (ViewBrowser* b : r.browsers) r.place(*b);
}

void WebViews::paint_stills(QPainter& painter, QPointF offset, const QColor& veil) const {
    for (ViewBrowser* b : m_registry->browsers) {
        QWidget* c = b->container();
        if (!c || b->still().isNull()) continue;
        // Beneath what the tree draws over it: that is painted already.
        painter.save();
        painter.setClipRegion((QRegion(c->geometry()) - b->over()).translated(offset.toPoint()), Qt::IntersectClip);
        painter.drawPixmap(c->geometry().topLeft() + offset, b->still());
        if (veil.alpha()) painter.fillRect(c->geometry().translated(offset.toPoint()), veil);
        painter.restore();
    }
}

size_t WebViews::views() const {
    return static_cast<size_t>(std::count_if(m_registry->browsers.begin(), m_registry->browsers.end(),
                                             [](const ViewBrowser* b) { return b->made(); }));
}

long long WebViews::program_id() const { return m_registry->program ? m_registry->program->processId() : 0; }

QString chart_view_program() {
    const QString set = qEnvironmentVariable("QEL_CHART_VIEW");
    if (!set.isEmpty()) return set;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qel-chart-view"));
}

QUrl engine_url(const std::string& address, const std::filesystem::path& project) {
    const std::optional<FileAddress> file = parse_file_address(address);
    if (!file || file->on_host) return QUrl(QString::fromStdString(address));
    const QString path = QString::fromStdString(DriveMap::resolve_in(project, file->path).string());
    return QUrl(QUrl::fromLocalFile(path).toString() + QString::fromStdString(file->suffix));
}

}  // namespace qel
