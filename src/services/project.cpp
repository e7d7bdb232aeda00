/*
 * Turns the text of Runtime.ini into a ProjectConfig in one pass, starting from defaults that the
 * lines then override. load_project checks the folder and reads the file, parse_project interprets
 * the text, and project_drives builds a drive map from the result. The current section and line
 * number carry over from line to line, and a rejected value ends the parse with an exception, so
 * no half-filled config gets out. Sections it does not know are skipped, while drives, languages
 * and variables gather in file order.
 */
#include "services/project.h"

#include <stdexcept>

#include "base/text.h"
#include "services/host_files.h"
#include "services/literal.h"

namespace qel {

namespace {

// Folds "." and ".." by text alone, without asking the disk: with dir /plant/hmi, "../data" gives
// /plant/data. The result is absolute only if dir is.
std::filesystem::path in_project(const std::filesystem::path& dir, std::string_view value) {
    std::filesystem::path p{std::string(value)};
    return (p.is_absolute() ? p : dir / p).lexically_normal();
}

}  // namespace

ProjectConfig parse_project(const std::filesystem::path& dir, std::string_view text, const std::string& file) {
    ProjectConfig config;
    // Made absolute before anything is joined to it, so the folders derived below are absolute
    // too.
    config.dir = std::filesystem::absolute(dir).lexically_normal();
    config.sheets = config.dir / "Sheets";
    config.reports = config.dir / "Reports";
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its '[' or ';'.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::string section;
    int line_number = 0;
    // Captures line_number by reference, so the message names the line being parsed at the time of
    // the call. It always throws; the code after a failed check relies on that.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(file + ":" + std::to_string(line_number) + ": " + why);
    };
    auto number = [&](std::string_view value, std::string_view key) {
        double v = 0;
        if (!parse_decimal(trim(value), v) || v <= 0) fail(std::string(key) + " must be a positive number");
        return v;
    };
    auto whole = [&](std::string_view value, std::string_view what) {
        int v = 0;
        if (!parse_whole(trim(value), v)) fail(std::string(what) + " must be a whole number");
        return v;
    };

    size_t pos = 0;
    // The bound is <= because a last line without '\n' sets pos to size + 1, which ends the loop.
    // Text that ends in '\n' gives one more, empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++line_number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view line = trim(raw);
        // Comments are recognised only at the start of a line; a ';' further on belongs to the
        // value.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the line has at least two characters when size() - 2
            // is taken.
            if (line.back() != ']') fail("a section header needs its closing ']'");
            section = std::string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail("expected key=value");
        std::string key(trim(line.substr(0, eq)));
        std::string_view value = trim(line.substr(eq + 1));
        if (key.empty()) fail("a key is missing before '='");

        if (iequals(section, "Screen")) {
            if (iequals(key, "TwipsPerPixelX")) config.twips_x = number(value, key);
            else if (iequals(key, "TwipsPerPixelY")) config.twips_y = number(value, key);
        } else if (iequals(section, "Drives")) {
            // Clearing bit 0x20 makes a letter upper case: 'c' (0x63) becomes 'C' (0x43). A longer
            // or empty key becomes 0, which the range check refuses.
            char letter = key.size() == 1 ? static_cast<char>(key[0] & ~0x20) : 0;
            if (letter < 'A' || letter > 'Z') fail("a drive is one letter, not '" + key + "'");
            if (value.empty()) fail("drive " + key + " needs a folder");
            config.drives.emplace_back(letter, in_project(config.dir, value));
        } else if (iequals(section, "DataCollection")) {
            // An empty value keeps the default; joined to the project folder it would name that
            // folder itself.
            if (iequals(key, "Sheets") && !value.empty()) config.sheets = in_project(config.dir, value);
            else if (iequals(key, "Archive") && !value.empty()) config.archive = in_project(config.dir, value);
            else if (iequals(key, "StaleAfterSeconds")) config.stale_after_seconds = number(value, key);
            else if (iequals(key, "Source")) {
                if (!iequals(value, "folder") && !iequals(value, "broker"))
                    fail("Source is folder or broker, not '" + std::string(value) + "'");
                config.broker_source = iequals(value, "broker");
            } else if (iequals(key, "Broker")) config.broker = std::string(value);
            else if (iequals(key, "Prefix")) config.broker_prefix = std::string(value);
            else if (iequals(key, "CaFile") && !value.empty()) config.broker_ca_file = in_project(config.dir, value);
            else if (iequals(key, "Credentials") && !value.empty()) config.credentials = in_project(config.dir, value);
        } else if (iequals(section, "Languages")) {
            // Any key but Current has to be a whole number, so a misspelt Current is reported, not
            // ignored.
            if (iequals(key, "Current")) config.language = whole(value, "Current");
            else config.languages.emplace_back(whole(key, "a language key"), std::string(value));
        } else if (iequals(section, "Regional")) {
            if (iequals(key, "DecimalSeparator") && !value.empty()) {
                // One character (of UTF-8), and none that a number is written with.
                size_t length = 1;
                // The lead byte tells how many bytes the character takes: "," is one, while a lead
                // byte of 0xD9 announces two.
                const auto lead = static_cast<unsigned char>(value[0]);
                if (lead >= 0xF0) length = 4;
                else if (lead >= 0xE0) length = 3;
                else if (lead >= 0xC0) length = 2;
                if (value.size() != length ||
                    std::string_view("0123456789+-eE").find(value[0]) != std::string_view::npos)
                    fail("DecimalSeparator must be one character that is no digit or sign");
                config.decimal_separator = std::string(value);
            }
        } else if (iequals(section, "Insight")) {
            if (iequals(key, "Compare")) {
                if (!iequals(value, "previous") && !iequals(value, "none"))
                    fail("Compare is previous or none, not '" + std::string(value) + "'");
                config.compare_previous = iequals(value, "previous");
            }
        } else if (iequals(section, "Variables")) {
            try {
                // parse_literal knows neither name nor line, so its reason is thrown again with
                // both added.
                config.variables.emplace_back(key, parse_literal(value));
            } catch (const std::invalid_argument& e) { fail("variable " + key + ": " + e.what()); }
        } else if (iequals(section, "Trace")) {
            if (iequals(key, "File") && !value.empty()) config.trace_file = in_project(config.dir, value);
        } else if (iequals(section, "Reports")) {
            if (iequals(key, "Folder") && !value.empty()) config.reports = in_project(config.dir, value);
            else if (iequals(key, "Enabled")) {
                if (!iequals(value, "true") && !iequals(value, "false"))
                    fail("Enabled is true or false, not '" + std::string(value) + "'");
                config.reports_enabled = iequals(value, "true");
            }
        }
    }
    return config;
}

ProjectConfig load_project(const std::filesystem::path& dir) {
    // With ec, a folder that cannot be examined counts as not found, so callers get the same
    // exception type.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) throw std::runtime_error("project folder not found: " + dir.string());
    auto file = dir / "Runtime.ini";
    WholeFile text = read_whole_file(file);
    if (!text.read()) {
        const std::string why = text.reason();
        throw std::runtime_error("cannot read " + file.string() + (why.empty() ? "" : ": " + why));
    }
    return parse_project(dir, text.bytes, file.string());
}

DriveMap project_drives(const ProjectConfig& config) {
    DriveMap drives;
    drives.set_project(config.dir);
    // Goes in file order, so for a letter listed twice the later folder is mapped last.
    for (const auto& [letter, folder] : config.drives) drives.map_drive(letter, folder);
    return drives;
}

}  // namespace qel
