// Scenario scripts: one command a line, run against a PanelRuntime. The whole script
// is parsed before anything runs, so a bad line stops the run before it changed
// anything. The lines (see docs/headless.md):
//
//   var NAME = VALUE              cell TOPIC CELL VALUE          start
//   deliver                       click PATH                     footer N
//   select TEXT                   language N                     page URL TITLE [DONE-URL]
//   settle                        terminate                      dump FILE
//   expect PATH.PROPERTY = VALUE  expect PATH.PROPERTY != VALUE
//   expect log KIND [FIELD = VALUE]                              expect nolog KIND
//   expect var NAME = VALUE       simulate SECONDS               (our own additions)
//   info numbers | info letters   (the info panel's formulas with numbers or in letters)
//
// "#" at the start of an argument starts a comment; arguments are separated by blanks;
// "..." texts may hold blanks (\" and \\ inside). Values use the syntax of parse_literal.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/value.h"

namespace qel {

class PanelRuntime;
class Simulator;

// What the headless browser answers for an address starting with prefix.
struct PageAnswer {
    std::string prefix;
    std::string title;
    std::string done_url;  // empty: the page completes at the address asked for
};

struct ScriptLine {
    enum class Kind {
        Var,
        Cell,
        Start,
        Deliver,
        Sync,
        Click,
        Footer,
        Select,
        Language,
        Info,
        Page,
        Settle,
        Terminate,
        ExpectProperty,
        ExpectVariable,
        ExpectLog,
        ExpectNoLog,
        Dump,
        Simulate
    };
    Kind kind = Kind::Start;
    int number = 0;        // line number in the script, from 1
    std::string source;    // the line as written, without its comment
    std::string name;      // var/expect var: NAME; cell: TOPIC; click/expect: PATH; log: KIND; dump: FILE; select: TEXT
    std::string property;  // expect: PROPERTY (may be dotted: "Keys.3.Picture"); cell: CELL; log: FIELD
    Variant value;         // var, cell, expect
    bool has_value = false;
    bool negate = false;  // "!="
    int integer = 0;      // footer N, language N; info: 1 numbers, 0 letters
    double seconds = 0;   // simulate
    PageAnswer page;
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& reason);
    int line;
    std::string reason;
};

// Parses a whole script; throws ScriptError (line and reason) for the first bad line.
[[nodiscard]] std::vector<ScriptLine> parse_script(std::istream& in);
[[nodiscard]] ScriptLine parse_script_line(const std::string& line, int number);

// A script file that is missing, unreadable, not a regular file or over the size limit;
// the message reads "cannot read the script FILE", with the reason when there is one.
struct ScriptFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The script file, parsed; throws ScriptFileError, or ScriptError for its first bad line.
[[nodiscard]] std::vector<ScriptLine> load_script(const std::filesystem::path& file);

struct ScriptOptions {
    std::string name = "script";     // the script's name in error messages
    std::ostream* out = nullptr;     // expect failures (nullptr: not printed)
    std::ostream* err = nullptr;     // script errors, and the line of each failed expect
    Simulator* simulator = nullptr;  // for `simulate`; nullptr: the line is an error
    // Receives the `page` lines as they run (the headless browser's answers).
    std::function<void(const PageAnswer&)> on_page;
};

struct ScriptResult {
    int exit_code = 0;                  // 0 all held, 1 an expect failed, 2 a script error
    std::vector<std::string> failures;  // "expect failed: LINE: got VALUE"
    std::string error;                  // "NAME:LINE: reason" of a script error
    std::vector<PageAnswer> pages;      // the `page` lines that ran
};

// Parses, then runs line by line. An expect that does not hold is recorded and the run
// goes on; a script error (a bad line, a click where there is no key, a failing
// runtime action) stops it.
[[nodiscard]] ScriptResult run_script(PanelRuntime& panel, std::istream& in, const ScriptOptions& options = {});
[[nodiscard]] ScriptResult run_script(PanelRuntime& panel, const std::vector<ScriptLine>& lines,
                                      const ScriptOptions& options = {});

}  // namespace qel
