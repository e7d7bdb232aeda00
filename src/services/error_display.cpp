/*
 * Passes error reports to a list and to the event log, and turns the list into rows for showing.
 * The display objects from one factory share its list and log, so both must outlive the factory
 * and its objects. The list merges repeated reports while the log keeps each one. Closing hides
 * the rows but leaves the reports in the list.
 */
#include "services/error_display.h"

#include <algorithm>

namespace qel {

namespace {

class ErrorDisplay : public ErrorMessageService {
public:
    ErrorDisplay(ErrorList& list, EventLog& log) : m_list(list), m_log(log) { m_list.count_created(); }

    void ErrMessage(double& number, std::string& description, std::string& source, const std::string& report,
                    bool first) override {
        ErrMessageAt(number, description, source, report, first, {});
    }

    void ErrMessageAt(double& number, std::string& description, std::string& source, const std::string& report,
                      bool first, const std::string& where) override {
        m_list.add({number, description, source, report, first, where});
        std::vector<std::pair<std::string, Value>> fields{{"number", Value::number(number)},
                                                          {"description", Value::text(description)},
                                                          {"source", Value::text(source)},
                                                          {"report", Value::text(report)},
                                                          {"first", Value::boolean(first)}};
        // Only a report that names a place carries it, so the entries of all others stay as they were.
        if (!where.empty()) fields.emplace_back("where", Value::text(where));
        m_log.add("error", std::move(fields));
    }

    void CloseMe() override {
        m_list.close();
        m_log.add("error-close");
    }

private:
    ErrorList& m_list;
    EventLog& m_log;
};

}  // namespace

void ErrorList::add(ErrorReport report) {
    // A first report starts a new series: the old entries go before it is added, so received()
    // becomes 1.
    if (report.first) {
        m_reports.clear();
        m_received = 0;
    }
    ++m_received;
    report.time = m_clock ? m_clock() : 0;
    // Time, count and the first flag stay out of the comparison; the time differs between arrivals
    // and would keep repeats apart.
    const auto same = std::find_if(m_reports.begin(), m_reports.end(), [&](const ErrorReport& r) {
        return r.number == report.number && r.description == report.description && r.source == report.source &&
               r.report == report.report && r.where == report.where;
    });
    if (same != m_reports.end()) {
        // The repeat replaces its earlier entry and moves to the end: A, B, A leaves B, A with a
        // count of 2 for A. It keeps the earlier first flag, so the report that opened the series
        // stays marked.
        report.count = same->count + 1;
        report.first = same->first;
        m_reports.erase(same);
    }
    m_reports.push_back(std::move(report));
    m_open = true;
}

std::vector<ErrorRow> error_rows(const ErrorList& list) {
    std::vector<ErrorRow> rows;
    if (!list.open()) return rows;
    for (auto it = list.reports().rbegin(); it != list.reports().rend(); ++it) {
        // "Lib###Mod###Proc" gives "Proc"; a report without the mark is used whole, and one that
        // ends in the mark falls back to the source.
        const size_t mark = it->report.rfind("###");
        std::string procedure = mark == std::string::npos ? it->report : it->report.substr(mark + 3);
        if (procedure.empty()) procedure = it->source;
        rows.push_back({it->number, it->description, std::move(procedure), it->count, it->time, it->where});
    }
    return rows;
}

std::function<std::unique_ptr<ErrorMessageService>()> error_display_factory(ErrorList& list, EventLog& log) {
    return
        [&list, &log]() -> std::unique_ptr<ErrorMessageService> { return std::make_unique<ErrorDisplay>(list, log); };
}

}  // namespace qel
