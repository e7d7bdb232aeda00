// The production chart's browser in the window: one web engine view per browser
// control of the tree, laid over the panel where the control is. A page completes
// through the runtime's event queue, so the library's handler runs between the
// panel's other events, never inside one.
//
// Addresses of the HMI project's own pages ("file:QEL_ProductionChart/chart.html?...")
// load from the project folder; the view reports such a page as completed at the
// address the library asked for, so that its containment test holds although the
// engine shows the page under its full, percent-encoded address.
//
// A page loaded from a folder has that folder and its data/ watched: once loaded it is
// told so (window.qelDataWatched()), and at every change of a file there it is told again
// (window.qelDataChanged()), where it defines these; the demo's chart page then reads its
// data file at once instead of every so often.
#pragma once

#include <QRectF>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "shared/ports.h"

class QUrl;
class QWidget;

namespace qel {

class EventQueue;

class WebViews : public BrowserFactory {
public:
    WebViews(QWidget& panel, std::filesystem::path project, EventQueue& events);
    ~WebViews() override;
    WebViews(const WebViews&) = delete;
    WebViews& operator=(const WebViews&) = delete;

    std::unique_ptr<Browser> CreateBrowser(const Control& where) override;

    // Browsers made from now on make their web engine views only at make_views(), so that
    // the engine's start does not hold up the panel's first frame; a page asked for
    // meanwhile loads then.
    void hold_views();
    void make_views();
    // Called after a page's completion was posted to the event queue.
    void on_posted(std::function<void()> posted);

    // Places each view at its control's rectangle (pixels of the panel) and shows it
    // when the control and all that hold it are visible.
    void place(const std::function<QRectF(const Control&)>& rect_of);

    struct Registry;

private:
    QWidget& m_panel;
    std::filesystem::path m_project;
    EventQueue& m_events;
    std::shared_ptr<Registry> m_registry;
};

// The engine's address for a library address: a relative "file:" address names a file
// of the project folder; any other address is taken as it is.
[[nodiscard]] QUrl engine_url(const std::string& address, const std::filesystem::path& project);

}  // namespace qel
