// MainPicture: the control the runtime places on its screen. It chooses one
// picture variant at start, initialises and shows it.
#pragma once

#include <cstdint>
#include <string>

#include "panel/control.h"

namespace qel {

class Module;
class PictureControl;

class MainPicture : public Control {
public:
    explicit MainPicture(Module& module);
    ~MainPicture() override;

    // The runtime's creation, show and destruction of the host.
    void Initialize();  // "UserControl_Initialize"
    void Show();        // "UserControl_Show"
    void Terminate();   // destroys: terminates the pictures, then closes the error display

    // The children's events.
    void QEL_MainPictureExtEffi_JetztAnzeigen();
    void QEL_MainPictureExtNorm_JetztAnzeigen();
    void Header_SpracheGeandert(int16_t& Sprache);

    [[nodiscard]] Header& header() const;
    [[nodiscard]] PictureControl& effi() const;
    [[nodiscard]] PictureControl& norm() const;
    // The picture chosen by MainPictureStatus (bit 0: the efficiency picture).
    [[nodiscard]] PictureControl& chosen() const;
    [[nodiscard]] bool effi_chosen() const;

    std::string OcxName;

private:
    Module& m_module;
    Header* m_header = nullptr;
    PictureControl* m_effi = nullptr;
    PictureControl* m_norm = nullptr;
    bool m_effi_chosen = false;  // decided once, at initialisation
};

}  // namespace qel
