// The panel window's side of the runtime: made before the runtime and handed to it, it
// shows message boxes from the start and is served by the window while one is shown
// (run_panel_window): screen changes, the help's overlay and the chart's web views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/front_end.h"
#include "shared/ports.h"

namespace qel {

class WindowFrontEnd : public FrontEnd, public BrowserFactory {
public:
    // What the shown window does for it.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void open_picture(int16_t screen) = 0;
        virtual void show_help(const std::string& file) = 0;
        virtual BrowserFactory& browsers() = 0;
    };

    // modal_messages: boxes are shown modal with an OK button (needs a QApplication when
    // one shows); false: answered with OK at once, as headless.
    explicit WindowFrontEnd(bool modal_messages = true);
    ~WindowFrontEnd() override;

    MessageService* messages() override { return m_messages.get(); }
    BrowserFactory* browsers() override { return this; }
    // Without a window: no screen to change, no help to show.
    void open_picture(int16_t screen) override;
    void show_help(const std::string& file, const std::string& text) override;
    // The window's web views; fails with 91 while no window is shown.
    std::unique_ptr<Browser> CreateBrowser(const Control& where) override;

    // The window that serves it from now on (nullptr: none).
    void serve(Window* window) { m_window = window; }

private:
    std::unique_ptr<MessageService> m_messages;
    Window* m_window = nullptr;
};

}  // namespace qel
