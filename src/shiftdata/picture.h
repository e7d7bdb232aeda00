// What the host sees of a picture variant (MainPictureNorm, MainPictureEffi):
// the late-bound members it sets and the event it handles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "panel/control.h"

namespace qel {

class Module;

class PictureControl : public Control {
public:
    PictureControl(std::string kind, std::string name, Module& module) : Control(std::move(kind), std::move(name)), m_module(module) {}

    // Set-only members: the configuration and layout, then the show work.
    virtual void BildInit(bool value) = 0;
    virtual void BildShow(bool value) = 0;
    // Only the efficiency picture has it; the standard picture fails with 438.
    virtual void SpracheGeandert(int16_t& language) = 0;
    // The runtime destroys the picture (and the efficiency picture calls it itself).
    virtual void Terminate() = 0;

    // Raised at the end of the show work; the host makes the picture visible.
    std::function<void()> JetztAnzeigen;

protected:
    Module& module() const { return m_module; }

private:
    Module& m_module;
};

}  // namespace qel
