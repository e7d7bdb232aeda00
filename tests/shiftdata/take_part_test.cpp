/*
 * Drives take_part with a scripted link and checks three results together: the returned bool, the
 * fault flag passed by reference and whether the copy callback ran. A part is copied only if its
 * array has the expected shape and a filled first cell; otherwise the flag goes up. The flag is
 * shared between calls and take_part does not clear it, so the tests reset it before using it
 * again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "shared/ports.h"
#include "shared/procedure.h"
#include "shiftdata/take_part.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::cells;
using testing::Panel;

// A link that hands out its parts and records every read as (part, mode).
struct ReadLog : ShiftDataLink {
    std::map<int32_t, Variant> parts;
    std::vector<std::pair<int32_t, int32_t>> reads;
    void Connect(const std::string&, int32_t, int32_t) override {}
    void Disconnect() override {}
    Variant ReadPart(int32_t part, int32_t mode, int32_t, int32_t) override {
        // Logged before the lookup, so reading a part that was not supplied counts as well; such a
        // read yields an empty Value.
        reads.emplace_back(part, mode);
        auto it = parts.find(part);
        return it == parts.end() ? Variant{Value()} : it->second;
    }
};

TEST(TakePart, CopiesOnlyAGoodPart) {
    const Value one(1);
    // A shape gives part, columns, rows and optionally the mode: {0, 1, 3} wants part 0 as one
    // column of three rows, so a column of two fails. FirstCellEmpty has the right shape and fails
    // on its empty cell alone.
    struct Row {
        const char* name;
        Variant part;
        PartShape shape;
        bool good;
    } rows[] = {
        {"OneCell", cells({{one}}), {0, 1, 1}, true},
        {"ColumnOfThree", cells({{one}, {one}, {one}}), {0, 1, 3}, true},
        {"RowOfTwo", cells({{one, one}}), {0, 2, 1}, true},
        {"RowWhereAColumnIsExpected", cells({{one, one}}), {0, 1, 2}, false},
        {"OneRowTooFew", cells({{one}, {one}}), {0, 1, 3}, false},
        {"FirstCellEmpty", cells({{Value(), one}}), {0, 2, 1}, false},
        {"NotAnArray", Variant{one}, {0, 1, 1}, false},
        {"EmptyArray", Array2D(), {0, 1, 1}, false},
    };
    Panel panel;
    const Procedure p(panel.module, "D DatenQel_OnNewData");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a new link and a cleared flag, since a fault left by one bad row would
        // make later good rows fail.
        ReadLog link;
        link.parts[0] = r.part;
        bool fault = false;
        int copied = 0;
        EXPECT_EQ(take_part(p, &link, r.shape, fault, [&](const Array2D&) { ++copied; }), r.good);
        EXPECT_EQ(fault, !r.good);
        EXPECT_EQ(copied, r.good ? 1 : 0);
    }
}

TEST(TakePart, OneFlagForSeveralPartsSkipsTheLaterOnesButReadsThem) {
    Panel panel;
    const Procedure p(panel.module, "E DatenQel_OnNewData");
    ReadLog link;
    link.parts[4] = cells({{Value()}});  // faulty
    link.parts[2] = cells({{Value(7), Value(8), Value(9)}});
    bool fault = false;
    int copied = 0;
    auto copy = [&](const Array2D&) { ++copied; };
    EXPECT_FALSE(take_part(p, &link, {4, 1, 1}, fault, copy));
    EXPECT_FALSE(take_part(p, &link, {2, 3, 1, 1}, fault, copy)) << "good, but the flag is already set";
    EXPECT_EQ(copied, 0);
    // A shape that names no mode reads with -1; the second one passes its fourth number, 1.
    EXPECT_EQ(link.reads, (std::vector<std::pair<int32_t, int32_t>>{{4, -1}, {2, 1}})) << "each read, with its mode";
}

TEST(TakePart, FailuresSetTheFlagAndAreNotReported) {
    Panel panel;
    const Procedure p(panel.module, "D DatenQel_OnNewData");
    bool fault = false;
    EXPECT_FALSE(take_part(p, nullptr, {}, fault, [](const Array2D&) {})) << "no link";
    EXPECT_TRUE(fault);

    ReadLog link;
    link.parts[0] = cells({{Value(1)}});
    // Without this reset the copy would be skipped and the call would fail before reaching the
    // out-of-range access.
    fault = false;
    EXPECT_FALSE(take_part(p, &link, {}, fault, [](const Array2D& a) { (void)a.at(5, 5); })) << "copy fails";
    EXPECT_TRUE(fault);
    EXPECT_TRUE(panel.log.of_kind("exception").empty()) << "bad data: nothing but the flag";

    // A fault of the code itself still leaves its text, under the handler's name.
    fault = false;
    EXPECT_FALSE(take_part(p, &link, {}, fault, [](const Array2D&) { throw std::logic_error("index mixed up"); }));
    EXPECT_TRUE(fault);
    const auto exceptions = panel.log.of_kind("exception");
    // Asserted, because the lines below index the first entry.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(to_text(*exceptions[0]->field("what")), "index mixed up");
    EXPECT_EQ(to_text(*exceptions[0]->field("procedure")), "D DatenQel_OnNewData");
    EXPECT_TRUE(panel.reported().empty());
}

}  // namespace
}  // namespace qel
