// The runtime's error display: keeps the reports of the display object in use and
// logs each report (`error`) and each close (`error-close`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

struct ErrorReport {
    double number = 0;
    std::string description, source, report;
    bool first = false;
    std::string where = {};  // the place the failing value came from, "" for none
    // The same report again (number, texts, place) adds no entry: it is counted, and its time
    // is the last one's (a date-time value of the list's clock).
    int count = 1;
    double time = 0;
};

class ErrorList {
public:
    // The reports since the last report with the first flag (the one that opened the
    // display), each distinct one once, in the order of their last arrival.
    [[nodiscard]] const std::vector<ErrorReport>& reports() const { return m_reports; }
    // Reports arrived since then, repeats included: it grows with every report.
    [[nodiscard]] size_t received() const { return m_received; }
    // The display is shown: opened by a report, closed by CloseMe.
    [[nodiscard]] bool open() const { return m_open; }
    // Display objects created so far.
    [[nodiscard]] int created() const { return m_created; }

    void add(ErrorReport report);
    void close() { m_open = false; }
    void count_created() { ++m_created; }
    // What stamps each report (none: 0).
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }

private:
    std::vector<ErrorReport> m_reports;
    size_t m_received = 0;
    std::function<double()> m_clock;
    bool m_open = false;
    int m_created = 0;
};

// One report as the error list shows it: its number, its text, the procedure that
// reported it (the part of the report after its last "###"), how often it came and
// when it came last.
struct ErrorRow {
    double number = 0;
    std::string text;
    std::string procedure;
    int count = 1;
    double time = 0;
    std::string where = {};  // the variable, file with section and key, or cell; "" for none
};
// The reports of the open display, newest first (none when it is closed).
[[nodiscard]] std::vector<ErrorRow> error_rows(const ErrorList& list);

// What Services::create_error_display calls: a new display object over the list.
[[nodiscard]] std::function<std::unique_ptr<ErrorMessageService>()> error_display_factory(ErrorList& list,
                                                                                          EventLog& log);

}  // namespace qel
