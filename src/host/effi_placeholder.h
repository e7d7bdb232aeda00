// The efficiency picture's place in the host until the picture itself is built:
// it runs the shared configuration and subscription and lays out nothing.
#pragma once

#include <cstdint>
#include <string>

#include "shiftdata/shift_picture.h"

namespace qel {

class EffiPlaceholder : public ShiftPicture {
public:
    explicit EffiPlaceholder(Module& module, std::string name = "QEL_MainPictureExtEffi");

    void BildInit(bool value) override;  // "E BildInit"
    void BildShow(bool value) override;  // "E BildShow"
    void SpracheGeandert(int16_t& language) override;
    void FehlerAnzeigen(bool& alle) override;  // "E FehlerAnzeigen": the shift header only

    int16_t SpracheWert = 0;
};

}  // namespace qel
