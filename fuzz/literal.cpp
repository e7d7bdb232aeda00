// Values of scripts, [Variables] and sheet cells: taken or refused, never undefined.
#include <stdexcept>

#include "fuzz_support.h"
#include "services/literal.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)parse_literal(text);
    } catch (const std::invalid_argument&) {}
    double v = 0;
    (void)parse_decimal(text, v);
    (void)parse_date_time(text, v);
    int whole = 0;
    if (parse_whole(text, whole) && !parse_decimal(text, v)) fuzz::fail("a whole number that is no number");
    return 0;
}
