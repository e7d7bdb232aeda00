// Another shift than the one on screen, read as the panel reads it: a second, quiet
// panel over the same project, opened on that shift's sheet. Shift reports and the
// comparison with the previous shift take their figures from it, so they show exactly
// what the picture would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "collection/csv.h"
#include "services/project.h"

namespace qel {

class PanelRuntime;

// What the pictures' variables must hold to show a sheet: the shift (8 for an archived
// one) and the archive date as the selector reports it ("DDMMYY" + "SS").
struct ShiftChoice {
    std::string machine_topic;  // the machine's data topic the sheet's topic starts with
    int shift = 0;
    std::string archive_date;
    bool operator==(const ShiftChoice&) const = default;
};

// "MAC01_2d" → {"MAC01", 2, ""}; "MAC01_F(dWrapper A_240613_02)" → {"MAC01", 8, "13062402"};
// nothing for any other topic.
[[nodiscard]] std::optional<ShiftChoice> shift_choice(std::string_view topic);

// When a shift ran: its date (B7) with its start and end (B8, C8) as date-times; the end is
// on the next day when it is not after the start (a night shift).
struct ShiftSpan {
    double begin = 0;
    double end = 0;
    bool operator==(const ShiftSpan&) const = default;
};
// Nothing when the date is no date or a time is no time of day.
[[nodiscard]] std::optional<ShiftSpan> shift_span(const Sheet& sheet);

class ShiftView {
public:
    // Opens the project's picture on topic, a live or archived sheet of the project's
    // current machine; clock: the date-time its freshness is judged by (the local clock
    // when empty). Nothing is shown and no box is asked: messages are answered with OK.
    ShiftView(ProjectConfig config, std::string_view topic, std::function<double()> clock = {});
    ~ShiftView();
    ShiftView(const ShiftView&) = delete;
    ShiftView& operator=(const ShiftView&) = delete;

    // "" when the picture shows the topic's data; else why not ("MAC02_1d is no sheet of
    // this machine (MAC01)", "no sheet MAC01_3d").
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] PanelRuntime& runtime() const { return *m_runtime; }

private:
    std::unique_ptr<PanelRuntime> m_runtime;
    std::string m_error;
};

}  // namespace qel
