/*
 * Checks how values, controls and log entries are turned into JSON for a dump. The functions under
 * test build a Json tree, and json_text writes it out for comparison with exact text, so escapes,
 * number forms and, inside nested objects, the member order and spacing all count. The control
 * test builds a small tree by hand and looks members up by control path, with a stub in place of
 * the language texts.
 */
#include <gtest/gtest.h>

#include "panel/control.h"
#include "runtime/dump.h"
#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {
namespace {

TEST(Dump, TextsAreEscapedAndAlwaysUtf8) {
    struct Row {
        const char* name;
        std::string text;
        std::string json;
    };
    // Each byte that is not part of valid UTF-8 becomes one U+FFFD (EF BF BD): the two Latin-1
    // bytes give two, the encoded surrogate's three bytes give three. The control byte's literal
    // is split because "\x01b" would be read as the single byte 0x1B.
    const Row rows[] = {
        {"plain", "Wrapper A", "\"Wrapper A\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line breaks and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {"control byte",
         std::string("a\x01"
                     "b"),
         "\"a\\u0001b\""},
        {"umlauts stay", "Fußzeile Überschrift", "\"Fußzeile Überschrift\""},
        {"arabic stays", "العربية", "\"العربية\""},
        {"a lone Latin-1 byte", "Gr\xFC\xDF", "\"Gr\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a cut sequence", "ab\xC3", "\"ab\xEF\xBF\xBD\""},
        {"an encoded surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(json_text(Json::str(row.text)), row.json);
    }
}

TEST(Dump, ValuesAsJson) {
    EXPECT_EQ(json_text(json_of(Value())), "null");
    EXPECT_EQ(json_text(json_of(Value(0x808000))), "8421376");
    EXPECT_EQ(json_text(json_of(Value(20.25))), "20.25");
    EXPECT_EQ(json_text(json_of(Value(-3))), "-3");
    EXPECT_EQ(json_text(json_of(Value(true))), "true");
    // The time is the fraction of the day: 0.25 is 06:00:00.
    EXPECT_EQ(json_text(json_of(Value::date(serial_from_civil(2024, 6, 14) + 0.25))), "\"2024-06-14 06:00:00\"");
    // Three columns and one row, addressed column first. A single row comes out as a flat list,
    // and the cell left unset as null.
    Array2D row(3, 1);
    row.at(0, 0) = 16720;
    row.at(1, 0) = 69;
    EXPECT_EQ(json_text(json_of(Variant(row))), "[16720, 69, null]");
}

class Texts : public LanguageTexts {
public:
    // Only "@Title" has a text; every other key comes back as itself.
    std::string Text(const std::string& key) override { return key == "@Title" ? "Überschrift" : key; }
};

TEST(Dump, ControlsByKind) {
    Control root("MainPicture", "MainPicture");
    auto& title = root.add<LanguageLabel>("Überschrift");
    title.set("TextKey", "@Title");
    auto& footer = root.add<Footer>();
    footer.set("KeyPicture", 3, "Standard\\F3_1280.gif");
    footer.set("KeyColour", 3, 0x0000FF);
    auto& key = root.add<Key>("SchichtTaste", 8);
    key.set("Symbol", "/project/QEL_MainPictureExt/QEL_MainPictureExtMore_1280.gif");
    auto& bar = root.add<PictureBox>("BalkenPic", 10);
    bar.set_placement(0, 0, 100, 10);
    bar.draw_box(0, 0, 40, 10, 0x00FF00);
    bar.draw_line(1, 2, 3, 4, 0xFFFFFF);

    Texts texts;
    Json all = controls_json(&root, &texts);
    // The root and its four children, in one flat object keyed by full path.
    ASSERT_EQ(all.members.size(), 5u);
    EXPECT_EQ(all.members[1].first, "MainPicture/Überschrift");
    const Json& t = all.members[1].second;
    // The kind is the control's own type name, not the C++ class name.
    EXPECT_EQ(json_text(*t.member("Kind")), "\"VWSIndex\"");
    EXPECT_EQ(json_text(*t.member("Caption")), "\"Überschrift\"");
    EXPECT_EQ(json_text(*t.member("TextKey")), "\"@Title\"");
    // Pins the position as well as the name. The count is 1 because TextKey is the one property
    // set on this label.
    EXPECT_EQ(t.members[6].first, "Writes");
    EXPECT_EQ(json_text(*t.member("Writes")), "1");

    const Json& f = *all.member("MainPicture/Fußzeile");
    EXPECT_EQ(f.member("KeyPicture(3)"), nullptr);  // grouped under Keys
    // Only the picture and the colour were set on key 3; the other members show their defaults.
    // Colours are written in decimal, so 0x0000FF is 255.
    EXPECT_EQ(json_text(*f.member("Keys")->member("3")),
              "{\"Picture\": \"Standard\\\\F3_1280.gif\", \"Enabled\": false, \"Screen\": 10000, \"Colour\": 255, "
              "\"Help\": \"\", \"Pressed\": false}");
    // Key 31 is listed although nothing was set on it.
    EXPECT_NE(f.member("Keys")->member("31"), nullptr);

    // The folder is dropped, so the dump does not depend on where the project lies.
    EXPECT_EQ(json_text(*all.member("MainPicture/SchichtTaste(8)")->member("Symbol")),
              "\"QEL_MainPictureExtMore_1280.gif\"");
    const Json& b = *all.member("MainPicture/BalkenPic(10)");
    EXPECT_EQ(json_text(*b.member("Picture")), "null");
    // Drawing steps stay in the order they were made, each with its kind, four coordinates and
    // colour: 0x00FF00 is 65280.
    EXPECT_EQ(json_text(*b.member("Drawing")), "[[\"box\", 0, 0, 40, 10, 65280], [\"line\", 1, 2, 3, 4, 16777215]]");
}

// The kind comes first, then the fields in the order they were added; an entry without fields has
// its kind alone.
TEST(Dump, LogEntriesInOrderWithTheirFields) {
    EventLog log;
    log.add("connect", {{"link", "SchichtQel"}, {"item", "MAC01_1d!B7,B8-C8"}});
    log.add("error-close");
    EXPECT_EQ(json_text(log_json(log)),
              "[{\"kind\": \"connect\", \"link\": \"SchichtQel\", \"item\": \"MAC01_1d!B7,B8-C8\"}, "
              "{\"kind\": \"error-close\"}]");
}

}  // namespace
}  // namespace qel
