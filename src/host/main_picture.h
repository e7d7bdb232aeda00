// MainPicture: the control the runtime places on its screen. It chooses one
// picture variant at start, initialises and shows it.
#pragma once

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

    [[nodiscard]] Header& header() const;
    [[nodiscard]] PictureControl& effi() const;
    [[nodiscard]] PictureControl& norm() const;
    // The picture chosen by MainPictureStatus.
    [[nodiscard]] PictureControl& chosen() const;

    std::string OcxName;
};

}  // namespace qel
