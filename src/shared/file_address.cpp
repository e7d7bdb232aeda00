/*
 * Splits a "file:" address into path and suffix and decodes the path. The order matters: the
 * suffix is cut off and the leading slash examined before decoding, so an encoded "%3F" or "%2F"
 * stays part of the path and does not act as a separator.
 */
#include "shared/file_address.h"

#include "base/text.h"

namespace qel {

namespace {

std::string percent_decoded(std::string_view s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%2" is copied as it stands. For
        // "%20" the result is 2 * 16 + 0 = 32, a space.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            // Skips the two digits; decoded output is not scanned again, so "%2541" becomes "%41".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::optional<FileAddress> parse_file_address(std::string_view address) {
    constexpr std::string_view kScheme = "file:";
    if (address.size() < kScheme.size() || !iequals(address.substr(0, kScheme.size()), kScheme)) return std::nullopt;
    std::string_view rest = address.substr(kScheme.size());
    FileAddress parts;
    const size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) parts.suffix = std::string(rest.substr(end));
    rest = rest.substr(0, end);
    parts.on_host = !rest.empty() && rest.front() == '/';
    if (parts.on_host) {
        const size_t name = rest.find_first_not_of('/');  // "///srv" -> "/srv"
        // For "///srv" the name starts at 3, so the cut at 2 keeps one slash. With slashes only,
        // the last one is kept.
        rest = rest.substr(name == std::string_view::npos ? rest.size() - 1 : name - 1);
    }
    parts.path = percent_decoded(rest);
    return parts;
}

}  // namespace qel
