// Text helpers shared by every layer. Texts are UTF-8 inside the program.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// Drops leading and trailing blanks (spaces and tabs).
[[nodiscard]] std::string_view trim(std::string_view s);
// Upper case as the platform's UCase: ASCII letters and the Latin-1 letters
// (ä -> Ä, ß stays) of UTF-8 text.
[[nodiscard]] std::string to_upper(std::string_view s);
[[nodiscard]] bool iequals(std::string_view a, std::string_view b);
// Windows-1252 bytes to UTF-8 and back; a character without a Windows-1252 form becomes "?".
[[nodiscard]] std::string cp1252_to_utf8(std::string_view bytes);
[[nodiscard]] std::string utf8_to_cp1252(std::string_view text);
// Length of the sound UTF-8 sequence starting at s[i]; 0 for a byte that starts none
// (overlong forms, surrogates and values above U+10FFFF are not sound).
[[nodiscard]] size_t utf8_sequence(std::string_view s, size_t i);
// The line (from 1) of the first byte that is not sound UTF-8; 0 when the text is UTF-8.
[[nodiscard]] int first_non_utf8_line(std::string_view text);
// Number of characters (code points) of UTF-8 text, and its first n characters.
[[nodiscard]] size_t utf8_length(std::string_view s);
[[nodiscard]] std::string utf8_left(std::string_view s, size_t n);
// The characters from position start (1-based) on, at most n of them, as the platform's Mid.
[[nodiscard]] std::string utf8_mid(std::string_view s, size_t start, size_t n);

// A file name as the library forms it ("folder\\OnlineHelp.txt") with the host's separator.
[[nodiscard]] std::string with_host_separators(std::string_view name);

}  // namespace qel
