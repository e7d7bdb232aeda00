/*
 * Logs each box before showing it, because showing may block.
 */
#include "services/messages.h"

namespace qel {

void LoggedMessages::MsgBox(const std::string& text) {
    m_log.add("message", {{"text", Value::text(text)}});
    if (m_gui) m_gui->MsgBox(text);
}

}  // namespace qel
