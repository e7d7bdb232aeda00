// The window's repaint plan: from what the screen showed when last painted and what the
// runtime decides now, which parts must be painted again. The controls a notification
// wrote come from the renderer's dirty region; the plan adds the overlay's parts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/insight.h"

namespace qel {

class Control;
class PanelRuntime;

// What the overlay shows, as far as the runtime decides it.
struct ShownOverlay {
    std::string clock, mark;  // mark: the freshness mark's state, shift and time ("" when live or none)
    std::vector<std::tuple<double, std::string, std::string>> errors;  // number, text, procedure
    bool errors_shown = false;
    std::vector<std::pair<int, double>> repeats;  // of each error row: how often, when last
    InsightState insight{};
    bool operator==(const ShownOverlay&) const = default;
};

class RepaintPlan {
public:
    struct Parts {
        bool all = false;  // the error list or its rows changed: the whole screen
        bool clock = false;
        bool mark = false;
        bool insight = false;  // the bars' marks and the deltas beside J and K
    };

    // The tree was painted whole, the overlay as shown.
    void painted_tree(ShownOverlay shown);
    // Only the clock and the mark were painted again.
    void painted_time(std::string clock, std::string mark);
    // A control was written, or another screen is shown: the next paint reads the view afresh.
    void tree_changed() { m_tree_current = false; }

    // The view and geometry of the last whole paint still hold.
    [[nodiscard]] bool is_current() const { return m_tree_current && m_shown.has_value(); }
    [[nodiscard]] const std::optional<ShownOverlay>& shown() const { return m_shown; }

    // What to paint again for the overlay as it is now (nothing before the first paint).
    [[nodiscard]] Parts changes(const ShownOverlay& now) const;
    // The parts that move with the time alone.
    [[nodiscard]] Parts time_changes(const std::string& clock, const std::string& mark) const;

    // Nothing but the time can have moved since the last paint: the view's tree is the
    // host's, no event waits, no control was written, the error display holds
    // reports_seen reports, the comparison with the previous shift is as painted, and
    // the library asked for no other screen.
    [[nodiscard]] bool quiet(PanelRuntime& runtime, const Control* view_root, size_t reports_seen,
                             bool screen_requested) const;

    // No control of the tree below root was written since the screen last took note of it.
    [[nodiscard]] static bool unwritten(const Control* root);

private:
    bool m_tree_current = false;
    std::optional<ShownOverlay> m_shown;
};

}  // namespace qel
