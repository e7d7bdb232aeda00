#include "services/error_display.h"

#include <algorithm>

namespace qel {

namespace {

class ErrorDisplay : public ErrorMessageService {
public:
    ErrorDisplay(ErrorList& list, EventLog& log) : m_list(list), m_log(log) { m_list.count_created(); }

    void ErrMessage(double& number, std::string& description, std::string& source, const std::string& report,
                    bool first) override {
        m_list.add({number, description, source, report, first});
        m_log.add("error", {{"number", Value::number(number)},
                            {"description", Value::text(description)},
                            {"source", Value::text(source)},
                            {"report", Value::text(report)},
                            {"first", Value::boolean(first)}});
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
    if (report.first) {
        m_reports.clear();
        m_received = 0;
    }
    ++m_received;
    report.time = m_clock ? m_clock() : 0;
    const auto same = std::find_if(m_reports.begin(), m_reports.end(), [&](const ErrorReport& r) {
        return r.number == report.number && r.description == report.description && r.source == report.source &&
               r.report == report.report;
    });
    if (same != m_reports.end()) {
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
        const size_t mark = it->report.rfind("###");
        std::string procedure = mark == std::string::npos ? it->report : it->report.substr(mark + 3);
        if (procedure.empty()) procedure = it->source;
        rows.push_back({it->number, it->description, std::move(procedure), it->count, it->time});
    }
    return rows;
}

std::function<std::unique_ptr<ErrorMessageService>()> error_display_factory(ErrorList& list, EventLog& log) {
    return
        [&list, &log]() -> std::unique_ptr<ErrorMessageService> { return std::make_unique<ErrorDisplay>(list, log); };
}

}  // namespace qel
