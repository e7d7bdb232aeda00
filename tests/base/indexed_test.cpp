/*
 * Checks that the fixed-range table of base/indexed.h takes only subscripts between its two
 * template bounds, both included, raises err::Subscript for others, and checks again at each level
 * when one table holds another.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/indexed.h"

namespace qel {
namespace {

TEST(Indexed, KeepsItsBoundsAndRefusesOthersWith9) {
    Indexed<std::string, 10, 50> figures;
    figures[10] = "first";
    figures[50] = "last";
    const auto& read = figures;
    EXPECT_EQ(read[10], "first");
    EXPECT_EQ(read[50], "last");
    EXPECT_EQ(read[11], "");
    // 9 and 51 are the nearest values beyond the bounds 10 and 50, so a bound off by one shows
    // here.
    for (int outside : {9, 51, 0, -1}) {
        SCOPED_TRACE(outside);
        try {
            (void)figures[outside];
            FAIL() << "no failure";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, err::Subscript);
            EXPECT_EQ(e.description, "Subscript out of range");
        }
    }
}

TEST(Indexed, NestedTablesCheckEachIndex) {
    Indexed<Indexed<int, 1, 10>, 1, 5> parts;
    parts[5][10] = 7;
    EXPECT_EQ(parts[5][10], 7);
    EXPECT_THROW((void)parts[6][1], RuntimeError);
    EXPECT_THROW((void)parts[1][0], RuntimeError);
    int sum = 0;
    for (const auto& part : parts)
        for (int v : part) sum += v;
    EXPECT_EQ(sum, 7) << "the elements are the bounds' and no more";
}

}  // namespace
}  // namespace qel
