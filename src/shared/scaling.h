// Screen scaling and control placement against the 1280 x 1024 design screen.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

class Module;
class Control;

// Module-wide screen values written by HoleAufloesung.
struct ScreenValues {
    int16_t Aufloesung = 0;        // screen width in pixels after clamping
    std::string AufloesungText;    // its digits, part of picture file names
    float FaktorX = 0.0f;          // Aufloesung / design width
    float FaktorY = 0.0f;          // screen height / design height
    float TwipsProPixelX = 15.0f;  // the screen's twips per pixel
    float TwipsProPixelY = 15.0f;
    bool Arabisch = false;  // right-to-left layout
};

// The library's own name ("QEL_MainPictureExt").
[[nodiscard]] std::string HoleOCXNamen(Module& module);

// The screen height of a picture width: 600 for 800, 768 for 1024, 1024 for 1280; 0 for
// any other width, which has no design screen of its own.
[[nodiscard]] int16_t screen_height_for(int width);

// Reads the screen and fills module.screen; the design width is 1280 for every caller.
void HoleAufloesung(Module& module, int16_t design_width);

// Places and sizes a child control (and its font) for the current screen.
// Lengths of 0 are derived from the control's current value.
void PosObjekt(Module& module, Control& control, float height, float left, float top, float width, bool font,
               int16_t min_font_size, int16_t design_resolution, int16_t design_twips_x, int16_t design_twips_y,
               bool mirror_off);

// Snaps a length to whole pixel steps; unused is the third argument the computation ignores.
[[nodiscard]] int16_t KorrekturTwipPix(Module& module, float length, bool horizontal, int16_t unused,
                                       int16_t design_twips_x, int16_t design_twips_y);

class PictureBox;
class Procedure;

// The sunken frame of the window parts and the info panel, each line a step of p: the
// four outer lines, and unless thin the four inner ones, 15 and 30 twips in. A corner
// that leaves the 16-bit range fails its line only.
void FrameEdges(Procedure& p, PictureBox& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow,
                int32_t lit, bool thin);

}  // namespace qel
