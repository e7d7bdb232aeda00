// The previous shift beside the one shown: what the front end draws over the efficiency
// picture (a mark on each stacked bar where its boundary lay in the previous shift, the
// change of machine and line efficiency beside their values) and the dump shows. The
// library's controls know nothing of it; the previous shift's figures come from a second,
// quiet panel opened on its sheet, so they are what the picture would show there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/shift_view.h"

namespace qel {

class PanelRuntime;

// The change of a key figure against the previous shift, as the picture shows both.
struct InsightDelta {
    int row = 0;         // the figure's row: 41 (J) or 42 (K)
    std::string text;    // "▲ 2.1", "▼ 0.4"; "= 0.0" when the shown figures are the same
    int direction = 0;   // +1 up, -1 down, 0 the same
    int32_t colour = 0;  // the picture's green up, its red down, its text colour else (0x00BBGGRR)
    bool operator==(const InsightDelta&) const = default;
};

// Where the previous shift's boundaries of a stacked bar lie on the bar shown now.
struct InsightMarks {
    int bar = 0;            // BalkenPic(10) or BalkenPic(20)
    std::vector<double> x;  // whole twips of the shown bar's own width, e1 then e2
    bool operator==(const InsightMarks&) const = default;
};

struct InsightState {
    std::string previous;              // the previous shift's sheet topic; "" none
    std::vector<InsightDelta> deltas;  // J then K; none unless both shifts have figures
    std::vector<InsightMarks> marks;   // bar 10 then 20; none unless both shifts have figures
    bool operator==(const InsightState&) const = default;
};

// A shift run as the previous shift is chosen among them.
struct ShiftRun {
    std::string topic;
    ShiftSpan span;
};
// The topic of the run that ended last at or before `begin`; of runs that ended at the
// same time the first listed. "" when none did.
[[nodiscard]] std::string previous_run(const std::vector<ShiftRun>& runs, double begin);

class Insight {
public:
    Insight();
    ~Insight();
    Insight(const Insight&) = delete;
    Insight& operator=(const Insight&) = delete;

    // The state beside what the panel shows now (null while it shows no efficiency
    // picture; empty with [Insight] Compare=none). The previous shift is looked for again
    // when the shown shift or its run changed, when the previous one's sheet changed, and
    // once a minute besides (an archived shift may come late); its panel is opened only
    // when the previous shift is another one.
    const InsightState* follow(PanelRuntime& panel);

    // The figures a picture shows that the comparison takes (none while it shows "none").
    struct Figures {
        double j = 0, k = 0;                          // tenths of a percent, rounded as shown
        std::array<std::array<double, 3>, 2> bars{};  // of bar 10 and 20: e1, e2 and w in twips
    };

private:
    // The previous shift of the shown one by the rule (see insight.cpp).
    [[nodiscard]] std::string previous_of(PanelRuntime& panel, const std::string& shown, const ShiftSpan& span);
    void open_previous(PanelRuntime& panel, const std::string& topic);
    // The previous shift's figures and its sheet's version from its panel.
    void read_previous();

    std::string m_shown;  // the topic and run the previous shift was looked for
    std::optional<ShiftSpan> m_span;
    double m_looked_at = 0;  // when, on the panel's clock
    std::string m_previous;
    std::unique_ptr<ShiftView> m_view;  // opened on m_previous
    unsigned long m_view_version = 0;   // of its sheet's cells, as last read
    std::optional<Figures> m_previous_figures;
    InsightState m_state;
};

}  // namespace qel
