#include "qt/web_view.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "panel/control.h"
#include "runtime/event_queue.h"
#include "runtime/host_paths.h"

namespace qel {

namespace {

class ViewDocument : public BrowserDocument {
public:
    ViewDocument(QWebEngineView* view, std::string title) : m_view(view), m_title(std::move(title)) {}
    std::string Title() override { return m_title; }
    void SetBackground(int32_t colour) override {
        if (!m_view) raise(err::ObjectNotSet);
        const QString css =
            QStringLiteral("rgb(%1,%2,%3)").arg(colour & 0xFF).arg(colour >> 8 & 0xFF).arg(colour >> 16 & 0xFF);
        m_view->page()->runJavaScript(
            QStringLiteral("document.body && (document.body.style.background = '%1');").arg(css));
    }

private:
    QPointer<QWebEngineView> m_view;
    std::string m_title;
};

class ViewBrowser;

}  // namespace

struct WebViews::Registry {
    std::vector<std::pair<const Control*, QPointer<QWebEngineView>>> views;
    bool held = false;                           // views wait for make_views()
    std::vector<std::function<void()>> waiting;  // the browsers' makers, meanwhile
    std::function<void()> posted;
};

namespace {

class ViewBrowser : public Browser {
public:
    ViewBrowser(QWidget& panel, const Control& where, std::filesystem::path project, EventQueue& events,
                std::shared_ptr<WebViews::Registry> registry)
        : m_panel(panel),
          m_where(where),
          m_project(std::move(project)),
          m_events(events),
          m_registry(std::move(registry)),
          m_alive(std::make_shared<bool>(true)) {
        if (!m_registry->held) {
            make_view();
            return;
        }
        m_registry->waiting.emplace_back([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired()) make_view();
        });
    }
    ~ViewBrowser() override {
        *m_alive = false;
        auto& views = m_registry->views;
        views.erase(std::remove_if(views.begin(), views.end(), [&](const auto& v) { return v.first == &m_where; }),
                    views.end());
        delete m_view.data();
    }

    bool Busy() override { return m_loading; }
    void Stop() override {
        m_loading = false;
        if (m_view) m_view->stop();
    }
    void Navigate(const std::string& url) override {
        if (m_made && !m_view) raise(err::ObjectNotSet);
        m_requested = url;
        m_engine_url = engine_url(url, m_project);
        m_loading = true;
        m_started = false;
        m_changed = false;
        if (!m_view) return;
        watch_page_folder();
        m_view->load(m_engine_url);
    }
    std::shared_ptr<BrowserDocument> Document() override {
        if (!m_document) raise(err::ObjectNotSet);
        return m_document;
    }

private:
    void make_view() {
        m_made = true;
        m_view = new QWebEngineView(&m_panel);
        m_view->hide();
        m_registry->views.emplace_back(&m_where, m_view);
        m_watcher = new QFileSystemWatcher(m_view);
        QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_view, [this] { files_changed(); });
        // A stopped page reports its end later, maybe after the next one started: only the
        // end of a load that started after the last Navigate completes it.
        QObject::connect(m_view->page(), &QWebEnginePage::loadingChanged, m_view,
                         [this](const QWebEngineLoadingInfo& info) {
                             switch (info.status()) {
                                 case QWebEngineLoadingInfo::LoadStartedStatus: m_started = true; break;
                                 case QWebEngineLoadingInfo::LoadSucceededStatus:
                                 case QWebEngineLoadingInfo::LoadFailedStatus:
                                     if (m_started)
                                         finished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                                     break;
                                 case QWebEngineLoadingInfo::LoadStoppedStatus: break;
                             }
                         });
        if (!m_loading) return;
        watch_page_folder();  // asked for while the view waited
        m_view->load(m_engine_url);
    }

    // A page of the project reads its data from data/ beside it (the demo's chart page;
    // see runtime/chart_data.h). Its folder and data/ are watched, and a page that says
    // it can be told (see the page's qelDataWatched) is told of every change there, so it
    // need not read its files again and again to notice one.
    void watch_page_folder() {
        if (const QStringList watched = m_watcher->directories(); !watched.isEmpty()) m_watcher->removePaths(watched);
        m_folder = m_engine_url.isLocalFile() ? QFileInfo(m_engine_url.toLocalFile()).absolutePath() : QString();
        watch_data_folder();
    }
    void watch_data_folder() {
        if (m_folder.isEmpty()) return;
        const QStringList watched = m_watcher->directories();
        for (const QString& folder : {m_folder, m_folder + QStringLiteral("/data")})
            if (!watched.contains(folder) && QFileInfo(folder).isDir()) m_watcher->addPath(folder);
    }
    void files_changed() {
        watch_data_folder();              // data/ may have been made just now
        if (m_loading) m_changed = true;  // the page is told once it is there
        else tell_page(false);
    }
    void tell_page(bool loaded) {
        QString script;
        if (loaded) script = QStringLiteral("window.qelDataWatched && qelDataWatched();");
        if (!loaded || m_changed) script += QStringLiteral("window.qelDataChanged && qelDataChanged();");
        m_changed = false;
        m_view->page()->runJavaScript(script);
    }

    void finished(bool succeeded) {
        if (!m_loading || !m_view) return;  // stopped: the page it was loading is dropped
        m_loading = false;
        if (succeeded && !m_folder.isEmpty()) tell_page(true);
        m_document = std::make_shared<ViewDocument>(m_view, m_view->title().toStdString());
        const QUrl done = m_view->url();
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

    QWidget& m_panel;
    const Control& m_where;
    std::filesystem::path m_project;
    EventQueue& m_events;
    std::shared_ptr<WebViews::Registry> m_registry;
    std::shared_ptr<bool> m_alive;
    QPointer<QWebEngineView> m_view;
    QFileSystemWatcher* m_watcher = nullptr;  // the page's folders; goes with m_view
    QString m_folder;                         // of the page, when it is a file
    bool m_changed = false;                   // a file changed while the page loaded
    bool m_made = false;                      // m_view was made (and may have gone with the panel since)
    std::string m_requested;
    QUrl m_engine_url;
    bool m_loading = false;
    bool m_started = false;  // the load asked for last has started
    std::shared_ptr<BrowserDocument> m_document;
};

bool shown(const Control& c) {
    for (const Control* up = &c; up; up = up->parent())
        if (!up->visible()) return false;
    return true;
}

}  // namespace

WebViews::WebViews(QWidget& panel, std::filesystem::path project, EventQueue& events)
    : m_panel(panel), m_project(std::move(project)), m_events(events), m_registry(std::make_shared<Registry>()) {}

WebViews::~WebViews() = default;

std::unique_ptr<Browser> WebViews::CreateBrowser(const Control& where) {
    return std::make_unique<ViewBrowser>(m_panel, where, m_project, m_events, m_registry);
}

void WebViews::hold_views() { m_registry->held = true; }

void WebViews::make_views() {
    m_registry->held = false;
    for (const auto& make : std::exchange(m_registry->waiting, {})) make();
}

void WebViews::on_posted(std::function<void()> posted) { m_registry->posted = std::move(posted); }

void WebViews::place(const std::function<QRectF(const Control&)>& rect_of) {
    for (auto& [control, view] : m_registry->views) {
        if (!view) continue;
        const bool visible = shown(*control);
        if (visible) view->setGeometry(rect_of(*control).toAlignedRect());
        view->setVisible(visible);
    }
}

QUrl engine_url(const std::string& address, const std::filesystem::path& project) {
    const QString text = QString::fromStdString(address);
    if (!iequals(address.substr(0, std::min<size_t>(address.size(), 5)), "file:") ||
        text.startsWith(QStringLiteral("file:/"), Qt::CaseInsensitive))
        return QUrl(text);
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    const std::string relative =
        QUrl::fromPercentEncoding(text.mid(5, query < 0 ? -1 : query - 5).toUtf8()).toStdString();
    QString url =
        QUrl::fromLocalFile(QString::fromStdString(DriveMap::resolve_in(project, relative).string())).toString();
    if (query >= 0) url += text.mid(query);
    return QUrl(url);
}

}  // namespace qel
