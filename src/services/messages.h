// Modal message boxes: every box is logged (`message`: text); headless the operator's
// OK comes at once, with a GUI the box is shown there and the call waits for it.
#pragma once

#include <string>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

class LoggedMessages : public MessageService {
public:
    explicit LoggedMessages(EventLog& log, MessageService* gui = nullptr) : m_log(log), m_gui(gui) {}
    void MsgBox(const std::string& text) override;

private:
    EventLog& m_log;
    MessageService* m_gui;
};

}  // namespace qel
