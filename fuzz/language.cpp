// Language texts: any texts file gives a text for every key.
#include "services/language.h"
#include "fuzz_support.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Parts parts(data, size);
    const std::string key = parts.next();
    fuzz::write_bytes(fuzz::scratch_dir() / "1.txt", parts.rest());
    // Created after the file is written and anew for each input, so no store is carried over from
    // an earlier run.
    LanguageStore texts(fuzz::scratch_dir(), 1, {{1, key}});
    const std::string text = texts.Text(key);
    // Only one leading @ is dropped: "@" becomes the empty key, while "@@" still leaves "@".
    std::string bare = !key.empty() && key.front() == '@' ? key.substr(1) : key;
    if (bare.empty() && !text.empty()) fuzz::fail("the empty key has a text");
    (void)texts.right_to_left();
    (void)texts.Text("@" + key);
    return 0;
}
