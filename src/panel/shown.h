// The value last shown and the text made of it. A text is made again only when its
// source differs, so an unchanged notification compares and formats nothing.
#pragma once

#include <string>
#include <utility>

namespace qel {

// Source: what the text was made from, compared with ==; Text: what was made of it (a
// caption, or whatever a drawing left to compare the next time by).
//
// Example:
//   Shown<double> key;
//   key.text_of(13, [] { return std::string("Alarms.13"); });  // made
//   key.text_of(13, [] { return std::string("Alarms.13"); });  // kept, make not called
template <class Source, class Text = std::string>
class Shown {
public:
    [[nodiscard]] bool valid() const { return m_valid; }
    // Kept, and made from source.
    [[nodiscard]] bool same(const Source& source) const { return m_valid && m_source == source; }
    [[nodiscard]] const Source& source() const { return m_source; }
    [[nodiscard]] const Text& text() const { return m_text; }

    void keep(Source source, Text text) {
        m_source = std::move(source);
        m_text = std::move(text);
        m_valid = true;
    }
    void forget() { m_valid = false; }

    // The text of source: the one kept when it was made from source, else make()'s, kept.
    // When make fails, nothing is kept.
    template <class Make>
    const Text& text_of(const Source& source, Make&& make) {
        if (!same(source)) {
            m_valid = false;
            m_text = make();
            m_source = source;
            m_valid = true;
        }
        return m_text;
    }

private:
    bool m_valid = false;
    Source m_source{};
    Text m_text{};
};

}  // namespace qel
