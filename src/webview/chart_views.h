// The chart view program's views (qel-chart-view): web engine views made, loaded and
// dropped by the panel's lines (see qt/chart_view_link.h), each reported with its native
// window so that the panel can embed it where its browser control is.
//
// A page loaded from a folder has that folder and its data/ watched: once loaded it is
// told so (window.qelDataWatched()), and when the content of files there changed it is
// told which (window.qelDataChanged(["name.js", ...]), names in data/), where it defines
// these; the demo's chart page then reads its data file at once instead of every so
// often, and a file written again with the same content, or another page's, costs it
// nothing. A file whose size and times stay is not read again to find out.
//
// A page goes, and reads, only where the folder of the page the panel loaded holds (a
// local page no remote address either); it opens no window. What it tried beyond that
// is refused and said to the panel ("refused"), which traces it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QWebEngineView;

namespace qel {

class ChartViews {
public:
    // send: writes one line to the panel.
    explicit ChartViews(std::function<void(const QByteArray&)> send);
    ~ChartViews();
    ChartViews(const ChartViews&) = delete;
    ChartViews& operator=(const ChartViews&) = delete;

    // One line from the panel, split into its fields; an unknown or malformed line is
    // reported on standard error and ignored.
    void receive(const QList<QByteArray>& fields);

    // The view of a number, or none.
    [[nodiscard]] QWebEngineView* view(const QByteArray& id) const;
    // What the watch of a view's folder does when it saw a change: finds which files of
    // data/ changed since the page was last told, and tells it of them.
    void data_changed(const QByteArray& id);

    class View;

private:
    std::function<void(const QByteArray&)> m_send;
    std::map<QByteArray, std::unique_ptr<View>> m_views;
};

}  // namespace qel
