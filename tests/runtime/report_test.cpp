// A shift's report holds the figures the picture shows, and its CSV reads back to them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "runtime/report.h"
#include "runtime/shift_view.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 as a spreadsheet program reads it: CRLF records, quoted fields may hold
// commas, quotes (doubled) and line breaks.
Rows read_csv(std::string_view text, bool& bom) {
    bom = text.starts_with("\xEF\xBB\xBF");
    if (bom) text.remove_prefix(3);
    Rows rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = rows.back().back();
        if (quoted) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            rows.emplace_back(1);
        } else {
            field += c;  // a bare CR or LF would land here: the comparison finds it
        }
    }
    if (rows.back() == std::vector<std::string>(1)) rows.pop_back();
    return rows;
}

// The figure captions the dump shows, by figure row.
std::map<int, std::string> shown_figures(PanelRuntime& panel) {
    std::map<int, std::string> shown;
    for (const int row : {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42, 43}) {
        const Control* label = panel.find("MainPicture/QEL_MainPictureExtEffi/Wert(" + std::to_string(row) + ")");
        shown[row] = label ? to_text(label->get("Caption")) : "(none)";
    }
    return shown;
}

std::string with_point(std::string text, const std::string& separator) {
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1))
        text.replace(at, separator.size(), ".");
    return text;
}

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Report, CsvReadsBackToTheFiguresTheScreenShows) {
    struct Case {
        const char* name;
        const char* separator;   // [Regional] DecimalSeparator
        const char* good_packs;  // the text of figure Y
    } cases[] = {
        {"plain", ".", "Good packs"},
        {"comma separator, text to quote", ",", "Good, \"sound\" packs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::DemoCopy demo;
        {
            std::string ini = read_all(demo.dir() / "Runtime.ini");
            ini += std::string("\n[Regional]\nDecimalSeparator=") + c.separator + "\n";
            testing::write_file(demo.dir() / "Runtime.ini", ini);
            std::string texts = read_all(demo.dir() / "Texts/1.txt");
            const std::string key = "QEL_MainPicture.Effi.12=";
            const size_t at = texts.find(key) + key.size();
            texts.replace(at, texts.find('\n', at) - at, c.good_packs);
            testing::write_file(demo.dir() / "Texts/1.txt", texts);
        }
        PanelRuntime panel(load_project(demo.dir()));
        panel.start();
        const std::map<int, std::string> numbers = shown_figures(panel);
        ASSERT_TRUE(panel.click("MainPicture/QEL_MainPictureExtEffi/ProzentTaste(10)"));
        const std::map<int, std::string> percent = shown_figures(panel);

        ShiftView view(load_project(demo.dir()), "MAC01_1d");
        std::string why;
        const std::optional<ShiftReport> report = make_report(view, &why);
        ASSERT_TRUE(report) << why;
        bool bom = false;
        const Rows rows = read_csv(report_csv(*report), bom);
        EXPECT_TRUE(bom);
        ASSERT_GE(rows.size(), 3u + 17u);
        EXPECT_EQ(rows[1], (std::vector<std::string>{"Wrapper A", "1", "2026-06-15", "06:00:00", "14:00:00"}));
        EXPECT_EQ(rows[2], (std::vector<std::string>{"letter", "text", "value", "unit", "percent"}));
        const std::string letters = "ZYXWVABCDEFGHIJKL";
        size_t i = 0;
        for (const auto& [row, shown] : numbers) {
            const std::vector<std::string>& fields = rows[3 + i];
            SCOPED_TRACE(fields[0]);
            ASSERT_EQ(fields.size(), 5u);
            EXPECT_EQ(fields[0], std::string(1, letters[i]));
            const bool key_figure = row == 41 || row == 42;
            // What the screen shows, with '.' for the regional separator.
            EXPECT_EQ(fields[2] + (key_figure ? " %" : ""),
                      row >= 21 && row <= 29 ? shown : with_point(shown, c.separator));
            if (row != 43) {
                EXPECT_EQ(fields[4] + (key_figure ? " %" : ""), with_point(percent.at(row), c.separator));
            }
            ++i;
        }
        EXPECT_EQ(rows[4][1], c.good_packs);
        EXPECT_EQ(rows[4][3], "pcs");
        EXPECT_EQ(rows[3 + 5][3], "hh:mm:ss");
        EXPECT_EQ(rows[3 + 14][3], "%");

        // Then the alarms and the rejects as their windows show them.
        const size_t alarms = 3 + 17;
        ASSERT_EQ(rows[alarms][0], "alarm");
        ASSERT_FALSE(report->alarms.empty());
        const Control* first = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(3)/BeschText(1)");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(rows[alarms + 1][1], to_text(first->get("Caption")));
        const Control* count = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(3)/Wert2(1)");
        EXPECT_EQ(rows[alarms + 1][3], to_text(count->get("Caption")));
        const size_t rejects = alarms + 1 + report->alarms.size();
        ASSERT_LT(rejects, rows.size());
        EXPECT_EQ(rows[rejects][0], "reject");
        EXPECT_EQ(rows.size(), rejects + 1 + report->rejects.size());
        const Control* reject = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(2)/BeschText(1)");
        EXPECT_EQ(rows[rejects + 1][1], to_text(reject->get("Caption")));
    }
}

TEST(Report, FileNamesTellTheShift) {
    const testing::DemoCopy demo;
    ShiftView view(load_project(demo.dir()), "MAC01_F(dWrapper A_260613_02)");
    std::string why;
    const std::optional<ShiftReport> report = make_report(view, &why);
    ASSERT_TRUE(report) << why;
    EXPECT_EQ(report_name(*report), "MAC01_2026-06-13_2");
}

TEST(Report, NoneOfAShiftThePanelCannotShow) {
    const testing::DemoCopy demo;
    ShiftView view(load_project(demo.dir()), "MAC01_F(dWrapper A_200101_01)");
    std::string why;
    EXPECT_FALSE(make_report(view, &why));
    EXPECT_EQ(why, "No sheet MAC01_F(dWrapper A_200101_01)");
}

}  // namespace
}  // namespace qel
