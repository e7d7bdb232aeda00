// The one error reporter (FehlerMeldung) and the picture loader (LadeBild).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shared/ports.h"

namespace qel {

class Module;

// Module-wide state of the error display.
struct ErrorReporterState {
    std::unique_ptr<ErrorMessageService> display;  // the error-message object
    int16_t FehlerAnzahl = 0;                      // reports since the object was created
    std::string FehlerFeldU;                       // never changed by the library
    bool FehlerFeldB = false;
    int32_t FehlerFeldF = 0;
};

// Hands a failure to the runtime's error display. Never fails: a display that
// cannot be created or that fails is passed over, and the next report tries again.
void FehlerMeldung(Module& module, double number, const std::string& description, const std::string& source,
                   const std::string& procedure, const std::string& where = {});

// The report text "###U:...### ###B:...### ###F:...###" + procedure.
[[nodiscard]] std::string report_text(const ErrorReporterState& state, const std::string& procedure);

// Closes the error display when reports were made (terminate handlers); ignores failures.
void FehlerAnzeigeSchliessen(Module& module);

// A loaded picture: the resolved path of its file. Empty optional = no picture.
using Picture = std::optional<std::string>;

// Loads a picture file named relative to the HMI project. On failure shows
// "Picture '<path>' can not be loaded !" and returns no picture; never reports.
[[nodiscard]] Picture LadeBild(Module& module, const std::string& file_name);

}  // namespace qel
