// Runs the main picture of a project headless through the installed library and prints the
// shown picture's kind and the header's machine name, as a program of a plant would.
#include <cstdio>
#include <exception>

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer PROJECT\n");
        return 2;
    }
    try {
        qel::PanelRuntime panel(qel::load_project(argv[1]));
        panel.start();
        panel.deliver();
        const qel::Control* picture = panel.find("MainPicture/QEL_MainPictureExtEffi");
        if (!picture) picture = panel.find("MainPicture/QEL_MainPictureExtNorm");
        if (!picture) return 1;
        std::printf("picture %s\n", picture->kind().c_str());
        std::printf("errors %zu\n", panel.errors().reports().size());
        panel.terminate();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 2;
    }
}
