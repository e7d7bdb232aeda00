/*
 * Turns a hit into a call on the runtime and returns it unrun, so the caller decides when it runs.
 * What concerns only the window, the selector's first row and whether the error list shows,
 * changes here at once. Paging and opening the error list therefore return no call, just a request
 * to repaint.
 */
#include "qt/panel_input.h"

#include <algorithm>
#include <string>

#include "runtime/panel_runtime.h"

namespace qel {

PanelInput::Outcome PanelInput::release(const Hit& hit, const std::vector<ArchivedShift>& archived, int rows) {
    switch (hit.kind) {
        case Hit::Kind::Key: return {[this, key = hit.control] { m_runtime.click(*key); }};
        case Hit::Kind::FooterKey: return {[this, number = hit.number] { m_runtime.footer(number); }};
        case Hit::Kind::SelectorShift: {
            // The number may point past the archived shifts; such a row does nothing and leaves
            // the page as it is.
            if (hit.number >= static_cast<int>(archived.size())) return {};
            m_selector_first = 0;
            // The result is copied into the call, which may run after the list has changed.
            return {[this, result = archived[static_cast<size_t>(hit.number)].result] { m_runtime.select(result); }};
        }
        case Hit::Kind::SelectorCancel: return {cancel_selector()};
        case Hit::Kind::SelectorUp: page(-1, rows, static_cast<int>(archived.size())); return {{}, true};
        case Hit::Kind::SelectorDown: page(+1, rows, static_cast<int>(archived.size())); return {{}, true};
        case Hit::Kind::Language: return {next_language()};
        case Hit::Kind::Errors: m_errors_shown = true; return {{}, true};
        case Hit::Kind::FormulaKey: return {[this] { m_runtime.show_formula_numbers(!m_runtime.formula_numbers()); }};
        default: return {};
    }
}

PanelInput::Call PanelInput::cancel_selector() {
    m_selector_first = 0;
    return [this] { m_runtime.select(""); };
}

PanelInput::Call PanelInput::next_language() {
    const auto& languages = m_runtime.config().languages;
    if (languages.empty()) return {};
    size_t i = 0;
    while (i < languages.size() && languages[i].first != m_runtime.texts().current()) ++i;
    // The remainder leads from the last language back to the first: with three, index 2 gives 3 %
    // 3 = 0.
    return [this, next = languages[(i + 1) % languages.size()].first] { m_runtime.language(next); };
}

void PanelInput::page(int direction, int rows, int count) {
    // With 10 rows and 25 shifts, paging down goes from 0 to 9, then to 15 instead of 18, so the
    // last page stays full. A list shorter than the page stays at 0.
    m_selector_first = std::clamp(m_selector_first + direction * std::max(1, rows - 1), 0, std::max(0, count - rows));
}

void PanelInput::note_reports(size_t reports) {
    // Only a rise in the count opens the list, so one the user closed stays closed while the count
    // is unchanged.
    if (reports > m_reports_seen) m_errors_shown = true;
    if (reports == 0) m_errors_shown = false;
    m_reports_seen = reports;
}

}  // namespace qel
