// The texts of the panel's current language, as language labels and the language
// selector look them up. It lives with the controls that use it; the runtime serves it.
#pragma once

#include <string>

namespace qel {

class LanguageTexts {
public:
    virtual ~LanguageTexts() = default;
    // The text of a key (a leading "@" is dropped); the key itself when it has no text.
    virtual std::string Text(const std::string& key) = 0;
};

}  // namespace qel
