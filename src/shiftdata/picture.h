// What the host sees of a picture variant (MainPictureNorm, MainPictureEffi):
// the late-bound members it sets and the event it handles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/member_control.h"

namespace qel {

class Module;
class Procedure;

class PictureControl : public MemberControl {
public:
    // prefix: of the report names, "D " or "E ".
    PictureControl(std::string kind, std::string name, Module& module, std::string_view prefix);

    // The set-only members by name, as the host reaches them: the configuration
    // and layout, then the show work.
    void BildInit(bool value) { let("BildInit", value); }
    void BildShow(bool value) { let("BildShow", value); }
    // Only the efficiency picture has it; the standard picture fails with 438.
    void SpracheGeandert(int16_t& language) { let("SpracheGeandert", language); }
    // The runtime destroys the picture (and the efficiency picture calls it itself).
    virtual void Terminate() = 0;

    // Raised at the end of the show work; the host makes the picture visible.
    std::function<void()> JetztAnzeigen;

protected:
    // The work of BildInit and BildShow, reported under the member's report name.
    virtual void bild_init(Procedure& p, bool value) = 0;
    virtual void bild_show(Procedure& p, bool value) = 0;
};

}  // namespace qel
