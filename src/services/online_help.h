// The runtime's online help component ("WexolOnlineHelp.OnlineHelp"). Init starts a
// fresh description file "OnlineHelp.txt" in the project's OnlineHelp folder and hands
// out section 1 and that folder; the requesters (footer, window parts) append their
// sections; Start logs the file (`help`: file, text) and shows it through `show` when
// a front end set one (it returns when the operator ends the help); Schluss deletes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

class HelpDesk {
public:
    HelpDesk(PathService& paths, EventLog& log) : m_paths(paths), m_log(log) {}
    // A new help component; fails with 91 when `available` is false (the component is
    // not installed).
    [[nodiscard]] std::unique_ptr<OnlineHelp> create();

    // The GUI's overlay: shows the described areas until the operator ends the help.
    std::function<void(const std::string& file, const std::string& text)> show;
    bool available = true;
    PathService& paths() { return m_paths; }
    EventLog& log() { return m_log; }

private:
    PathService& m_paths;
    EventLog& m_log;
};

}  // namespace qel
