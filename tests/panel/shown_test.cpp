/*
 * Checks a holder that keeps one source value together with the text made from it. text_of runs
 * the given maker only when the source differs from the kept one; keep stores a pair directly and
 * forget drops it. The tests watch the maker's calls to tell a kept text from a new one.
 */
#include "panel/shown.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qel {
namespace {

TEST(Shown, MakesTheTextOnlyForANewSource) {
    struct Step {
        const char* name;
        int source;
        bool made;
    };
    // Only the latest source is kept, so going back to 1 after 2 makes its text again.
    const Step steps[] = {
        {"first", 1, true},
        {"the same again", 1, false},
        {"another source", 2, true},
        {"back to the first", 1, true},
    };
    Shown<int> shown;
    EXPECT_FALSE(shown.valid());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        bool made = false;
        const std::string& text = shown.text_of(s.source, [&] {
            made = true;
            return "text " + std::to_string(s.source);
        });
        EXPECT_EQ(made, s.made);
        EXPECT_EQ(text, "text " + std::to_string(s.source));
        EXPECT_TRUE(shown.same(s.source));
    }
}

// The failed make for 2 also drops the pair kept for 1, so asking for 1 afterwards calls the maker
// once more.
TEST(Shown, AFailedMakeKeepsNothing) {
    Shown<int> shown;
    shown.keep(1, "one");
    EXPECT_THROW((void)shown.text_of(2, []() -> std::string { throw std::runtime_error("no text"); }),
                 std::runtime_error);
    EXPECT_FALSE(shown.valid());
    EXPECT_FALSE(shown.same(1)) << "the old text is no longer taken for shown";
    int makes = 0;
    (void)shown.text_of(1, [&] {
        ++makes;
        return std::string("one");
    });
    EXPECT_EQ(makes, 1);
}

TEST(Shown, ForgetMakesTheNextTextAnew) {
    Shown<double> shown;
    shown.keep(13, "Alarms.13");
    shown.forget();
    EXPECT_FALSE(shown.same(13));
    int makes = 0;
    EXPECT_EQ(shown.text_of(13,
                            [&] {
                                ++makes;
                                return std::string("Alarms.13");
                            }),
              "Alarms.13");
    EXPECT_EQ(makes, 1);
}

}  // namespace
}  // namespace qel
