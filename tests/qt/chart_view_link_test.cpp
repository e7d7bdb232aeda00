// The lines between the panel and its chart view program carry any bytes in a field, and
// a line that arrives in pieces is taken only once it is whole.
#include <gtest/gtest.h>

#include "qt/chart_view_link.h"

namespace qel {
namespace {

TEST(ChartViewLink, FieldsOfAnyBytesComeBackAsTheyWereInLinesTakenWhole) {
    const QList<QByteArray> sent[] = {
        {"finished", "3", "12", "1", "file:///p/QEL_ProductionChart/chart.html?MH=W%C3%84%2004", "Wexol Line Control"},
        {"finished", "3", "13", "0", "about:blank", ""},  // an empty last field
        {"load", "1", "1", "a b\nc\rd%e\tf\xC3\x84\x01"},
        {""},
    };
    QByteArray stream;
    for (const QList<QByteArray>& fields : sent) stream += link_line(fields);
    EXPECT_EQ(stream.count('\n'), 4);

    // Arriving a few bytes at a time, as a pipe may hand them over.
    QList<QList<QByteArray>> taken;
    QByteArray arrived;
    for (qsizetype at = 0; at < stream.size(); at += 5) {
        arrived += stream.mid(at, 5);
        take_link_lines(arrived, [&](const QList<QByteArray>& fields) { taken.push_back(fields); });
    }
    EXPECT_TRUE(arrived.isEmpty());
    ASSERT_EQ(taken.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(taken[i], sent[i]) << "line " << i;
}

}  // namespace
}  // namespace qel
