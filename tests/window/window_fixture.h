// A window part on a test panel, with the module-wide sizes, colours and key
// pictures that the efficiency picture sets for its window parts.
#pragma once

#include <cmath>
#include <string>

#include "panel/control.h"
#include "support/panel.h"
#include "window/window.h"

namespace qel::testing {

// Colours that differ from every control's design colour.
constexpr int32_t kBack = 0x101010, kTitle = 0x202020, kText = 0x303030, kLit = 0x404040, kDark = 0x505050,
                  kFace = 0x606060;

struct WindowPanel {
    PicturePanel panel;
    Module& module = panel.module;
    Window window;

    // A window part as the efficiency picture prepares it on a screen of the given width.
    explicit WindowPanel(int screen = 1280, int index = 1) : window(module, "Window", index) {
        panel.variables.define("parameter<.aufloesung>", Value(screen));
        HoleAufloesung(module, 1280);
        EffiShared& e = module.effi;
        e.TastenHoehe = screen == 800 ? 255.0f : screen == 1024 ? 315.0f : 435.0f;
        e.DuennerRahmen = screen == 800;
        // Row start and pitch as the picture's own rows give them on each screen.
        e.ZeilenStart = screen == 800 ? 285 : screen == 1024 ? 375 : 480;
        e.ZeilenAbstand = screen == 800 ? 240 : screen == 1024 ? 330 : 405;
        module.colours.Hintergrund = kBack;
        module.colours.UeberschriftFarbe = kTitle;
        module.colours.TextFarbe = kText;
        module.colours.HellFarbe = kLit;
        module.colours.DunkelFarbe = kDark;
        module.colours.TastenFarbe = kFace;
        e.PlusBild = "plus.gif";
        e.MinusBild = "minus.gif";
        e.PfeilHochBild = "up.gif";
        e.PfeilRunterBild = "down.gif";
        e.NummerBild = "number.gif";
        e.UhrBild = "clock.gif";
        e.ProzentBild = "percent.gif";
        // The info panel's width in whole pixels, as the picture gives it.
        window.set("Width", std::floor(10830.0 * module.screen.FaktorX / 15) * 15);
    }

    // Configures the window as the container does before building it.
    void configure(int16_t teil, int16_t spalte1, int16_t spalte2, bool prozent, int16_t status = 2,
                   int16_t zeilen = 10) {
        window.let("DatenTeil", teil);
        window.let("SpaltenStatus1", spalte1);
        window.let("SpaltenStatus2", spalte2);
        window.let("MitProzent", prozent);
        window.let("AnzeigeStatus", status);
        window.let("AnzahlZeilen", zeilen);
    }
    void build() { window.let("Init", true); }

    DatenZeile& row(int teil, int r) { return module.FensterDaten[teil][r]; }

    // Writes of the window and all its children.
    [[nodiscard]] long writes() const { return writes_of(window); }
    [[nodiscard]] std::vector<std::string> reported() const { return panel.reported(); }
};

inline bool shown(const Control& c) { return c.visible(); }
inline std::string symbol(const Control& c) { return to_text(c.get("Symbol")); }
inline bool flag(const Control& c, const char* property) { return to_flag(c.get(property)); }

}  // namespace qel::testing
