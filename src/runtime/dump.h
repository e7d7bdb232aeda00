// The panel dump: one JSON object with every control of the tree (under its full
// path), the process variables and the event log. Scripts read the same values
// through `expect`, so the dump and the checks never disagree.
//
//   { "controls": { "MainPicture": { "Kind": "MainPicture", "Left": 0, ... }, ... },
//     "variables": { "Ch-1.intern<.angewaehlteschicht>": 1 },
//     "log": [ { "kind": "connect", "link": "SchichtQel", "item": "MAC01_1d!B7,B8-C8" } ] }
//
// Colours are integers 0x00BBGGRR, texts UTF-8 (bytes that are not UTF-8 become U+FFFD,
// so the file always parses).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/value.h"

namespace qel {

class Control;
class EventLog;
class LanguageTexts;
class PanelRuntime;
struct InsightState;

// One control: Kind, Left, Top, Width, Height, Visible, Writes, then the properties of its
// kind. Language labels give Caption as the text of their TextKey in the current language
// (texts may be null: the Caption property as written); keys give Symbol and picture
// boxes and images Picture as the picture's file name (null without a picture); picture
// boxes add Drawing; the footer groups its indexed members under Keys by key number.
[[nodiscard]] Json control_json(const Control& control, LanguageTexts* texts);
// Every control of the tree below and including root, by full path, top first.
[[nodiscard]] Json controls_json(const Control* root, LanguageTexts* texts);
[[nodiscard]] Json variables_json(const std::map<std::string, Variant>& variables);
[[nodiscard]] Json log_json(const EventLog& log);
// The comparison with the previous shift that the front end draws beside the controls:
// {"previous": topic or null, "deltas": {"J": text, "K": text}, "marks": {"BalkenPic(10)":
// [x, ...], "BalkenPic(20)": [x, ...]}} (insight.cpp).
[[nodiscard]] Json insight_json(const InsightState& insight);

// The whole dump of a panel ("controls" empty while no host exists).
[[nodiscard]] Json panel_json(PanelRuntime& panel);
// Writes the dump as a file (replaced atomically); throws std::runtime_error naming the
// file when it cannot be written.
void write_dump(PanelRuntime& panel, const std::filesystem::path& file);
// The dump text: one line per control, variable and log entry, so it greps and diffs well.
[[nodiscard]] std::string dump_text(const Json& dump);

}  // namespace qel
