// The window's input map: what a press let go over a hit, a turn of the wheel or a key
// of the keyboard asks of the runtime, and the window's own state of the selector's page
// and the error list. The window runs each runtime call through its one-at-a-time guard.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "qt/hit.h"
#include "services/archive.h"

namespace qel {

class PanelRuntime;

class PanelInput {
public:
    explicit PanelInput(PanelRuntime& runtime) : m_runtime(runtime) {}

    using Call = std::function<void()>;  // empty: nothing to ask of the runtime
    struct Outcome {
        Call call;
        bool repaint = false;  // the window's own state changed: the screen shows it
    };

    // Let go over hit. archived: what the selector offered when it was pressed; rows: the
    // selector's rows on the screen (for its page keys).
    [[nodiscard]] Outcome release(const Hit& hit, const std::vector<ArchivedShift>& archived, int rows);
    // The selector ends without a choice; its list starts at the top when it opens again.
    [[nodiscard]] Call cancel_selector();
    // The language after the current one, round the project's list (none: nothing).
    [[nodiscard]] Call next_language();
    // Moves the selector's list a page (less a row, which stays in sight) towards the
    // end (+1) or the start (-1), within count shifts of which rows are shown.
    void page(int direction, int rows, int count);

    [[nodiscard]] int selector_first() const { return m_selector_first; }
    // The selector closed: its list starts at the top again.
    void selector_closed() { m_selector_first = 0; }

    [[nodiscard]] bool errors_shown() const { return m_errors_shown; }
    void close_errors() { m_errors_shown = false; }
    // The error display holds reports now (0 when it is closed): a new report opens
    // the list, none closes it; closing it only hides it until the next one.
    void note_reports(size_t reports);
    [[nodiscard]] size_t reports_seen() const { return m_reports_seen; }

private:
    PanelRuntime& m_runtime;
    int m_selector_first = 0;
    bool m_errors_shown = false;
    size_t m_reports_seen = 0;
};

}  // namespace qel
