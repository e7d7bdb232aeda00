/*
 * Trims, compares, re-encodes and cuts texts held as UTF-8 bytes. Two decoders serve different
 * needs: next_code_point() is lenient, yields a value for broken input and moves on by at least
 * one byte, while utf8_sequence() reports 0 for what it refuses and leaves the reaction to its
 * caller. Counting and cutting both use the lenient one, so the positions of utf8_length() and
 * utf8_mid() agree even on damaged text.
 */
#include "base/text.h"

#include <array>
#include <cstdint>

namespace qel {

// The result is a view into s and lives no longer than the text behind it. Line breaks are not
// blanks here; a text of blanks alone gives an empty view.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Works in place on the bytes, so the length stays the same, which iequals() relies on: ä is C3 A4
// and becomes C3 84.
std::string to_upper(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (but not U+00F7 ÷) map to U+00C0..U+00DE.
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return out;
}

// Different byte lengths settle the answer before the two upper-case copies are made.
bool iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && to_upper(a) == to_upper(b); }

namespace {
// Code points of Windows-1252 bytes 0x80..0x9F (0 where undefined).
constexpr std::array<uint16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at s[i]; invalid bytes decode as themselves (Latin-1).
uint32_t next_code_point(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text counts as one
    // character of one byte.
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three further bytes.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((d & 0xC0) != 0x80) {
            // Moves past the lead byte alone, so the bytes after it are decoded afresh and no
            // following character is swallowed.
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}
}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        uint32_t cp = c;
        // An undefined byte such as 0x81 becomes U+0081, which utf8_to_cp1252() turns back into
        // 0x81, so bytes survive the round trip.
        if (c >= 0x80 && c <= 0x9F) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
        append_utf8(out, cp);
    }
    return out;
}

std::string utf8_to_cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = next_code_point(text, i);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // The zero entries of kHigh cannot match by accident, because code points below 0x80 were
        // handled above.
        for (size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
        // The five unassigned bytes read as the control characters of their number; back they go.
        if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0) mapped = static_cast<char>(cp);
        out += mapped;
    }
    return out;
}

// i must lie inside s: the lead byte is read before the length is checked.
size_t utf8_sequence(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and values above U+10FFFF.
    if (n == 3 && c == 0xE0 && byte(i + 1) < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate; ED 9F BF (U+D7FF) still passes.
    if (n == 3 && c == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (n == 4 && c == 0xF0 && byte(i + 1) < 0x90) return 0;
    // F4 8F BF BF is U+10FFFF, the last code point; a second byte of 0x90 would start at U+110000.
    if (n == 4 && c == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return n;
}

int first_non_utf8_line(std::string_view text) {
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence(text, i);
        if (n == 0) return line;
        // Testing the first byte is enough, since a line feed is a sequence of its own.
        if (text[i] == '\n') ++line;
        i += n;
    }
    return 0;
}

size_t utf8_length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) next_code_point(s, i);
    return n;
}

std::string utf8_mid(std::string_view s, size_t start, size_t n) {
    size_t i = 0, pos = 1;
    // A start of 0 acts like 1, and a start past the end leaves an empty result. For "aäb" with
    // start 2 and n 1 this skips one byte and the loop below takes the two bytes of ä.
    while (i < s.size() && pos < start) {
        next_code_point(s, i);
        ++pos;
    }
    size_t b = i, count = 0;
    while (i < s.size() && count < n) {
        next_code_point(s, i);
        ++count;
    }
    return std::string(s.substr(b, i - b));
}

std::string utf8_left(std::string_view s, size_t n) { return utf8_mid(s, 1, n); }

std::string with_host_separators(std::string_view name) {
    std::string path(name);
    // Replacing byte by byte cannot damage a character, as the bytes of a multi-byte UTF-8
    // sequence are all 0x80 or above.
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace qel
