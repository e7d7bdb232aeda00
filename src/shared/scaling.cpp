/*
 * Fits pictures designed for one screen width to the width the panel really has. HoleAufloesung
 * reads that width from the runtime and stores it, with the factors derived from it, in the
 * module's screen values. PosObjekt and KorrekturTwipPix work from those shared values, so the
 * resolution has to be fetched before controls are placed. The work is split into Procedure steps:
 * a failing step is reported, its target keeps the old value and the next step still runs.
 */
#include "shared/scaling.h"

#include <cmath>

#include "base/text.h"
#include "panel/control.h"
#include "shared/module.h"
#include "shared/procedure.h"

namespace qel {

namespace {

// Float division by zero would give infinity without any error; raising instead ends the calling
// step before a useless length or factor is stored.
float divide(float a, float b) {
    if (b == 0.0f) raise(err::DivisionByZero);
    return a / b;
}

// Equals the twips per pixel when screen and design agree: 15 * 15 / 15 = 15.
float twip_factor(float twips_per_pixel, int16_t design_twips) {
    return divide(twips_per_pixel * twips_per_pixel, static_cast<float>(design_twips));
}

// A length derived from the current one: whole pixels of the scaled length.
double derived_length(double current, float factor, float twips_factor, float twips_per_pixel) {
    // With 15 twips per pixel, 1010 twips at factor 0.8 give 808 / 15 = 53.87, so 53 pixels or 795
    // twips.
    float pixels = divide(static_cast<float>(current) * factor, twips_factor);
    return std::floor(pixels) * static_cast<double>(twips_per_pixel);
}

// Whole pixels of a length, in twips (a hair below a whole pixel counts as that pixel).
double whole_pixels(double length, float twips_per_pixel) {
    const double px = static_cast<double>(twips_per_pixel);
    // The small addition absorbs float error: 1499.99 / 15 is 99.9993, which still counts as 100
    // pixels. Without a positive pixel size the length passes through unchanged.
    return px > 0 ? std::floor(length / px + 1e-3) * px : length;
}

}  // namespace

int16_t screen_height_for(int width) {
    switch (width) {
        case 800: return 600;
        case 1024: return 768;
        case 1280: return 1024;
        // 0 marks a width without a known height; HoleAufloesung then leaves FaktorY alone.
        default: return 0;
    }
}

std::string HoleOCXNamen(Module& module) {
    Procedure p(module, "HoleOCXNamen");
    std::string name;
    p.step([&] { name = std::string(kLibraryName); });
    return name;
}

void HoleAufloesung(Module& module, int16_t design_width) {
    Procedure p(module, "HoleAufloesung");
    ScreenValues& s = module.screen;
    int16_t design_height = 0;
    p.step([&] { design_height = screen_height_for(design_width); });
    p.step([&] { s.Aufloesung = to_int16(as_value(module.variables().ReadVariable("parameter<.aufloesung>"))); });
    // Runs before the text and the factors are derived from the width. If the read failed, the
    // previous width is checked here instead. Pictures are never enlarged, as a width above the
    // design falls back to the design width.
    p.step([&] {
        if (s.Aufloesung > design_width || s.Aufloesung < 800) s.Aufloesung = design_width;
    });
    p.step([&] { s.AufloesungText = std::string(trim(std::to_string(s.Aufloesung))); });
    // The twips per pixel are the screen's, set by the runtime: they stay as they are.
    p.step([&] { s.FaktorX = divide(static_cast<float>(s.Aufloesung), static_cast<float>(design_width)); });
    // The screen's height over the design height: 0.75 on a 1024 x 768 screen, so that
    // a picture of the full design height ends at the screen's bottom edge.
    p.step([&] {
        int16_t height = screen_height_for(s.Aufloesung);
        if (height != 0) s.FaktorY = divide(static_cast<float>(height), static_cast<float>(design_height));
    });
    p.step([&] { s.Arabisch = to_flag(as_value(module.variables().ReadVariable("Ch-1.param_client<.arabisch>"))); });
}

// A length of 0 means "not given": the control's current value is scaled instead. That value is
// also where the result goes, so a second call on a scaled screen shrinks it again.
void PosObjekt(Module& module, Control& control, float height, float left, float top, float width, bool font,
               int16_t min_font_size, int16_t design_resolution, int16_t design_twips_x, int16_t design_twips_y,
               bool mirror_off) {
    Procedure p(module, "PosObjekt");
    const ScreenValues& s = module.screen;
    float factor_x = 0.0f, factor_y = 0.0f;
    // If this step fails, a factor left at 0 makes the scaling of current lengths fail in divide,
    // so those properties stay untouched; given lengths are still set.
    p.step([&] {
        factor_x = twip_factor(s.TwipsProPixelX, design_twips_x);
        factor_y = twip_factor(s.TwipsProPixelY, design_twips_y);
    });
    if (font) {
        int16_t size = 0;
        bool sized = p.step([&] {
            const Value& current = control.get("FontSize");
            size = to_int16(current);
            if (s.Aufloesung != design_resolution) {
                // Size 10 at factor 0.75 becomes 7. The minimum applies only on this path; at the
                // design resolution the size is kept even when it is smaller.
                size = to_int16(std::floor(s.FaktorY * static_cast<float>(to_double(current))));
                if (size < min_font_size) size = min_font_size;
            }
        });
        // A control without a font has been reported once; its font stays as it is.
        if (sized) {
            if (to_upper(control.kind()) == "VWSINDEX") {
                p.step([&] { control.set("FontClass", "LSU" + std::to_string(size)); });
                p.step([&] {
                    if (!mirror_off && s.Arabisch) {
                        int16_t alignment = to_int16(control.get("Alignment"));
                        // Moves 0 to 2 up to 3 to 5. The range check keeps an alignment already
                        // moved from being moved again by a later call.
                        if (alignment >= 0 && alignment <= 2) control.set("Alignment", alignment + 3);
                    }
                });
            } else {
                p.step([&] { control.set("FontSize", size); });
            }
        }
    }
    const bool scaled = s.Aufloesung != design_resolution;
    // Every edge lands on a whole pixel: a given length, and a design length that falls
    // between pixels, take its whole pixels as derived lengths do.
    auto place = [&](const char* property, float given, float factor, float twips_factor, float twips_per_pixel) {
        p.step([&] {
            if (given != 0.0f) {
                control.set(property, whole_pixels(given, twips_per_pixel));
            } else {
                const double current = to_double(control.get(property));
                // At the design resolution the property is written only if rounding changes it.
                if (scaled) control.set(property, derived_length(current, factor, twips_factor, twips_per_pixel));
                else if (whole_pixels(current, twips_per_pixel) != current)
                    control.set(property, whole_pixels(current, twips_per_pixel));
            }
        });
    };
    place("Height", height, s.FaktorY, factor_y, s.TwipsProPixelY);
    place("Left", left, s.FaktorX, factor_x, s.TwipsProPixelX);
    place("Top", top, s.FaktorY, factor_y, s.TwipsProPixelY);
    place("Width", width, s.FaktorX, factor_x, s.TwipsProPixelX);
}

int16_t KorrekturTwipPix(Module& module, float length, bool horizontal, int16_t unused, int16_t design_twips_x,
                         int16_t design_twips_y) {
    (void)unused;
    Procedure p(module, "KorrekturTwipPix");
    int16_t result = 0;
    p.step([&] {
        const ScreenValues& s = module.screen;
        float k =
            horizontal ? twip_factor(s.TwipsProPixelX, design_twips_x) : twip_factor(s.TwipsProPixelY, design_twips_y);
        // Both parts are floored: with 12 twips per pixel and a design of 15, k is 9.6, so a
        // length of 100 gives 9 * 10 = 90. A failure returns 0.
        result = to_int16(std::floor(static_cast<double>(k)) * std::floor(static_cast<double>(divide(length, k))));
    });
    return result;
}

// Draws the top and left edges in shadow and the bottom and right edges in lit, then repeats them
// 15 further in unless thin is set. Failures are reported under the caller's procedure name.
void FrameEdges(Procedure& p, PictureBox& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow,
                int32_t lit, bool thin) {
    auto at = [](int16_t v, int inset) { return static_cast<double>(to_int16(static_cast<double>(v) + inset)); };
    auto line = [&](int16_t ax, int ai, int16_t ay, int aj, int16_t bx, int bi, int16_t by, int bj, int32_t colour) {
        // The coordinates are computed inside the step, so a failing conversion costs only this
        // line of the frame.
        p.step([&] { surface.draw_line(at(ax, ai), at(ay, aj), at(bx, bi), at(by, bj), colour); });
    };
    line(x1, 0, y1, 0, x2, 0, y1, 0, shadow);
    line(x1, 0, y2, -15, x2, 0, y2, -15, lit);
    line(x1, 0, y1, 0, x1, 0, y2, -15, shadow);
    line(x2, -15, y1, 15, x2, -15, y2, -15, lit);
    if (thin) return;
    line(x1, 0, y1, 15, x2, -15, y1, 15, shadow);
    line(x1, 15, y2, -30, x2, 0, y2, -30, lit);
    line(x1, 15, y1, 15, x1, 15, y2, -30, shadow);
    line(x2, -30, y1, 30, x2, -30, y2, -15, lit);
}

}  // namespace qel
