// The chart address from any template the machine's control system may hold: either
// empty or the page's prefix with the panel's own values, never a crash.
#include <algorithm>

#include "efficiency/chart_address.h"
#include "fuzz_support.h"
#include "shared/module.h"
#include "shared/procedure.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Parts parts(data, size);
    const std::string serial = parts.next();
    // Two bytes an element, as the HMI variable holds the template (an odd end: a lone byte).
    const std::string_view bytes = parts.rest();
    const int n = static_cast<int>(std::min<size_t>(125, (bytes.size() + 1) / 2));
    Array2D chart(n, 1);
    for (int i = 0; i < n; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * static_cast<size_t>(i)]);
        const auto high =
            2 * static_cast<size_t>(i) + 1 < bytes.size() ? static_cast<unsigned char>(bytes[2 * i + 1]) : 0;
        chart.at(i, 0) = Value(static_cast<double>(low | high << 8));
    }
    Module module;
    Procedure p(module, "E AdresseFuerProdukctioChart");
    const std::string address = AdresseFuerProdukctioChart(p, chart, {serial, "14.06.2024", "2", "LEN", 600, 300});
    if (address.empty()) return 0;
    if (address.find("MH=" + serial + ";ShiftDate=14.06.2024;ShiftNo=2;Language=LEN") == std::string::npos)
        fuzz::fail("an address without the panel's values: " + address);
    const std::string size_last = ";Width=600;Height=300";
    if (address.size() < size_last.size() ||
        address.compare(address.size() - size_last.size(), size_last.size(), size_last) != 0)
        fuzz::fail("the size is not last: " + address);
    return 0;
}
