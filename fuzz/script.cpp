// Scenario scripts: parsed, or refused with a line and a reason.
#include <sstream>

#include "fuzz_support.h"
#include "runtime/script.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        (void)parse_script(in);
    } catch (const ScriptError& e) {
        if (e.reason.empty()) fuzz::fail("refused without a reason");
    }
    return 0;
}
