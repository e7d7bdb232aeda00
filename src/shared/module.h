// Everything the library shares per process lives in one Module: the screen
// values, the INI tables, the error reporter, the runtime ports and the values
// the host and the pictures share. Every control receives it; tests build a
// fresh one each.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/indexed.h"
#include "shared/error_report.h"
#include "shared/ini_table.h"
#include "shared/ports.h"
#include "shared/scaling.h"

namespace qel {

// One row of data: a text key, a time in whole seconds and a number.
struct DatenZeile {
    std::string Text;
    int32_t Zeit = 0;
    double Zahl = 0.0;
};

// The colour scheme a picture applies (colours 0x00BBGGRR).
struct ColourScheme {
    int32_t BlauFarbe = 0;
    int32_t GruenFarbe = 0;
    int32_t RotFarbe = 0;
    int32_t GelbFarbe = 0;
    int32_t Hintergrund = 0;
    int32_t UeberschriftFarbe = 0;
    int32_t TextFarbe = 0;
    int32_t HellFarbe = 0;
    int32_t DunkelFarbe = 0;
    int32_t TastenFarbe = 0;
};

// The scheme for a background flag: true = grey, false = teal.
[[nodiscard]] ColourScheme colour_scheme(bool grey);

// Sizes and key pictures of the efficiency picture that its window parts read.
struct EffiShared {
    float TastenHoehe = 0.0f;
    bool DuennerRahmen = false;
    int16_t ZeilenStart = 0;
    int16_t ZeilenAbstand = 0;
    Picture InfoBild, UhrBild, NummerBild, ProzentBild, PfeilHochBild, PfeilRunterBild, PlusBild, MinusBild;
};

class Module {
public:
    explicit Module(Services services = {}) : services(services) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Services services;

    // The ports; each fails with Object variable not set (91) when the runtime lacks it.
    HmiVariableService& variables() const;
    PathService& paths() const;
    MessageService& messages() const;
    EventPump& events() const;
    ShiftDataLinkFactory& links() const;
    TraceLog& trace() const;
    PrivateProfile& profile() const;
    FileSystem& files() const;
    LanguageTexts& texts() const;
    ShiftArchive& archive() const;

    ScreenValues screen;
    ErrorReporterState errors;
    IniTableState ini;

    // Host values.
    int16_t MainPictureStatus = 0;
    bool HinterBde = false;
    // The shared scheme: its Hintergrund is the host's HintergrundFarbe, set by the
    // host and the efficiency picture; the standard picture shares five colours.
    ColourScheme colours;

    EffiShared effi;
    Indexed<Indexed<DatenZeile, 1, 10>, 1, 5> FensterDaten;  // [part][row]
    int16_t ProzentModus = 0;
    bool InfoModus = false;
    bool BildBeendet = false;
};

}  // namespace qel
