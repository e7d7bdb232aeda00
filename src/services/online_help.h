// The runtime's online help component ("WexolOnlineHelp.OnlineHelp"). Init starts a
// fresh description file "OnlineHelp.txt" in the project's OnlineHelp folder and hands
// out section 1 and that folder; the requesters (footer, window parts) append their
// sections; Start logs the file (`help`: file, text) and has the front end show it, when
// there is one (it returns when the operator ends the help); Schluss deletes it.
#pragma once

#include <memory>
#include <string>

#include "services/event_log.h"
#include "shared/front_end.h"
#include "shared/ports.h"

namespace qel {

class HelpDesk {
public:
    HelpDesk(PathService& paths, EventLog& log, FrontEnd* front_end = nullptr)
        : m_paths(paths), m_log(log), m_front_end(front_end) {}
    // A new help component; fails with 91 when `available` is false (the component is
    // not installed).
    [[nodiscard]] std::unique_ptr<OnlineHelp> create();

    bool available = true;
    // The GUI's overlay (may be null): shows the described areas until the operator ends the help.
    [[nodiscard]] FrontEnd* front_end() const { return m_front_end; }
    PathService& paths() { return m_paths; }
    EventLog& log() { return m_log; }

private:
    PathService& m_paths;
    EventLog& m_log;
    FrontEnd* m_front_end;
};

}  // namespace qel
