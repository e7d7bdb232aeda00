/*
 * Exercises building the production chart's address from a template array: the text up to the
 * question mark stays, then come the machine as MH=, the shift values, the template's remaining
 * parameters and the view size. Small helpers pack text or raw numbers into the array form, and
 * the tests pass it to AdresseFuerProdukctioChart under a Procedure. Except for the demo template,
 * they then compare both the address and the error numbers the Panel collected. The two results
 * are independent: a machine that is not found gives an empty address without a report, while a
 * template that breaks off can give a report and still a usable address.
 */
#include "efficiency/chart_address.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/module.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;
using testing::Report;

// The template as the HMI holds it: two Windows-1252 bytes an element, low byte first,
// ended by a zero element unless asked otherwise.
Variant chart_string(std::string_view bytes, bool terminated = true) {
    std::vector<int> elements;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        // The cast through unsigned char matters for characters such as \x80: where char is signed
        // they would turn negative and spoil the high byte. Example: "P?" packs to 80 | 63 << 8 =
        // 16208.
        int low = static_cast<unsigned char>(bytes[i]);
        // Text of odd length leaves the last element with a zero high byte, so "P?M1=X;" becomes
        // four elements, the last holding only the semicolon.
        int high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        elements.push_back(low | high << 8);
    }
    // Without the zero element a reader runs past the array's end; the table expects
    // err::Subscript for that, with the address still built from the text read so far.
    if (terminated) elements.push_back(0);
    Array2D array(static_cast<int>(elements.size()), 1);
    for (size_t i = 0; i < elements.size(); ++i) array.at(static_cast<int>(i), 0) = Value(elements[i]);
    return array;
}

// Takes the packed numbers as they are and adds no terminator, so a row can put a zero element or
// a lone low byte anywhere.
Variant elements(std::vector<int> values) {
    Array2D array(static_cast<int>(values.size()), 1);
    for (size_t i = 0; i < values.size(); ++i) array.at(static_cast<int>(i), 0) = Value(values[i]);
    return array;
}

// The template's bytes, then an element holding text instead of a number.
Variant text_element_after(std::string_view bytes) {
    Array2D array = std::get<Array2D>(chart_string(bytes));
    // Overwrites the zero element that chart_string appended, so the text element is the first
    // thing met after the template's bytes.
    array.at(array.upper_column(), 0) = Value("x");
    return array;
}

std::string machines(int count) {
    std::string s = "P?";
    // The key keeps one digit, so keys repeat (entries 1, 11 and 21 are all M1) while the serials
    // S1, S2 and so on stay unique. A match can therefore only be told by its serial.
    for (int i = 1; i <= count; ++i) s += "M" + std::to_string(i % 10) + "=S" + std::to_string(i) + ";";
    return s;
}

// One table row. The chart is a Variant so that a row can also pass something that is no array; an
// empty address means none could be built.
struct Case {
    const char* name;
    Variant chart;
    std::string serial;
    std::string address;
    std::vector<int> reports;  // error numbers, in order
};

TEST(ChartAddress, BuildsTheAddressFromTheTemplate) {
    // Spells out the shift values passed in the call below. The template's kept parameters belong
    // between this and the size, which is why the two are separate strings.
    const std::string tail = ";ShiftDate=14.06.2024;ShiftNo=2;Language=LDE";
    const std::string size = ";Width=600;Height=300";
    // Serials are matched in any case, but the address carries the caller's spelling: "a18" finds
    // M2=A18 and gives MH=a18.
    const std::vector<Case> cases = {
        {"the worked example",
         chart_string("PAGE?M1=A17;M2=A18;MP=2;SHIFTDATE=x;View=3"),
         "a18",
         "PAGE?MH=a18" + tail + ";View=3" + size,
         {}},
        {"machine not in the template", chart_string("PAGE?M1=A17;M2=A18;MP=2;SHIFTDATE=x;View=3"), "A19", "", {}},
        {"first element zero", elements({0, 'P' | '?' << 8, 'M' | '1' << 8}), "", "", {}},
        {"lone low byte ends the text",
         elements({'P' | '?' << 8, 'M' | '1' << 8, '=' | 'A' << 8, 0x41, 'B' | 'C' << 8}),
         "AA",
         "P?MH=AA" + tail + size,
         {}},
        {"no question mark", chart_string("M1=X;View=3"), "X", "MH=X" + tail + ";View=3" + size, {}},
        {"entries in any case", chart_string("P?m1=A17;M2=a18"), "A18", "P?MH=A18" + tail + size, {}},
        {"MH= is another parameter", chart_string("P?MH=1;M1=X"), "X", "P?MH=X" + tail + ";MH=1" + size, {}},
        {"own values dropped in any case",
         chart_string("P?M1=X;mp=7;shiftdate=1;ShiftNo=3;language=LFR;width=1;HEIGHT=2;Keep=1"),
         "X",
         "P?MH=X" + tail + ";Keep=1" + size,
         {}},
        {"two semicolons in a row", chart_string("P?M1=X;;View=3"), "X", "P?MH=X" + tail + ";;View=3" + size, {}},
        {"blanks after a semicolon trimmed, before one kept",
         chart_string("P?M1=X;  View=3 ;  M2=Y"),
         "y",
         "P?MH=y" + tail + ";View=3 " + size,
         {}},
        {"trailing semicolon", chart_string("P?M1=X;"), "X", "P?MH=X" + tail + size, {}},
        {"Windows-1252 characters",
         chart_string("P?M1=X;Cur=\x80;Name=\xE4\xDF"),
         "X",
         "P?MH=X" + tail + ";Cur=\xE2\x82\xAC;Name=\xC3\xA4\xC3\x9F" + size,
         {}},
        {"21st machine entry reported and ignored", chart_string(machines(21)), "S21", "", {err::Subscript}},
        {"match among the first 20 counts",
         chart_string(machines(21)),
         "S20",
         "P?MH=S20" + tail + size,
         {err::Subscript}},
        {"not an array", Value("PAGE?M1=A18"), "A18", "", {err::TypeMismatch}},
        {"no zero byte before the end", chart_string("P?M1=X", false), "X", "P?MH=X" + tail + size, {err::Subscript}},
        {"an element that is no number ends the text",
         text_element_after("P?M1=X"),
         "X",
         "P?MH=X" + tail + size,
         {err::TypeMismatch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh panel for each row keeps one row's reports out of the next row's comparison.
        Panel panel;
        Procedure p(panel.module, "E AdresseFuerProdukctioChart");
        const std::string address =
            AdresseFuerProdukctioChart(p, c.chart, {c.serial, "14.06.2024", "2", "LDE", int16_t{600}, int16_t{300}});
        EXPECT_EQ(address, c.address);
        std::vector<int> numbers;
        for (const Report& r : panel.reports()) {
            numbers.push_back(r.number);
            EXPECT_EQ(r.procedure, "E AdresseFuerProdukctioChart");
        }
        // Comparing the whole list also catches an extra, missing or reordered report.
        EXPECT_EQ(numbers, c.reports);
    }
}

// The view's size is read as the address's last step, only for a machine found; a size
// that cannot be read fails that step and leaves the address empty.
TEST(ChartAddress, TheViewSizeIsReadLastAndAFailedReadLeavesNoAddress) {
    struct Case {
        const char* name;
        const char* serial;
        int fail;  // 0 none, 1 the width, 2 the height
        std::string address;
        std::vector<int> reports;
        int reads;
    } cases[] = {
        {"read", "A18", 0, "P?MH=A18;ShiftDate=14.06.2024;ShiftNo=2;Language=LDE;Width=600;Height=300", {}, 1},
        {"the width fails", "A18", 1, "", {err::ObjectNotSet}, 1},
        {"the height fails", "A18", 2, "", {err::Overflow}, 1},
        {"a machine not found reads nothing", "A19", 1, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        Procedure p(panel.module, "E AdresseFuerProdukctioChart");
        int reads = 0;
        // The size passed in the values is 1 by 1, so the 600 by 300 expected in the address can
        // only have come from the reader callback.
        const std::string address =
            AdresseFuerProdukctioChart(p, chart_string("P?M1=A18"), {c.serial, "14.06.2024", "2", "LDE", 1, 1},
                                       [&](int16_t& width, int16_t& height) {
                                           // Counted before anything can fail, so a failed read
                                           // still counts as one; zero then proves the reader was
                                           // not called.
                                           ++reads;
                                           if (c.fail == 1) raise(err::ObjectNotSet);
                                           width = 600;
                                           // The width is already set at this point, so this case
                                           // shows that a half-read size gives no address either.
                                           if (c.fail == 2) raise(err::Overflow);
                                           height = 300;
                                       });
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(reads, c.reads);
        std::vector<int> numbers;
        for (const Report& r : panel.reports()) numbers.push_back(r.number);
        EXPECT_EQ(numbers, c.reports);
    }
}

// Gives the elements as plain numbers, so the decoding is checked independently of how
// chart_string packs its bytes.
TEST(ChartAddress, DecodesTheDemoTemplate) {
    // "file:QEL_ProductionChart/chart.html?M1=WA-0417;MP=1;View=day", as the demo project holds it.
    const Variant demo = elements({26982, 25964, 20794, 19525, 20575, 28530, 30052, 29795, 28521, 17262, 24936,
                                   29810, 25391, 24936, 29810, 26670, 28020, 16236, 12621, 22333, 11585, 13360,
                                   14129, 19771, 15696, 15153, 26966, 30565, 25661, 31073, 0});
    Module module;
    Procedure p(module, "E AdresseFuerProdukctioChart");
    // MP=1 is dropped from the template, while View=day is kept and moves behind the language.
    EXPECT_EQ(AdresseFuerProdukctioChart(p, demo, {"WA-0417", "14.06.2024", "3", "LEN", 584, 284}),
              "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=3;Language=LEN;"
              "View=day;Width=584;Height=284");
}

}  // namespace
}  // namespace qel
