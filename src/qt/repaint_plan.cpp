/*
 * Compares the overlay as last painted with its present state, so that only what differs is
 * painted again. painted_tree() stores the whole state and must come first: until then the
 * comparisons report no change and quiet() is false. painted_time() afterwards replaces just the
 * two time texts in that same record.
 */
#include "qt/repaint_plan.h"

#include <utility>

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"

namespace qel {

void RepaintPlan::painted_tree(ShownOverlay shown) {
    m_shown = std::move(shown);
    m_tree_current = true;
}

void RepaintPlan::painted_time(std::string clock, std::string mark) {
    if (!m_shown) return;
    m_shown->clock = std::move(clock);
    m_shown->mark = std::move(mark);
}

RepaintPlan::Parts RepaintPlan::changes(const ShownOverlay& now) const {
    if (!m_shown) return {};
    if (now.errors != m_shown->errors || now.errors_shown != m_shown->errors_shown || now.repeats != m_shown->repeats)
        return {true};
    Parts parts = time_changes(now.clock, now.mark);
    parts.insight = now.insight != m_shown->insight;
    return parts;
}

RepaintPlan::Parts RepaintPlan::time_changes(const std::string& clock, const std::string& mark) const {
    if (!m_shown) return {};
    return {false, clock != m_shown->clock, mark != m_shown->mark};
}

bool RepaintPlan::quiet(PanelRuntime& runtime, const Control* view_root, size_t reports_seen,
                        bool screen_requested) const {
    if (!is_current() || screen_requested || !runtime.events().empty()) return false;
    if (view_root != runtime.host() || !unwritten(view_root)) return false;
    const InsightState* insight = runtime.insight();
    // is_current() above has made sure that m_shown holds a value; a runtime without insight
    // compares as a default InsightState.
    if ((insight ? *insight : InsightState{}) != m_shown->insight) return false;
    const ErrorList& errors = runtime.errors();
    // A closed error display counts as 0 reports, so reports_seen must be 0 then too.
    return (errors.open() ? errors.received() : 0) == reports_seen;
}

bool RepaintPlan::unwritten(const Control* root) { return root && !root->is_dirty() && !root->marked_below(); }

}  // namespace qel
