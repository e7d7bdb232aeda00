// The runtime's browser without a display. It answers an address by the scenario's
// `page` lines (an address that starts with the line's prefix gets a page with that
// title, completing at the line's done address when it has one); without a matching
// line a `file:` address loads that file (relative to the project, or file:///path)
// and takes its <title> (a file that cannot be read: the error page, without title), and
// any other address never completes. Each navigation is
// logged (`navigate`: url); the page completes on the event queue, as a real engine
// completes later on the user-interface thread.
//
//   browsers.answer({"http://chart/", "Wexol Line Control", ""});
//   browser.Navigate("http://chart/?MH=A18");  // logged; completes when events run
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/event_log.h"
#include "services/event_queue.h"
#include "shared/ports.h"

namespace qel {

class HeadlessBrowsers : public BrowserFactory {
public:
    struct Answer {
        std::string prefix;
        std::string title;
        std::string done_url;  // empty: the page completes at the address asked for
    };

    HeadlessBrowsers(PathService& paths, EventQueue& events, EventLog& log)
        : m_paths(paths), m_events(events), m_log(log) {}

    // A later answer for the same addresses wins over an earlier one.
    void answer(Answer a) { m_answers.push_back(std::move(a)); }
    std::unique_ptr<Browser> CreateBrowser(const Control& where) override;

    // The page an address gets: false when the navigation never completes. A file:
    // name that would leave the project fails with 52.
    [[nodiscard]] bool page_for(const std::string& url, std::string& title, std::string& done_url);
    EventQueue& events() { return m_events; }
    EventLog& log() { return m_log; }

private:
    PathService& m_paths;
    EventQueue& m_events;
    EventLog& m_log;
    std::vector<Answer> m_answers;
};

// The <title> of an HTML text ("" when it has none); entities other than the five
// basic ones are kept as written.
[[nodiscard]] std::string html_title(const std::string& html);

}  // namespace qel
