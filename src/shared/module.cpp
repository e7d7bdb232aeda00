#include "shared/module.h"

namespace qel {

namespace {
template <class T>
T& must(T* p) {
    if (!p) raise(err::ObjectNotSet);
    return *p;
}
}  // namespace

HmiVariableService& Module::variables() const { return must(services.variables); }
PathService& Module::paths() const { return must(services.paths); }
MessageService& Module::messages() const { return must(services.messages); }
EventPump& Module::events() const { return must(services.events); }
ShiftDataLinkFactory& Module::links() const { return must(services.links); }
TraceLog& Module::trace() const { return must(services.trace); }
PrivateProfile& Module::profile() const { return must(services.profile); }
FileSystem& Module::files() const { return must(services.files); }
LanguageTexts& Module::texts() const { return must(services.texts); }
ShiftArchive& Module::archive() const { return must(services.archive); }

ColourScheme colour_scheme(bool grey) {
    if (grey)
        return {0x940000, 0x009400, 0x000094, 0x00EBEB, 0xAAAAAA, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, 0xDCDCDC};
    return {0xFFFF00, 0x00FF00, 0x5050FF, 0x00FFFF, 0x808000, 0x000000, 0xFFFFFF, 0xC0C000, 0x406000, 0xB0B000};
}

}  // namespace qel
