/*
 * Passes the runtime's requests on to the window it is served by; while none is set, picture
 * changes and help do nothing.
 */
#include "qt/window_front_end.h"

#include "qt/gui_messages.h"

namespace qel {

WindowFrontEnd::WindowFrontEnd(bool modal_messages) {
    // Stays null without modal messages, and messages() then returns nullptr.
    if (modal_messages) m_messages = make_gui_messages();
}

WindowFrontEnd::~WindowFrontEnd() = default;

void WindowFrontEnd::open_picture(int16_t screen) {
    if (m_window) m_window->open_picture(screen);
}

void WindowFrontEnd::show_help(const std::string& file, const std::string&) {
    if (m_window) m_window->show_help(file);
}

std::unique_ptr<Browser> WindowFrontEnd::CreateBrowser(const Control& where) {
    if (!m_window) raise(err::ObjectNotSet, "Browser");
    return m_window->browsers().CreateBrowser(where);
}

}  // namespace qel
