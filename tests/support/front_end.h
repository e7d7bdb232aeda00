// A front end that shows nothing and hands screen changes and help requests to the test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shared/front_end.h"

namespace qel::testing {

struct TestFrontEnd : FrontEnd {
    std::function<void(int16_t)> on_open_picture;
    std::function<void(const std::string& file, const std::string& text)> on_help;

    MessageService* messages() override { return nullptr; }
    BrowserFactory* browsers() override { return nullptr; }
    void open_picture(int16_t screen) override {
        if (on_open_picture) on_open_picture(screen);
    }
    void show_help(const std::string& file, const std::string& text) override {
        if (on_help) on_help(file, text);
    }
};

}  // namespace qel::testing
