// What a front end serves the panel runtime: message boxes, the browsers' views, screen
// changes and the online help's overlay. The runtime takes it at construction; a
// headless run has none.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

class BrowserFactory;
class MessageService;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Where message boxes are shown; nullptr: every box is answered with OK.
    [[nodiscard]] virtual MessageService* messages() = 0;
    // Where the browser controls' pages are shown; nullptr: the headless browsers load them.
    [[nodiscard]] virtual BrowserFactory* browsers() = 0;
    // The library asked for another screen of the HMI project (after it was logged).
    virtual void open_picture(int16_t screen) = 0;
    // Shows the online help's described areas (the description file and its text);
    // returns when the operator ended the help.
    virtual void show_help(const std::string& file, const std::string& text) = 0;
};

}  // namespace qel
