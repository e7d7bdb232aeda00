/*
 * Turns the HMI's chart template into the address of the production chart page. The template's
 * elements are unpacked into bytes, converted to UTF-8 and split at the question mark and the
 * semicolons. Machine entries only decide whether there is an address at all, while other
 * parameters are carried over unless the panel supplies its own value. The split pieces are views
 * into the decoded text, so that text must stay unchanged until the address is built.
 */
#include "efficiency/chart_address.h"

#include <vector>

#include "base/text.h"

namespace qel {

namespace {

constexpr int kElements = 125;
constexpr size_t kMachines = 20;

bool starts_with_any_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool is_machine_entry(std::string_view s) {
    // The third character must be the equals sign, so "M1=A17" is a machine entry, but "M12=A17"
    // is not and is carried over like an ordinary parameter.
    return s.size() >= 3 && (s[0] == 'M' || s[0] == 'm') && s[1] >= '0' && s[1] <= '9' && s[2] == '=';
}

// The address carries the panel's own values for these.
bool is_dropped(std::string_view s) {
    for (std::string_view name : {"MP=", "SHIFTDATE=", "SHIFTNO=", "LANGUAGE=", "WIDTH=", "HEIGHT="})
        if (starts_with_any_case(s, name)) return true;
    return false;
}

}  // namespace

std::string AdresseFuerProdukctioChart(Procedure& p, const Variant& chart_string, const ChartAddressFields& fields) {
    return AdresseFuerProdukctioChart(p, chart_string, fields, [&](int16_t& width, int16_t& height) {
        width = fields.web_width;
        height = fields.web_height;
    });
}

std::string AdresseFuerProdukctioChart(Procedure& p, const Variant& chart_string, const ChartAddressFields& fields,
                                       const ChartViewSize& view_size) {
    std::string bytes;
    p.step([&] {
        from_place(kChartStringVariable, [&] {
            const Array2D& elements = as_array(chart_string);
            for (int i = 0; i < kElements; ++i) {
                // An element of 0x4241 gives 0x41 and then 0x42, the characters "AB". A zero in
                // either half ends the text, and a zero low byte also discards the high byte
                // beside it.
                int32_t n = to_int32(elements.at(i, 0));
                if ((n & 0xFF) == 0) break;
                bytes += static_cast<char>(n & 0xFF);
                if ((n & 0xFF00) == 0) break;
                bytes += static_cast<char>((n & 0xFF00) >> 8);
            }
        });
    });
    const std::string text = cp1252_to_utf8(bytes);

    std::string_view prefix;
    std::string_view remainder = text;
    // Without a question mark the prefix stays empty and the whole text is read as parameters.
    if (size_t q = text.find('?'); q != std::string::npos) {
        prefix = std::string_view(text).substr(0, q + 1);
        remainder = std::string_view(text).substr(q + 1);
    }

    std::vector<std::string_view> machines;
    std::string others;
    while (!remainder.empty()) {
        std::string_view parameter = remainder;
        if (size_t semicolon = remainder.find(';'); semicolon != std::string_view::npos) {
            parameter = remainder.substr(0, semicolon);
            remainder = trim(remainder.substr(semicolon + 1));
        } else {
            remainder = {};
        }
        if (is_machine_entry(parameter)) {
            p.step([&] {
                if (machines.size() == kMachines) raise(err::Subscript);
                machines.push_back(parameter.substr(3));
            });
        } else if (!is_dropped(parameter)) {
            // Each kept parameter brings its own leading semicolon, so the list can be appended
            // straight after the language, and an empty list adds nothing.
            others += ';';
            others += parameter;
        }
    }

    bool found = false;
    // Only the serial counts, not the digit before it: "M2=A18" matches the serial "a18" just as
    // "M7=A18" would.
    for (std::string_view machine : machines) found = found || iequals(machine, fields.serial);
    if (!found) return {};

    // One step: a size that cannot be read leaves the address empty.
    std::string address;
    p.step([&] {
        int16_t width = 0, height = 0;
        view_size(width, height);
        address = prefix;
        address += "MH=";
        address += fields.serial;
        address += ";ShiftDate=";
        address += fields.shift_date;
        address += ";ShiftNo=";
        address += fields.shift_number;
        address += ";Language=";
        address += fields.language;
        address += others;
        address += ";Width=" + std::to_string(width);
        address += ";Height=" + std::to_string(height);
    });
    return address;
}

}  // namespace qel
