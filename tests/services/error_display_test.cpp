/*
 * Follows error reports from the display that receives them to the rows shown for them. Displays
 * made by one factory share an ErrorList and an EventLog: the list restarts on a report flagged as
 * first, while the log keeps the whole history. error_rows derives its rows from the list, merging
 * repeats and taking the procedure name out of the marked report text. Closing a display empties
 * the rows but leaves the stored reports in place.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/archive.h"
#include "services/error_display.h"
#include "services/event_queue.h"
#include "services/host_paths.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/project.h"
#include "services/project_paths.h"
#include "services/trace.h"
#include "services/variables.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ErrorDisplay, FirstStartsAFreshListAndCloseMeClosesIt) {
    EventLog log;
    ErrorList list;
    auto make = error_display_factory(list, log);
    auto display = make();
    double number = 13;
    std::string description = "Type mismatch", source = "QEL_MainPictureExt";
    // The last argument marks a first report, which opens the list and drops what it held. That is
    // why report 3 below leaves a size of 1.
    display->ErrMessage(number, description, source, "report 1", true);
    display->ErrMessage(number, description, source, "report 2", false);
    EXPECT_TRUE(list.open());
    ASSERT_EQ(list.reports().size(), 2u);
    display->CloseMe();
    EXPECT_FALSE(list.open());
    EXPECT_EQ(list.reports().size(), 2u);  // kept for a look after the close

    auto next = make();
    next->ErrMessage(number, description, source, "report 3", true);
    ASSERT_EQ(list.reports().size(), 1u);
    EXPECT_EQ(list.reports()[0].report, "report 3");
    EXPECT_EQ(list.created(), 2);

    // Restarting the list does not touch the log, so all three reports are here, oldest at index
    // 0. error_rows runs the other way, newest first.
    auto errors = log.of_kind("error");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(*errors[0]->field("number"), Value::number(13));
    EXPECT_EQ(*errors[0]->field("description"), Value::text("Type mismatch"));
    EXPECT_EQ(*errors[0]->field("source"), Value::text("QEL_MainPictureExt"));
    EXPECT_EQ(*errors[0]->field("report"), Value::text("report 1"));
    EXPECT_EQ(*errors[0]->field("first"), Value::boolean(true));
    EXPECT_EQ(*errors[1]->field("first"), Value::boolean(false));
    EXPECT_EQ(log.of_kind("error-close").size(), 1u);
}

TEST(ErrorDisplay, RowsReadNumberTextAndProcedureNewestFirst) {
    EventLog log;
    ErrorList list;
    auto display = error_display_factory(list, log)();
    EXPECT_TRUE(error_rows(list).empty());
    double first = 13, second = 5;
    std::string mismatch = "Type mismatch", unknown = "Unknown variable 'x'", source = "QEL_MainPictureExt";
    // In both marked reports the procedure is what follows the closing ### of the F mark:
    // "###F:2###NeueSchicht" gives "NeueSchicht".
    display->ErrMessage(first, mismatch, source, "###U:### ###B:false### ###F:0###D BildInit", true);
    display->ErrMessage(second, unknown, source, "###U:a### ###B:true### ###F:2###NeueSchicht", false);
    std::string none;
    display->ErrMessage(first, none, source, "no marks at all", false);

    const std::vector<ErrorRow> rows = error_rows(list);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "");
    EXPECT_EQ(rows[0].procedure, "no marks at all") << "a report without marks is shown whole";
    EXPECT_EQ(rows[1].number, 5);
    EXPECT_EQ(rows[1].text, "Unknown variable 'x'");
    EXPECT_EQ(rows[1].procedure, "NeueSchicht");
    EXPECT_EQ(rows[2].number, 13);
    EXPECT_EQ(rows[2].procedure, "D BildInit");

    display->CloseMe();
    EXPECT_TRUE(error_rows(list).empty()) << "a closed display lists nothing";
}

TEST(ErrorDisplay, RepeatsOfAReportCollapseIntoOneRowWithTheirCountAndLastTime) {
    EventLog log;
    ErrorList list;
    double now = 100.25;
    // The clock reads now by reference, so each step in the loop below is seen by the next report.
    // Twelve steps of 0.125 from 100.25 end at 101.75, the time expected for the last repeat.
    list.set_clock([&] { return now; });
    auto display = error_display_factory(list, log)();
    double mismatch = 13, unknown = 5;
    std::string type = "Type mismatch", variable = "Unknown variable 'x'", source = "QEL_MainPictureExt";
    display->ErrMessage(mismatch, type, source, "###F:0###E AdresseFuerProdukctioChart", true);
    // The two reports alternate, so equal ones are never neighbours and merging cannot rely on
    // comparing with the previous report alone. The mismatch is sent 1 + 12 = 13 times and the
    // unknown variable 12 times; with the one after the loop that makes 26.
    for (int shift = 0; shift < 12; ++shift) {
        now += 0.125;
        display->ErrMessage(unknown, variable, source, "###F:0###NeueSchicht", false);
        display->ErrMessage(mismatch, type, source, "###F:0###E AdresseFuerProdukctioChart", false);
    }
    // Number, description and source equal those of the earlier mismatch; the report text alone
    // keeps this one apart.
    display->ErrMessage(mismatch, type, source, "###F:0###D BildInit", false);  // elsewhere: a row of its own

    EXPECT_EQ(list.received(), 26u) << "every report counts as news for the window";
    const std::vector<ErrorRow> rows = error_rows(list);
    // Rows are ordered by their latest report, not their first: the mismatch began before
    // NeueSchicht but was also the last sent in each turn, so it stands above it.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].procedure, "D BildInit");
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_EQ(rows[1].procedure, "E AdresseFuerProdukctioChart");
    EXPECT_EQ(rows[1].count, 13);
    EXPECT_DOUBLE_EQ(rows[1].time, 101.75);
    EXPECT_EQ(rows[2].procedure, "NeueSchicht");
    EXPECT_EQ(rows[2].count, 12);
    EXPECT_EQ(log.of_kind("error").size(), 26u) << "the log keeps each report";

    display->ErrMessage(unknown, variable, source, "###F:0###NeueSchicht", true);
    ASSERT_EQ(error_rows(list).size(), 1u);
    EXPECT_EQ(error_rows(list)[0].count, 1) << "a first report starts the counts anew";
}

}  // namespace
}  // namespace qel
