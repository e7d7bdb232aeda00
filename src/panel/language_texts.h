// The texts of the panel's current language, as language labels and the language
// selector look them up. It lives with the controls that use it; the runtime serves it.
#pragma once

#include <string>
#include <string_view>

#include "base/value.h"

namespace qel {

class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    // The text of a key (a leading "@" is dropped); the key itself when it has no text.
    virtual std::string Text(const std::string& key) = 0;
    // A number that changes whenever Text may give another text for a key than before
    // (another language, texts read again); texts that never change keep 0.
    [[nodiscard]] virtual unsigned long version() const { return 0; }
};

// The runtime's own words (headings, marks, keys of its dialogs) in the panel's language:
// the key's text, or fallback when there are no texts, the key has none, or it cannot be read.
[[nodiscard]] inline std::string text_or(LanguageTexts* texts, const std::string& key, std::string_view fallback) {
    if (texts) {
        try {
            std::string t = texts->Text(key);
            if (!t.empty() && t != key) return t;
        } catch (const RuntimeError&) {}
    }
    return std::string(fallback);
}

}  // namespace qel
