/*
 * Turns one shift's production into a script assigning a JSON object to a global, and hashes that
 * text into a small version script. write_chart_data drives the other functions, which only build
 * strings and share no state. It derives the version's name and hash from the same two strings it
 * writes, so both files describe the same data.
 */
#include "demo/chart_data.h"

#include <system_error>

#include "base/json.h"
#include "base/value.h"
#include "services/host_files.h"

namespace qel {

namespace {

void append_name_part(std::string& out, std::string_view part) {
    for (char c : part) {
        // An underscore is replaced too, so the "_" separators stay unambiguous: serial "A_1"
        // gives "A-1".
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        out += plain ? c : '-';
    }
}

}  // namespace

std::string chart_data_file_name(std::string_view serial, std::string_view shift_date, std::string_view shift_number) {
    std::string name;
    append_name_part(name, serial);
    name += '_';
    append_name_part(name, shift_date);
    name += '_';
    append_name_part(name, shift_number);
    return name + ".js";
}

std::string chart_data_script(const ChartShift& shift) {
    Json points = Json::array();
    // Points are bare triples, so their order alone tells seconds, good and nominal apart.
    for (const ChartPoint& point : shift.points)
        points.items.push_back(
            Json::array({Json::num(point.seconds), Json::num(point.good), Json::num(point.nominal)}));
    Json data = Json::object();
    data.add("serial", Json::str(shift.serial));
    data.add("shiftDate", Json::str(shift.shift_date));
    data.add("shiftNo", Json::str(shift.shift_number));
    data.add("start", Json::num(shift.start));
    data.add("end", Json::num(shift.end));
    data.add("points", std::move(points));
    return "// Production of one shift for the production chart page; rewritten as the shift runs.\nvar " +
           std::string(kChartDataVariable) + " = " + json_text(data) + ";\n";
}

std::string chart_version_file_name(std::string_view data_file_name) {
    std::string_view stem = data_file_name;
    // The size test keeps size() - 3 from wrapping around on shorter names.
    if (stem.size() >= 3 && stem.substr(stem.size() - 3) == ".js") stem.remove_suffix(3);
    return std::string(stem) + ".version.js";
}

std::string chart_version_script(std::string_view data_script) {
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    // Unsigned bytes matter: a sign-extended byte from 0x80 up would also flip the hash's upper
    // bits.
    for (unsigned char c : data_script) hash = (hash ^ c) * 1099511628211ULL;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string version(16, '0');
    // Fills from the right, lowest four bits first, keeping leading zeros: 0x2f ends in "2f" after
    // fourteen zeros.
    for (size_t i = 16; i-- > 0; hash >>= 4) version[i] = kHex[hash & 0xF];
    return "var " + std::string(kChartVersionVariable) + " = \"" + version + "\";\n";
}

void write_chart_data(const std::filesystem::path& chart_folder, const ChartShift& shift) {
    const std::filesystem::path folder = chart_folder / "data";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = chart_data_file_name(shift.serial, shift.shift_date, shift.shift_number);
    const std::string script = chart_data_script(shift);
    // Short-circuiting leaves the old version file in place when the folder or data write fails.
    if (ec || !replace_file_atomically(folder / file, script) ||
        !replace_file_atomically(folder / chart_version_file_name(file), chart_version_script(script)))
        raise(err::PathFileAccess);
}

}  // namespace qel
