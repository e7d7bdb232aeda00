// An efficiency picture initialised and shown on a test panel, its data link a
// fake whose six parts the test delivers.
#pragma once

#include <string>
#include <vector>

#include "efficiency/main_picture_effi.h"
#include "support/panel.h"
#include "window/window.h"

namespace qel::testing {

// The efficiency picture with its protected state open to the tests.
class TestEffi : public MainPictureEffi {
public:
    using MainPictureEffi::DatenFehler;
    using MainPictureEffi::FussHilfen;
    using MainPictureEffi::MainPictureEffi;
    using ShiftPicture::DatumFehler;
    using ShiftPicture::FussTasten;
    using ShiftPicture::ZeitFehler;
};

using EffiPanel = ShownPicture<TestEffi>;

}  // namespace qel::testing
