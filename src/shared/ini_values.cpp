/*
 * Reads and writes single INI values through the profile port, without the shared tables of the
 * whole-file reader. Each function first resolves the path if asked, then makes the profile call,
 * and the two loaders finally show a message if nothing was found. These stages are separate steps
 * of one Procedure, which carries the function's name for error reports.
 */
#include "shared/ini_values.h"

#include <vector>

#include "base/text.h"
#include "shared/module.h"
#include "shared/procedure.h"

namespace qel {

namespace {

// The loaders pass the file name as the caller gave it, not the resolved path.
std::string not_found(const std::string& section, const std::string& key, const std::string& file) {
    return "File '" + file + "' or Section [" + section + "] or Entry '" + key + "' not found";
}

std::string profile_path(Module& module, const std::string& file, bool resolve_path) {
    return resolve_path ? module.paths().ResolvePath(file) : file;
}

}  // namespace

int16_t LoadIniInteger(Module& module, const std::string& section, const std::string& key, const std::string& file,
                       bool resolve_path, bool message) {
    Procedure p(module, "LoadIniInteger");
    int16_t value = 0;
    std::string path;
    p.step([&] { path = profile_path(module, file, resolve_path); });
    p.step([&] {
        // The default of -1 marks a missing key, so a key that really holds -1 looks the same and
        // also brings the message.
        unsigned raw = module.profile().GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, path.c_str());
        // Keeps the low 16 bits and reads them as signed: 40000 becomes -25536, and 65535 becomes
        // -1.
        value = static_cast<int16_t>(static_cast<uint16_t>(raw & 0xFFFFu));
    });
    p.step([&] {
        if (value == -1 && message) module.messages().MsgBox(not_found(section, key, file));
    });
    return value;
}

std::string LoadIniString(Module& module, const std::string& section, const std::string& key, const std::string& file,
                          bool resolve_path, bool message) {
    // 254 characters of the file; UTF-8 takes up to three bytes for each of them.
    constexpr size_t kChars = 255;
    Procedure p(module, "LoadIniString");
    std::string result;
    std::string path;
    unsigned long n = 0;
    p.step([&] { path = profile_path(module, file, resolve_path); });
    p.step([&] {
        // Holds 255 * 3 + 1 = 766 bytes, so the cut to 254 characters is made below and not by the
        // buffer size.
        std::vector<char> buffer(kChars * 3 + 1, '\0');
        const std::string blanks(kChars, ' ');
        n = module.profile().GetPrivateProfileStringA(section.c_str(), key.c_str(), blanks.c_str(), buffer.data(),
                                                      static_cast<unsigned long>(buffer.size()), path.c_str());
        // Keeps the view below inside the buffer whatever length the call returns.
        if (n > buffer.size()) n = static_cast<unsigned long>(buffer.size());
        result = utf8_left(std::string_view(buffer.data(), n), kChars - 1);
    });
    p.step([&] {
        if (n == 0 && message) module.messages().MsgBox(not_found(section, key, file));
    });
    return result;
}

int16_t SaveIni(Module& module, const Value& value, const std::string& section, const std::string& key,
                const std::string& file, bool resolve_path) {
    Procedure p(module, "SaveIni");
    int16_t result = 0;
    std::string text;
    bool refused = false;
    p.step([&] {
        switch (value.kind()) {
            case Value::Kind::Number: text = std::string(trim(format_plain(value.raw_number()))); break;
            case Value::Kind::Text: text = value.raw_text(); break;
            case Value::Kind::Boolean: text = value.raw_number() != 0.0 ? "true" : "false"; break;
            // The flag is set before the message box, so a failing box cannot let the write go
            // ahead.
            default: refused = true; module.messages().MsgBox("Ini Save:  wrong data type");
        }
    });
    // A refused value writes nothing: the key keeps what it had.
    if (refused) return result;
    // Text values lose their outer blanks too. A text that ends up empty is still passed as "",
    // not as null, which in the Windows function would delete the key.
    text = std::string(trim(text));
    std::string path;
    p.step([&] { path = profile_path(module, file, resolve_path); });
    p.step([&] {
        int written =
            module.profile().WritePrivateProfileStringA(section.c_str(), key.c_str(), text.c_str(), path.c_str());
        result = to_int16(static_cast<double>(written));
    });
    return result;
}

}  // namespace qel
