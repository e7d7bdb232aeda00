// Runtime.ini: read, or refused with a message.
#include <stdexcept>

#include "fuzz_support.h"
#include "services/project.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only a std::runtime_error counts as a refusal; an exception of another type leaves the
    // function and ends the run as a crash.
    try {
        (void)parse_project("/fuzz-project", std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).empty()) fuzz::fail("refused without a message");
    }
    return 0;
}
