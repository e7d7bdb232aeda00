#include "webview/chart_views.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSize>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "qt/chart_view_link.h"

namespace qel {

namespace {

// Where a page the panel loads may reach: the folder it was loaded from (for a remote
// page, that folder at its origin); anything else is refused.
class PageFolder {
public:
    void set(const QUrl& page) {
        m_folder = page.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveFilename |
                                 QUrl::NormalizePathSegments);
        m_local = page.isLocalFile() ? real_path(QFileInfo(page.toLocalFile()).absolutePath()) : QString();
        if (!m_local.endsWith(u'/')) m_local += u'/';
    }
    [[nodiscard]] bool local() const { return m_folder.isLocalFile(); }
    [[nodiscard]] bool holds(const QUrl& url) const {
        if (m_folder.isEmpty()) return false;
        if (url.isLocalFile()) return local() && real_path(url.toLocalFile()).startsWith(m_local);
        const QUrl at = url.adjusted(QUrl::NormalizePathSegments);
        return !local() && at.scheme() == m_folder.scheme() && at.host() == m_folder.host() &&
               at.port() == m_folder.port() && at.path().startsWith(m_folder.path());
    }

private:
    // Links followed, so that a link in the folder leads nowhere else.
    static QString real_path(const QString& file) {
        const QFileInfo info(file);
        const QString real = info.canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
    }
    QUrl m_folder;
    QString m_local;  // the local folder with a closing "/"
};

using Refused = std::function<void(const QByteArray& what, const QUrl& url)>;

// Addresses that carry no content of their own.
bool harmless(const QUrl& url) {
    return url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data") ||
           url.scheme() == QLatin1String("blob");
}

// What a page reads besides its frames: a local page only from its folder; a remote one
// what it likes from the web, but no local file.
class FolderRequests : public QWebEngineUrlRequestInterceptor {
public:
    FolderRequests(const PageFolder& folder, const Refused& refused, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_folder(folder), m_refused(refused) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // Frames are navigations, judged by the page.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
            return;
        const QUrl url = info.requestUrl();
        if (m_folder.holds(url) || harmless(url) || (!m_folder.local() && !url.isLocalFile())) return;
        info.block(true);
        m_refused("request", url);
    }

private:
    const PageFolder& m_folder;
    const Refused& m_refused;
};

// The address of a window a page asks for is known only once it navigates: this page
// takes that first navigation, reports it and goes.
class WindowCatcher : public QWebEnginePage {
public:
    WindowCatcher(const Refused& refused, QObject* parent) : QWebEnginePage(parent), m_refused(refused) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (!m_reported) m_refused("window", url);
        m_reported = true;
        deleteLater();
        return false;
    }

private:
    const Refused& m_refused;
    bool m_reported = false;
};

// A page may go, and read, only where the folder of the page the panel loaded holds; a
// local page reaches no remote address either. A new window never opens (the panel has
// no place for one). Each refusal is reported.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(const PageFolder& folder, Refused refused, QObject* parent)
        : QWebEnginePage(parent), m_folder(folder), m_refused(std::move(refused)) {
        setUrlRequestInterceptor(new FolderRequests(m_folder, m_refused, this));
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool main_frame) override {
        if (m_folder.holds(url) || harmless(url)) return true;
        m_refused(main_frame ? "navigation" : "frame", url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new WindowCatcher(m_refused, this); }

private:
    const PageFolder& m_folder;
    Refused m_refused;
};

}  // namespace

class ChartViews::View {
public:
    View(QByteArray id, const std::function<void(const QByteArray&)>& send) : m_id(std::move(id)), m_send(send) {
        // A window of its own, drawn without frame: the panel embeds it.
        m_view.setWindowFlags(Qt::FramelessWindowHint);
        m_view.setAttribute(Qt::WA_NativeWindow);
        m_view.setPage(new GuardedPage(
            m_allowed,
            [this](const QByteArray& what, const QUrl& url) {
                if (what == "navigation") m_navigation_refused = true;
                m_send(link_line({"refused", m_id, what, url.toEncoded()}));
            },
            &m_view));
        QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_view, [this] { files_changed(); });
        // A stopped page reports its end later, maybe after the next one started: only the
        // end of a load that started after the last load asked for completes it.
        QObject::connect(m_view.page(), &QWebEnginePage::loadingChanged, &m_view,
                         [this](const QWebEngineLoadingInfo& info) {
                             switch (info.status()) {
                                 case QWebEngineLoadingInfo::LoadStartedStatus: m_started = true; break;
                                 case QWebEngineLoadingInfo::LoadSucceededStatus:
                                 case QWebEngineLoadingInfo::LoadFailedStatus:
                                     if (m_started)
                                         finished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                                     break;
                                 case QWebEngineLoadingInfo::LoadStoppedStatus:
                                     // A refused navigation of the page ends its load so, while
                                     // the page itself stays.
                                     if (m_started && m_navigation_refused) finished(true);
                                     break;
                             }
                         });
        m_send(link_line({"window", m_id, QByteArray::number(static_cast<qulonglong>(m_view.winId()))}));
    }

    QWebEngineView& engine() { return m_view; }

    // At the size the panel gives it: shown at its own, it would undo what the panel's
    // container set meanwhile.
    void show(const QSize& size) {
        if (!size.isEmpty()) m_view.resize(size);
        m_view.show();
    }
    void load(QByteArray number, const QUrl& url) {
        m_load = std::move(number);
        m_loading = true;
        m_started = false;
        m_navigation_refused = false;
        watch_page_folder(url);
        m_allowed.set(url);
        // Only a remote page (the chart address names one) may reach remote addresses.
        m_view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !m_allowed.local());
        m_view.load(url);
        // What the page reads: no page work until it changes (taken after the load is asked
        // for, before the page can read anything).
        m_files = data_files();
        for (auto& [name, file] : m_files) file.content = content_of(name);
    }
    void stop() {
        m_loading = false;
        m_view.stop();
    }
    void background(int r, int g, int b) {
        const QString css = QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b);
        m_view.page()->runJavaScript(
            QStringLiteral("document.body && (document.body.style.background = '%1');").arg(css));
    }

    // Its folder or data/ changed: the page is told which files of data/ it concerns.
    void files_changed() {
        watch_data_folder();               // data/ may have been made just now
        if (!m_loading) tell_page(false);  // else once the page is there
    }

private:
    // A page of the project reads its data from data/ beside it (the demo's chart page;
    // see demo/chart_data.h). Its folder and data/ are watched, and a page that says it
    // can be told (see the page's qelDataWatched) is told which files there changed, so it
    // need not read its files again and again to notice one.
    void watch_page_folder(const QUrl& url) {
        if (const QStringList watched = m_watcher.directories(); !watched.isEmpty()) m_watcher.removePaths(watched);
        m_folder = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absolutePath() : QString();
        watch_data_folder();
    }
    void watch_data_folder() {
        if (m_folder.isEmpty()) return;
        const QStringList watched = m_watcher.directories();
        for (const QString& folder : {m_folder, m_folder + QStringLiteral("/data")})
            if (!watched.contains(folder) && QFileInfo(folder).isDir()) m_watcher.addPath(folder);
    }

    // A file of data/ as last seen: what tells a file written again (a new inode when it was
    // replaced, else new times) and a hash of its content once it was read.
    struct DataFile {
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0, changed = 0;  // ns
        std::optional<size_t> content;
        [[nodiscard]] bool same_file(const DataFile& o) const {
            return inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
        }
    };
    [[nodiscard]] std::map<QString, DataFile> data_files() const {
        std::map<QString, DataFile> files;
        if (m_folder.isEmpty()) return files;
        const QDir data(m_folder + QStringLiteral("/data"));
        for (const QString& name : data.entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
            struct stat st {};
            if (::stat(QFile::encodeName(data.filePath(name)).constData(), &st) != 0) continue;
            files[name] = {st.st_ino, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                           st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec, std::nullopt};
        }
        return files;
    }
    [[nodiscard]] std::optional<size_t> content_of(const QString& name) const {
        QFile f(m_folder + QStringLiteral("/data/") + name);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = f.readAll();
        return std::hash<std::string_view>{}(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    // The files of data/ made, removed or written with other content since last seen.
    QStringList changed_files() {
        std::map<QString, DataFile> now = data_files();
        QStringList changed;
        for (auto& [name, file] : now) {
            const auto before = m_files.find(name);
            if (before != m_files.end() && before->second.same_file(file)) {
                file.content = before->second.content;
                continue;
            }
            file.content = content_of(name);
            if (before == m_files.end() || !file.content || before->second.content != file.content)
                changed.push_back(name);
        }
        for (const auto& [name, file] : m_files)
            if (!now.count(name)) changed.push_back(name);
        m_files = std::move(now);
        return changed;
    }
    void tell_page(bool loaded) {
        QString script;
        if (loaded) script = QStringLiteral("window.qelDataWatched && qelDataWatched();");
        // Names as JSON, which the page's script reads as they are.
        if (const QStringList changed = changed_files(); !changed.isEmpty())
            script += QStringLiteral("window.qelDataChanged && qelDataChanged(%1);")
                          .arg(QString::fromUtf8(
                              QJsonDocument(QJsonArray::fromStringList(changed)).toJson(QJsonDocument::Compact)));
        if (!script.isEmpty()) m_view.page()->runJavaScript(script);
    }

    void finished(bool succeeded) {
        if (!m_loading) return;  // stopped: the page it was loading is dropped
        m_loading = false;
        if (succeeded && !m_folder.isEmpty()) tell_page(true);
        m_send(link_line(
            {"finished", m_id, m_load, succeeded ? "1" : "0", m_view.url().toEncoded(), m_view.title().toUtf8()}));
    }

    QByteArray m_id;
    const std::function<void(const QByteArray&)>& m_send;
    PageFolder m_allowed;  // where the page may go and read; before the view, whose page reads it
    QWebEngineView m_view;
    QFileSystemWatcher m_watcher;
    QString m_folder;   // of the page, when it is a file
    QByteArray m_load;  // the number of the load asked for last
    bool m_loading = false;
    bool m_started = false;               // the load asked for last has started
    bool m_navigation_refused = false;    // since the load asked for last
    std::map<QString, DataFile> m_files;  // data/ as the page was last told of it
};

ChartViews::ChartViews(std::function<void(const QByteArray&)> send) : m_send(std::move(send)) {}

ChartViews::~ChartViews() = default;

QWebEngineView* ChartViews::view(const QByteArray& id) const {
    const auto it = m_views.find(id);
    return it == m_views.end() ? nullptr : &it->second->engine();
}

void ChartViews::data_changed(const QByteArray& id) {
    if (const auto it = m_views.find(id); it != m_views.end()) it->second->files_changed();
}

void ChartViews::receive(const QList<QByteArray>& fields) {
    const QByteArray command = fields.value(0);
    const QByteArray id = fields.value(1);
    const auto it = m_views.find(id);
    View* view = it == m_views.end() ? nullptr : it->second.get();
    bool ok = true;
    if (id.isEmpty()) {
        ok = false;
    } else if (command == "ping" && fields.size() == 2) {
        m_send(link_line({"pong", id}));
    } else if (command == "make" && fields.size() == 2 && !view) {
        m_views.emplace(id, std::make_unique<View>(id, m_send));
    } else if (command == "drop" && fields.size() == 2 && view) {
        m_views.erase(it);
    } else if (command == "show" && (fields.size() == 2 || fields.size() == 4) && view) {
        view->show(fields.size() == 4 ? QSize(fields[2].toInt(), fields[3].toInt()) : QSize());
    } else if (command == "load" && fields.size() == 4 && view) {
        view->load(fields[2], QUrl::fromEncoded(fields[3]));
    } else if (command == "stop" && fields.size() == 2 && view) {
        view->stop();
    } else if (command == "background" && fields.size() == 5 && view) {
        int rgb[3];
        for (int i = 0; i < 3 && ok; ++i) rgb[i] = fields[2 + i].toInt(&ok);
        if (ok) view->background(rgb[0], rgb[1], rgb[2]);
    } else {
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "qel-chart-view: ignored: %s", link_line(fields).constData());
}

}  // namespace qel
