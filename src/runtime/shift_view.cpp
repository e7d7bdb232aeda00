/*
 * Opens a panel on the one shift sheet that a topic names, and works out a shift's time span from
 * a sheet's cells. The topic is split into a shift number and, for an archived sheet, a date text,
 * which are set on the runtime before it starts. After the start, the topic the panel really shows
 * is compared with the one asked for. Failures found on the way are kept as an error text.
 */
#include "runtime/shift_view.h"

#include <cctype>
#include <cmath>

#include "base/value.h"
#include "runtime/panel_runtime.h"

namespace qel {

namespace {

bool digits(std::string_view text) {
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

}  // namespace

// "Line_3d" gives topic "Line", shift 3 and no date. A topic that holds "_F(d" after its first
// character is judged as archived only; if the rest is malformed it isn't tried as a live one.
std::optional<ShiftChoice> shift_choice(std::string_view topic) {
    // Archived: <Topic>_F(d<MachineName>_YYMMDD_SS); the machine name may hold '_'.
    if (const size_t open = topic.find("_F(d"); open != std::string_view::npos && open > 0) {
        const std::string_view tail = topic.substr(open + 4);
        constexpr size_t kDateShift = 11;  // "_YYMMDD_SS)"
        if (tail.size() < kDateShift || !tail.ends_with(')')) return std::nullopt;
        // Date and shift are taken from the end, so underscores in the machine name do no harm.
        const std::string_view ds = tail.substr(tail.size() - kDateShift);
        const std::string_view date = ds.substr(1, 6), shift = ds.substr(8, 2);
        if (ds[0] != '_' || ds[7] != '_' || !digits(date) || !digits(shift)) return std::nullopt;
        // The selector reports the date as DDMMYY and the shift after it.
        std::string result;
        // "Line_F(dM_1_240315_02)" has date "240315" and shift "02", which gives "15032402".
        result.append(date.substr(4, 2)).append(date.substr(2, 2)).append(date.substr(0, 2)).append(shift);
        return ShiftChoice{std::string(topic.substr(0, open)), 8, result};
    }
    // Live: <Topic>_<n>d, shift 1 to 8.
    if (topic.size() < 4 || !topic.ends_with('d')) return std::nullopt;
    const char n = topic[topic.size() - 2];
    if (topic[topic.size() - 3] != '_' || n < '1' || n > '8') return std::nullopt;
    return ShiftChoice{std::string(topic.substr(0, topic.size() - 3)), n - '0', ""};
}

// Gives the span in days, the time being the fraction. The date cell must be a real date, while
// the times may be dates or numbers from 0 up to but not including 1; otherwise there is no span.
std::optional<ShiftSpan> shift_span(const Sheet& sheet) {
    const Value date = sheet.cell(2, 7), begin = sheet.cell(2, 8), end = sheet.cell(3, 8);
    const auto time_of_day = [](const Value& v) {
        return (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::Number) && to_double(v) >= 0 &&
               to_double(v) < 1;
    };
    if (date.kind() != Value::Kind::Date || !time_of_day(begin) || !time_of_day(end)) return std::nullopt;
    const double day = std::floor(to_double(date));
    ShiftSpan span{day + to_double(begin), day + to_double(end)};
    // A shift past midnight ends the next day: day 45000 with 0.75 and 0.25 runs from 45000.75 to
    // 45001.25. Equal times make a full day.
    if (span.end <= span.begin) span.end += 1;
    return span;
}

// Clock, shift and archive date must be in place before start. A topic that can't be split leaves
// the runtime unstarted.
ShiftView::ShiftView(ProjectConfig config, std::string_view topic, std::function<double()> clock)
    : m_runtime(std::make_unique<PanelRuntime>(std::move(config))) {
    if (clock) m_runtime->set_clock(std::move(clock));
    const std::optional<ShiftChoice> choice = shift_choice(topic);
    if (!choice) {
        m_error = std::string(topic) + " names no shift sheet";
        return;
    }
    m_runtime->open_on_shift(choice->shift);
    m_runtime->variables().define("tr1<.dateforarchive>", Value::text(choice->archive_date));
    m_runtime->start();
    m_runtime->sync();
    // Only the shift and date were passed on, so this is where a wrong topic or machine name shows
    // up.
    if (m_runtime->shown_topic() != topic) {
        m_error = std::string(topic) + " is no sheet this panel shows (it shows " +
                  (m_runtime->shown_topic().empty() ? std::string("none") : m_runtime->shown_topic()) + ")";
        return;
    }
    if (m_runtime->freshness().state == Freshness::State::NoData) m_error = m_runtime->freshness().cause;
}

ShiftView::~ShiftView() {
    // The early return in the constructor leaves a runtime that was never started, hence the test
    // for a host before ending it.
    if (m_runtime && m_runtime->host()) m_runtime->terminate();
}

}  // namespace qel
