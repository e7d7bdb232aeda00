// The production chart's browser in the window: one web engine view per browser
// control of the tree, shown over the panel where the control is. The views run in the
// chart view program (qel-chart-view, beside the panel's executable; see
// qt/chart_view_link.h), so that the web engine neither holds up the panel's start nor
// weighs on its process; each view's window is embedded in the panel's window. A page
// completes through the runtime's event queue, so the library's handler runs between the
// panel's other events, never inside one.
//
// Addresses of the HMI project's own pages ("file:QEL_ProductionChart/chart.html?...")
// load from the project folder; the view reports such a page as completed at the
// address the library asked for, so that its containment test holds although the
// engine shows the page under its full, percent-encoded address.
//
// A page may reach only the folder it was loaded from (see webview/chart_views.h); what
// the chart view program refused beyond it is written to the trace.
//
// The program runs while the tree has a chart control that is shown, and ends when none
// is left. When it cannot start, ends or hangs (no answer within 2 s), each view's page
// completes as failed at once (the chart shows its error label) and the program is
// started again on its own, waiting longer between tries, or at the next page asked
// for; the pages come again then.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "shared/ports.h"

class QPainter;
class QUrl;
class QWidget;

namespace qel {

class EventQueue;

class WebViews : public BrowserFactory {
public:
    WebViews(QWidget& panel, std::filesystem::path project, EventQueue& events);
    ~WebViews() override;  // ends the chart view program
    WebViews(const WebViews&) = delete;
    WebViews& operator=(const WebViews&) = delete;

    std::unique_ptr<Browser> CreateBrowser(const Control& where) override;

    // Browsers made from now on make their views only at make_views(), so that the
    // chart view program starts only for a chart still shown once the tree is built; a
    // page asked for meanwhile loads then.
    void hold_views();
    void make_views();
    // Called after a page's completion was posted to the event queue.
    void on_posted(std::function<void()> posted);
    // Where a page's refused reach out of its folder is written (none: nowhere).
    void trace_refusals(TraceLog* trace);

    // Places each view at its control's rectangle (pixels of the panel), clipped to the
    // rectangles of all that hold it, and shows it when the control and all that hold it
    // are visible; a view embedded later is placed by the last rectangles given.
    void place(std::function<QRectF(const Control&)> rect_of);

    // Something is drawn over the views (the panel's native child windows would show
    // through it): they hide, and a still picture of each as it was shown stands in for
    // it, which the panel paints beneath what lies over it (paint_stills).
    void cover(bool covered);
    // offset: from the panel's pixels to the painter's.
    // veil: laid over each still as over the tree beneath it (transparent: none).
    void paint_stills(QPainter& painter, QPointF offset, const QColor& veil) const;

    // The views asked of the chart view program and not dropped, and the program's
    // process id (0 while it does not run).
    [[nodiscard]] size_t views() const;
    [[nodiscard]] long long program_id() const;

    struct Registry;

private:
    std::filesystem::path m_project;
    EventQueue& m_events;
    std::shared_ptr<Registry> m_registry;
};

// The chart view program: QEL_CHART_VIEW when set, else qel-chart-view beside this program.
[[nodiscard]] QString chart_view_program();

// The engine's address for a library address: a relative "file:" address names a file
// of the project folder; any other address is taken as it is.
[[nodiscard]] QUrl engine_url(const std::string& address, const std::filesystem::path& project);

}  // namespace qel
