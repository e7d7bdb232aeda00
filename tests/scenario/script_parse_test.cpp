/*
 * Checks how script text becomes ScriptLine records, with no panel to run them on. Single lines go
 * through parse_script_line with a line number chosen by the test; whole texts go through
 * parse_script, which counts the lines itself and returns no record for blank and comment lines. A
 * bad line ends either call with a ScriptError that holds the line number and a reason. Commands
 * share the fields of a record, so what name, property and value hold depends on kind.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/script.h"

namespace qel {
namespace {

using K = ScriptLine::Kind;

TEST(ScriptParse, BadLinesAreRefusedWithAReason) {
    struct Row {
        const char* line;
        const char* reason;  // part of the message
    };
    // Several rows are near misses of valid lines, such as 7B for B7 or != where var takes only =.
    const Row rows[] = {
        {"frobnicate", "unknown command"},
        {"var x 1", "usage: var"},  // no "="
        {"var x =", "a value is missing"},
        {"var x = bogus", "bad value"},  // texts are quoted
        {"var x != 1", "usage: var"},
        {"cell MAC01_1d B7", "usage: cell"},  // no value
        {"cell MAC01_1d 7B 1", "bad cell"},
        {"cell ../MAC01 B7 1", "topic"},  // would leave the sheet folder
        {"cell MAC01_1d B7 [1, 2]", "one value"},
        {"start now", "no arguments"},
        {"footer 12", "no footer key 12"},
        {"footer x", "whole number"},
        {"language", "usage: language"},
        {"click", "usage: click"},
        {"select", "usage: select"},
        {"select \"unclosed", "not closed"},
        {"page http://x/", "usage: page"},  // no title
        {"expect MainPicture = 1", "PATH.PROPERTY"},
        {"expect MainPicture.Visible", "usage: expect"},  // no comparison
        {"expect MainPicture.Visible = ", "value is missing"},
        {"expect log", "usage: expect log"},
        {"expect log connect item != \"x\"", "expect nolog"},
        {"expect nolog", "usage: expect nolog"},
        {"dump", "usage: dump"},
        {"simulate -1", "simulate takes seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        try {
            (void)parse_script_line(row.line, 7);
            // Reached only when the bad line was accepted. ADD_FAILURE does not leave the test, so
            // the remaining rows are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            // 7 is just the number passed in above; it must come back unchanged for messages to
            // point at the right line.
            EXPECT_EQ(e.line, 7);
            EXPECT_NE(e.reason.find(row.reason), std::string::npos) << e.reason;
        }
    }
}

TEST(ScriptParse, LinesCarryTheirArguments) {
    auto line = [](const std::string& text) { return parse_script_line(text, 1); };

    ScriptLine v = line("var Ch-1.intern<.angewaehlteschicht> = 2  # the shift");
    EXPECT_EQ(v.kind, K::Var);
    EXPECT_EQ(v.name, "Ch-1.intern<.angewaehlteschicht>");
    EXPECT_EQ(std::get<Value>(v.value), Value::number(2));
    EXPECT_EQ(v.source, "var Ch-1.intern<.angewaehlteschicht> = 2");

    // A bracketed list becomes an Array2D with a column for each number, here 3, and not a Value,
    // so callers must ask the variant which of the two it holds.
    ScriptLine list = line("var tr1<.chartstring> = [16720, 69, 0]");
    ASSERT_TRUE(std::holds_alternative<Array2D>(list.value));
    EXPECT_EQ(std::get<Array2D>(list.value).columns(), 3);

    // The topic is quoted because it holds a blank. The date and the time are two unquoted words
    // that must join into one Date.
    ScriptLine c = line("cell \"MAC01_F(dWrapper A_240614_02)\" B8 2024-06-14 06:00:00");
    EXPECT_EQ(c.kind, K::Cell);
    EXPECT_EQ(c.name, "MAC01_F(dWrapper A_240614_02)");
    EXPECT_EQ(c.property, "B8");
    EXPECT_EQ(std::get<Value>(c.value).kind(), Value::Kind::Date);

    ScriptLine text = line("cell MAC01_1d A1 \"a # b\" # not part of it");
    EXPECT_EQ(std::get<Value>(text.value), Value::text("a # b"));

    ScriptLine e = line("expect MainPicture/QEL_MainPictureExtNorm/ProdZähler(1).Caption = \"1 000\"");
    EXPECT_EQ(e.kind, K::ExpectProperty);
    EXPECT_EQ(e.name, "MainPicture/QEL_MainPictureExtNorm/ProdZähler(1)");
    EXPECT_EQ(e.property, "Caption");
    EXPECT_FALSE(e.negate);
    EXPECT_EQ(std::get<Value>(e.value), Value::text("1 000"));

    // The control's path ends at the dot after Fußzeile; everything behind it, further dots
    // included, is the property. The != is kept as negate.
    ScriptLine keys = line("expect MainPicture/QEL_MainPictureExtNorm/Fußzeile.Keys.11.Enabled != false");
    EXPECT_EQ(keys.name, "MainPicture/QEL_MainPictureExtNorm/Fußzeile");
    EXPECT_EQ(keys.property, "Keys.11.Enabled");
    EXPECT_TRUE(keys.negate);

    ScriptLine colour = line("expect MainPicture.BackColor = 0x808000");
    EXPECT_EQ(std::get<Value>(colour.value), Value::number(0x808000));

    // In a log check, name is the kind of entry and property the field to compare.
    ScriptLine log = line("expect log connect item = \"MAC01_2d!B7,B8-C8\"");
    EXPECT_EQ(log.kind, K::ExpectLog);
    EXPECT_EQ(log.name, "connect");
    EXPECT_EQ(log.property, "item");
    // The kind alone is enough here; field and value can be left out together.
    EXPECT_TRUE(line("expect log error-close").kind == K::ExpectLog);

    EXPECT_EQ(line("expect nolog error").kind, K::ExpectNoLog);
    EXPECT_EQ(line("expect var tr1<.dateforarchive> = \"\"").kind, K::ExpectVariable);

    ScriptLine page = line("page file: \"WEXOL LINE CONTROL\" http://done/");
    EXPECT_EQ(page.kind, K::Page);
    EXPECT_EQ(page.page.prefix, "file:");
    EXPECT_EQ(page.page.title, "WEXOL LINE CONTROL");
    EXPECT_EQ(page.page.done_url, "http://done/");

    ScriptLine cancel = line("select \"\"");
    EXPECT_EQ(cancel.kind, K::Select);
    EXPECT_EQ(cancel.name, "");
    EXPECT_EQ(line("footer 21").integer, 21);
    EXPECT_EQ(line("simulate 60").seconds, 60);
}

// A script saved with CR LF line ends reads as the same script: the CR belongs to no value.
TEST(ScriptParse, CrLfLineEndsAreNoPartOfTheValues) {
    // Two lines end in a quote and two in a bare number, where a CR left in place would stick to
    // the digits.
    std::istringstream in(
        "var t = \"Grüße aus Köln\"\r\n"
        "expect MainPicture/QEL_MainPictureExtNorm/Fußzeile.Keys.1.Picture = \"a b\"\r\n"
        "expect log ini-write value = 0x808000\r\n"
        "expect var t != 1.5\r\n");
    auto lines = parse_script(in);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::get<Value>(lines[0].value), Value::text("Grüße aus Köln"));
    EXPECT_EQ(lines[1].name, "MainPicture/QEL_MainPictureExtNorm/Fußzeile");
    EXPECT_EQ(std::get<Value>(lines[1].value), Value::text("a b"));
    EXPECT_EQ(std::get<Value>(lines[2].value), Value::number(0x808000));
    EXPECT_EQ(std::get<Value>(lines[3].value), Value::number(1.5));
    EXPECT_EQ(lines[3].source, "expect var t != 1.5");
}

TEST(ScriptParse, TheWholeScriptIsReadBeforeAnythingRuns) {
    std::istringstream in("# a scenario\n\nstart\n   \ndeliver # data\nfrobnicate\nsettle\n");
    try {
        (void)parse_script(in);
        FAIL() << "accepted";
    } catch (const ScriptError& e) { EXPECT_EQ(e.line, 6); }
    // The text opens with a UTF-8 byte order mark, which must not become part of the first
    // command. The escape before start ends there because s is no hex digit; a word beginning with
    // a to f would be drawn into it.
    std::istringstream good("\xEF\xBB\xBFstart\n# only a comment\nterminate\r\n");
    auto lines = parse_script(good);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, K::Start);
    EXPECT_EQ(lines[1].kind, K::Terminate);
    EXPECT_EQ(lines[1].number, 3);
}

}  // namespace
}  // namespace qel
