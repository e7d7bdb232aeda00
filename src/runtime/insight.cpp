#include "runtime/insight.h"

#include <algorithm>
#include <cmath>

#include "efficiency/main_picture_effi.h"
#include "panel/control.h"
#include "runtime/dump.h"
#include "runtime/panel_runtime.h"
#include "shared/procedure.h"
#include "shiftdata/items.h"

namespace qel {

namespace {

// Once a minute the previous shift is looked for even though nothing the panel shows
// changed: the data collection may archive a run a while after it ended.
constexpr double kLookAgainDays = 60.0 / 86400.0;
constexpr int kBars[] = {10, 20};
constexpr const char* kMachine = "Ch-1.intern<.aktuelle_maschine>";

// A key figure in tenths of a percent as its value label shows it (rounded as the
// label's text is).
double shown_tenths(double figure) {
    double tenths = 0;
    return parse_number(format_fixed(figure, 0), tenths) ? tenths : std::round(figure);
}

// A stacked bar's boundaries e1, e2 and its width as its drawing shows them. Its boxes run
// from 0, e1 and e2, the last one to the width; a box across the whole width took the
// place of those drawn before it, which then began at 0. "none" clears the drawing.
std::optional<std::array<double, 3>> bar_of(const PictureBox& bar) {
    const std::vector<DrawOp>& boxes = bar.drawing();
    if (boxes.empty() || boxes.size() > 3) return std::nullopt;
    const double e2 = boxes.back().x1;
    const double e1 = boxes.size() >= 2 ? boxes[boxes.size() - 2].x1 : e2;
    return std::array<double, 3>{e1, e2, bar.width()};
}

std::optional<Insight::Figures> figures_of(const MainPictureEffi* picture) {
    if (!picture) return std::nullopt;
    Insight::Figures f{shown_tenths(picture->figures()[41].Zahl), shown_tenths(picture->figures()[42].Zahl), {}};
    for (size_t b = 0; b < 2; ++b) {
        const std::optional<std::array<double, 3>> bar = bar_of(picture->BalkenPic(kBars[b]));
        if (!bar) return std::nullopt;
        f.bars[b] = *bar;
    }
    return f;
}

InsightDelta delta_of(int row, double shown, double previous, const ColourScheme& colours) {
    const double tenths = shown - previous;
    const int direction = tenths > 0 ? 1 : tenths < 0 ? -1 : 0;
    const char* sign = direction > 0 ? "\u25B2 " : direction < 0 ? "\u25BC " : "= ";
    const int32_t colour = direction > 0 ? colours.GruenFarbe : direction < 0 ? colours.RotFarbe : colours.TextFarbe;
    return {row, sign + format_fixed(std::abs(tenths) / 10.0, 1), direction, colour};
}

}  // namespace

std::string previous_run(const std::vector<ShiftRun>& runs, double begin) {
    const ShiftRun* best = nullptr;
    for (const ShiftRun& run : runs)
        if (run.span.end <= begin && (!best || run.span.end > best->span.end)) best = &run;
    return best ? best->topic : std::string();
}

Json insight_json(const InsightState& insight) {
    Json deltas = Json::object(), marks = Json::object();
    for (const InsightDelta& d : insight.deltas) deltas.add(d.row == 41 ? "J" : "K", Json::str(d.text));
    for (const InsightMarks& m : insight.marks) {
        Json x = Json::array();
        for (const double at : m.x) x.items.push_back(Json::num(at));
        marks.add("BalkenPic(" + std::to_string(m.bar) + ")", std::move(x));
    }
    Json j = Json::object();
    j.add("previous", insight.previous.empty() ? Json::null() : Json::str(insight.previous));
    j.add("deltas", std::move(deltas));
    j.add("marks", std::move(marks));
    return j;
}

Insight::Insight() = default;
Insight::~Insight() = default;

// The previous shift is the run that ended last at or before the shown shift began (by
// the sheets' date and times), among the machine's live sheets (_1d to _8d, each the
// latest run of its shift) and the archived shifts the selector lists, a live sheet
// before an archived copy of the same run. With shifts 06-14, 14-22 and 22-06: shift 1's
// is last night's 3, shift 2's today's 1, shift 3's today's 2, an archived shift's the
// run before it, live or archived.
std::string Insight::previous_of(PanelRuntime& panel, const std::string& shown, const ShiftSpan& span) {
    const MainPictureEffi* picture = panel.efficiency_picture();
    if (!picture) return "";
    std::vector<ShiftRun> runs;
    double latest = 0;  // the end of the latest run found that ended in time
    auto add = [&](const std::string& topic) {
        if (topic == shown) return;
        const std::optional<ShiftSpan> run = shift_span(panel.sheets().sheet(topic));
        if (!run) return;
        runs.push_back({topic, *run});
        if (run->end <= span.begin) latest = std::max(latest, run->end);
    };
    for (int shift = 1; shift <= 8; ++shift) add(shift_topic(picture->Topic, "", "", static_cast<int16_t>(shift), 0));
    // The archive lists newest first; a run ends before the second day after its date,
    // so an older one cannot end later than a run found already.
    for (const ArchivedShift& archived : panel.archived_shifts()) {
        if (archived.date >= span.begin) continue;
        if (archived.date + 2 <= latest) break;
        add(shift_topic(picture->Topic, picture->MaschinenName, archived.result, 8, picture->ArchivMaxTage));
    }
    return previous_run(runs, span.begin);
}

void Insight::open_previous(PanelRuntime& panel, const std::string& topic) {
    m_previous = topic;
    m_view.reset();
    m_previous_figures.reset();
    m_view_version = 0;
    if (topic.empty()) return;
    // The quiet panel compares with nothing and leaves the project's trace file alone; it
    // shows the machine shown now, which may not be the one the panel started on.
    ProjectConfig config = panel.config();
    config.compare_previous = false;
    config.trace_file.clear();
    ignore_failures([&] {
        const Variant machine = panel.variables().ReadVariable(kMachine);
        std::erase_if(config.variables, [](const auto& v) { return v.first == kMachine; });
        config.variables.emplace_back(kMachine, machine);
    });
    m_view = std::make_unique<ShiftView>(std::move(config), topic, [&panel] { return panel.now(); });
    read_previous();
}

void Insight::read_previous() {
    PanelRuntime& view = m_view->runtime();
    m_view_version = view.sheets().data_version(m_previous);
    // A panel that came to show another sheet gives nothing (see ShiftView::error).
    m_previous_figures.reset();
    if (view.shown_topic() == m_previous) m_previous_figures = figures_of(view.efficiency_picture());
}

const InsightState* Insight::follow(PanelRuntime& panel) {
    const MainPictureEffi* picture = panel.efficiency_picture();
    if (!picture || !panel.config().compare_previous) {
        if (m_view) open_previous(panel, "");
        m_shown.clear();
        m_span.reset();
        m_state = {};
        return picture ? &m_state : nullptr;
    }
    const std::string& shown = panel.shown_topic();
    std::optional<ShiftSpan> span;
    if (!shown.empty())
        if (const std::shared_ptr<const Sheet> cells = panel.sheets().read_cells(shown)) span = shift_span(*cells);
    const double now = panel.now();
    bool look = shown != m_shown || span != m_span || now - m_looked_at >= kLookAgainDays || now < m_looked_at;
    if (m_view) {
        // The previous shift's sheet changed: its figures, and maybe the run it holds.
        m_view->runtime().refresh();
        if (m_view->runtime().sheets().data_version(m_previous) != m_view_version) {
            read_previous();
            look = true;
        }
    }
    if (look) {
        m_shown = shown;
        m_span = span;
        m_looked_at = now;
        const std::string previous = span ? previous_of(panel, shown, *span) : std::string();
        if (previous != m_previous) open_previous(panel, previous);
    }

    m_state = {m_previous, {}, {}};
    const std::optional<Figures> current = figures_of(picture);
    if (!current || !m_previous_figures) return &m_state;
    const ColourScheme& colours = panel.module().colours;
    m_state.deltas = {delta_of(41, current->j, m_previous_figures->j, colours),
                      delta_of(42, current->k, m_previous_figures->k, colours)};
    for (size_t b = 0; b < 2; ++b) {
        const auto& [e1, e2, width] = m_previous_figures->bars[b];
        if (width <= 0) continue;
        const double scale = current->bars[b][2] / width;
        m_state.marks.push_back({kBars[b], {std::round(e1 * scale), std::round(e2 * scale)}});
    }
    return &m_state;
}

}  // namespace qel
