/*
 * Gives checked access to the borrowed service pointers and supplies the two colour schemes. Each
 * accessor dereferences at the call, so a Module can be built without services and fails only when
 * a missing one is used.
 */
#include "shared/module.h"

namespace qel {

HmiVariableService& Module::variables() const { return deref(services.variables); }
PathService& Module::paths() const { return deref(services.paths); }
MessageService& Module::messages() const { return deref(services.messages); }
EventPump& Module::events() const { return deref(services.events); }
ShiftDataLinkFactory& Module::links() const { return deref(services.links); }
TraceLog& Module::trace() const { return deref(services.trace); }
PrivateProfile& Module::profile() const { return deref(services.profile); }
FileSystem& Module::files() const { return deref(services.files); }
LanguageTexts& Module::texts() const { return deref(services.texts); }
ShiftArchive& Module::archive() const { return deref(services.archive); }

ColourScheme colour_scheme(bool grey) {
    if (grey)
        return {0x940000, 0x009400, 0x000094, 0x00EBEB, 0xAAAAAA, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, 0xDCDCDC};
    // The values fill ColourScheme by position: the third, 0x5050FF, is RotFarbe with red 255,
    // green 80 and blue 80.
    return {0xFFFF00, 0x00FF00, 0x5050FF, 0x00FFFF, 0x808000, 0x000000, 0xFFFFFF, 0xC0C000, 0x406000, 0xB0B000};
}

}  // namespace qel
