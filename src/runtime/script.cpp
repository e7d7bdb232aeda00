/*
 * Reads line-based command scripts and plays them against a PanelRuntime, checking its controls,
 * variables and log. Parsing turns each line that holds a command into a ScriptLine and throws
 * ScriptError at the first bad one, so a script read from a stream is checked whole before any of
 * it runs. Runner then carries the lines out in order, and since they act on one panel, each sees
 * what the earlier ones left behind. An expectation that does not hold is recorded with exit code
 * 1 and the run goes on; an exception stops it with exit code 2.
 */
#include "runtime/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "base/text.h"
#include "collection/csv.h"
#include "collection/sheet_store.h"
#include "demo/simulator.h"
#include "panel/control.h"
#include "runtime/dump.h"
#include "runtime/panel_runtime.h"
#include "services/host_files.h"
#include "services/literal.h"

namespace qel {

// what() gives "12: reason" for general handlers, while line and reason stay apart so that the
// runner can put the script's name in front.
ScriptError::ScriptError(int line, const std::string& reason)
    : std::runtime_error(std::to_string(line) + ": " + reason), line(line), reason(reason) {}

namespace {

// The text has its quotes and escapes resolved, while begin points into the raw line, so a parser
// can go back and read the rest of the line with its quotes intact.
struct Token {
    std::string text;  // unquoted
    size_t begin = 0;  // in the line
    bool quoted = false;
};

struct Tokens {
    std::vector<Token> list;
    size_t end = 0;  // where the comment starts (or the line's length)
};

// Splits at blanks outside quotes; a token starting with '#' starts the comment.
Tokens tokenize(const std::string& line, int number) {
    Tokens t;
    size_t i = 0;
    const size_t n = line.size();
    t.end = n;
    while (i < n) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Reached only between tokens, so a # inside a word belongs to it: a#b is one token.
        if (line[i] == '#') {
            t.end = i;
            break;
        }
        Token tok;
        tok.begin = i;
        // Quoted and bare parts that touch form one token: ab"c d"e gives the text abc de, marked
        // as quoted.
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                tok.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        tok.text += line[i + 1];
                        i += 2;
                    } else if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        tok.text += line[i++];
                    }
                }
                if (!closed) throw ScriptError(number, "a text is not closed with \"");
            } else {
                tok.text += line[i++];
            }
        }
        // A pair of quotes with nothing between still adds a token with empty text, which is how
        // select "" gets its argument.
        t.list.push_back(std::move(tok));
    }
    return t;
}

// Gives the literal parser's complaint the script's line number. Only a value that is truly
// absent, as in "var X =", counts as missing; "" still has its two quotes and goes on to the
// parser.
Variant literal(std::string_view text, int number) {
    text = trim(text);
    if (text.empty()) throw ScriptError(number, "a value is missing");
    try {
        return parse_literal(text);
    } catch (const std::invalid_argument& e) {
        throw ScriptError(number, e.what());  // "bad value '...': why"
    }
}

// The whole token must be a number that fits an int: "12x" leaves characters over and fails, as do
// an overflow, a leading plus and a quoted "5".
int integer_argument(const Token& tok, int number, const char* what) {
    int v = 0;
    const char* first = tok.text.data();
    const char* last = first + tok.text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    if (tok.quoted || tok.text.empty() || ec != std::errc() || end != last)
        throw ScriptError(number, std::string(what) + " must be a whole number, not " + tok.text);
    return v;
}

// The text after position `from` up to the comment, with an "=" or "!=" split off:
// left of it, the operator, right of it. Quotes are respected.
struct Comparison {
    std::string left;
    bool negate = false;
    std::string right;
};

// Cuts at the first operator outside quotes, so in "A = b=c" the right side is "b=c". For
// "P.Caption != 3" the left is "P.Caption", negate is set and the right is "3". When it returns
// false, out is left as it was.
bool split_comparison(const std::string& line, size_t from, size_t end, Comparison& out) {
    bool quoted = false;
    for (size_t i = from; i < end; ++i) {
        char c = line[i];
        // Steps over an escaped character so that \" inside a text does not count as its closing
        // quote.
        if (c == '\\' && quoted && i + 1 < end) {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        // A ! counts only directly before =; on its own it stays part of the left side.
        if (c == '=' || (c == '!' && i + 1 < end && line[i + 1] == '=')) {
            out.negate = c == '!';
            out.left = std::string(trim(std::string_view(line).substr(from, i - from)));
            size_t after = i + (out.negate ? 2 : 1);
            out.right = std::string(trim(std::string_view(line).substr(after, end - after)));
            return true;
        }
    }
    return false;
}

// A name on the left of a comparison, quotes removed when it is one quoted text.
std::string unquote_name(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            // Drops the backslash and keeps the character after it; the bound makes sure the
            // closing quote is never taken for an escaped one.
            if (s[i] == '\\' && i + 2 < s.size()) ++i;
            out += s[i];
        }
        return out;
    }
    return s;
}

// Both limits count the command word itself, so "click PATH" asks for exactly 2.
void expect_count(const Tokens& t, size_t least, size_t most, int number, const char* usage) {
    if (t.list.size() < least || t.list.size() > most) throw ScriptError(number, std::string("usage: ") + usage);
}

}  // namespace

// The first token picks the command, and all that can be checked without a panel is checked here.
// Needs a line with a command on it: a blank or comment line throws, which is why parse_script
// skips those first.
ScriptLine parse_script_line(const std::string& raw, int number) {
    // A script written on Windows ends its lines in CR LF; the CR is no part of a value.
    const std::string line = !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
    Tokens t = tokenize(line, number);
    if (t.list.empty()) throw ScriptError(number, "no command on the line");
    ScriptLine s;
    s.number = number;
    // Kept without the comment and outer blanks, for the message printed when an expectation
    // fails.
    s.source = std::string(trim(std::string_view(line).substr(0, t.end)));
    const std::string command = t.list.front().text;
    // Cuts from the raw line instead of joining tokens, because the literal parser needs the
    // quotes and blanks that tokenizing removed.
    const auto rest_from = [&](size_t k) {
        return k < t.list.size() ? line.substr(t.list[k].begin, t.end - t.list[k].begin) : std::string();
    };

    if (command == "var") {
        Comparison c;
        // Uses split_comparison so the blanks around = are optional; the != it also accepts makes
        // no sense in an assignment and is refused.
        if (t.list.size() < 2 || !split_comparison(line, t.list[1].begin, t.end, c) || c.negate || c.left.empty())
            throw ScriptError(number, "usage: var NAME = VALUE");
        s.kind = ScriptLine::Kind::Var;
        s.name = unquote_name(c.left);
        s.value = literal(c.right, number);
        s.has_value = true;
    } else if (command == "cell") {
        // The high upper limit is there because a value may contain blanks and so count as many
        // tokens; it is read as one piece with rest_from(3).
        expect_count(t, 4, 1000, number, "cell TOPIC CELL VALUE");
        s.kind = ScriptLine::Kind::Cell;
        s.name = t.list[1].text;
        s.property = t.list[2].text;
        int column = 0, row = 0;
        // Checking the cell and the topic now reports a mistake with its line number before the
        // script has changed anything.
        if (!parse_cell_ref(s.property, column, row)) throw ScriptError(number, "bad cell " + s.property);
        if (!topic_allowed(s.name)) throw ScriptError(number, "a topic cannot be \"" + s.name + "\"");
        s.value = literal(rest_from(3), number);
        // The runner takes the value out with std::get<Value>, which would throw on a list.
        if (std::holds_alternative<Array2D>(s.value)) throw ScriptError(number, "a cell takes one value, not a list");
        s.has_value = true;
    } else if (command == "start" || command == "deliver" || command == "sync" || command == "settle" ||
               command == "terminate") {
        // The joined string is a temporary, but it lives until the call returns, so the pointer
        // stays valid for as long as expect_count uses it.
        expect_count(t, 1, 1, number, (command + " (no arguments)").c_str());
        s.kind = command == "start"     ? ScriptLine::Kind::Start
                 : command == "deliver" ? ScriptLine::Kind::Deliver
                 : command == "sync"    ? ScriptLine::Kind::Sync
                 : command == "settle"  ? ScriptLine::Kind::Settle
                                        : ScriptLine::Kind::Terminate;
    } else if (command == "click") {
        expect_count(t, 2, 2, number, "click PATH");
        s.kind = ScriptLine::Kind::Click;
        s.name = t.list[1].text;
    } else if (command == "footer") {
        expect_count(t, 2, 2, number, "footer N");
        s.kind = ScriptLine::Kind::Footer;
        s.integer = integer_argument(t.list[1], number, "a footer key");
        bool known = false;
        // Checks against the footer's own key list, so a wrong number fails at parsing; whether
        // the key is in use can only be seen when the line runs.
        for (int k : Footer::kKeys) known = known || k == s.integer;
        if (!known) throw ScriptError(number, "there is no footer key " + t.list[1].text + " (keys 1 to 11, 21, 31)");
    } else if (command == "select") {
        expect_count(t, 2, 2, number, "select TEXT (select \"\" cancels)");
        s.kind = ScriptLine::Kind::Select;
        s.name = t.list[1].text;
    } else if (command == "language") {
        expect_count(t, 2, 2, number, "language N");
        s.kind = ScriptLine::Kind::Language;
        s.integer = integer_argument(t.list[1], number, "a language");
    } else if (command == "info") {
        expect_count(t, 2, 2, number, "info numbers | info letters");
        if (t.list[1].text != "numbers" && t.list[1].text != "letters")
            throw ScriptError(number, "usage: info numbers | info letters");
        s.kind = ScriptLine::Kind::Info;
        // Stored as 1 for numbers and 0 for letters; the runner passes it on as a flag.
        s.integer = t.list[1].text == "numbers";
    } else if (command == "page") {
        expect_count(t, 3, 4, number, "page URL TITLE [DONE-URL]");
        s.kind = ScriptLine::Kind::Page;
        // The third address is optional and stays empty when it is left out.
        s.page = {t.list[1].text, t.list[2].text, t.list.size() > 3 ? t.list[3].text : std::string()};
        if (s.page.prefix.empty()) throw ScriptError(number, "a page needs an address");
    } else if (command == "dump") {
        expect_count(t, 2, 2, number, "dump FILE");
        s.kind = ScriptLine::Kind::Dump;
        s.name = t.list[1].text;
        if (s.name.empty()) throw ScriptError(number, "dump needs a file name");
    } else if (command == "simulate") {
        expect_count(t, 2, 2, number, "simulate SECONDS");
        s.kind = ScriptLine::Kind::Simulate;
        double v = 0;
        // The limit is 366 days, 31622400 seconds; both ends are allowed.
        if (t.list[1].quoted || !parse_decimal(t.list[1].text, v) || v < 0 || v > 86400.0 * 366)
            throw ScriptError(number, "simulate takes seconds from 0 to a year, not " + t.list[1].text);
        s.seconds = v;
    } else if (command == "expect") {
        if (t.list.size() < 2) throw ScriptError(number, "usage: expect PATH.PROPERTY = VALUE");
        // Only an unquoted word can be nolog, log or var. Quoting it makes it the start of a
        // control's path, so a control of that name can still be checked.
        const std::string what = t.list[1].quoted ? std::string() : t.list[1].text;
        if (what == "nolog") {
            expect_count(t, 3, 3, number, "expect nolog KIND");
            s.kind = ScriptLine::Kind::ExpectNoLog;
            s.name = t.list[2].text;
        } else if (what == "log") {
            if (t.list.size() < 3) throw ScriptError(number, "usage: expect log KIND [FIELD = VALUE]");
            s.kind = ScriptLine::Kind::ExpectLog;
            s.name = t.list[2].text;
            // With the kind alone, has_value stays false and any entry of that kind will satisfy
            // the check.
            if (t.list.size() > 3) {
                Comparison c;
                if (!split_comparison(line, t.list[3].begin, t.end, c) || c.left.empty())
                    throw ScriptError(number, "usage: expect log KIND FIELD = VALUE");
                if (c.negate) throw ScriptError(number, "expect log takes \"=\" (use expect nolog for absence)");
                s.property = unquote_name(c.left);
                s.value = literal(c.right, number);
                s.has_value = true;
            }
        } else {
            const bool variable = what == "var";
            Comparison c;
            // For "expect var" with nothing after it the search starts at the end of the text,
            // finds no operator and ends in the usage message.
            size_t from = variable ? (t.list.size() > 2 ? t.list[2].begin : t.end) : t.list[1].begin;
            if (!split_comparison(line, from, t.end, c) || c.left.empty())
                throw ScriptError(number, variable ? "usage: expect var NAME = VALUE"
                                                   : "usage: expect PATH.PROPERTY = VALUE (or !=)");
            s.negate = c.negate;
            s.value = literal(c.right, number);
            s.has_value = true;
            if (variable) {
                s.kind = ScriptLine::Kind::ExpectVariable;
                s.name = unquote_name(c.left);
            } else {
                s.kind = ScriptLine::Kind::ExpectProperty;
                const std::string target = unquote_name(c.left);
                // Splits at the first dot after the last slash, so dots in earlier path parts do
                // no harm and the property may hold dots itself: "A.1/B.Keys.3.Picture" gives the
                // name "A.1/B" and the property "Keys.3.Picture".
                size_t slash = target.rfind('/');
                size_t dot = target.find('.', slash == std::string::npos ? 0 : slash);
                if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                    throw ScriptError(number, "expect needs PATH.PROPERTY, not " + target);
                s.name = target.substr(0, dot);
                s.property = target.substr(dot + 1);
            }
        }
    } else {
        throw ScriptError(number, "unknown command \"" + command + "\"");
    }
    return s;
}

// Throws at the first bad line and then returns nothing. Skipped lines are counted too, so the
// numbers in messages match those of the file.
std::vector<ScriptLine> parse_script(std::istream& in) {
    std::vector<ScriptLine> lines;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first command and make it
        // unknown.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Tokenized here only to find lines that are blank or all comment; parse_script_line does
        // it again for the rest.
        Tokens t = tokenize(line, number);
        if (t.list.empty()) continue;
        lines.push_back(parse_script_line(line, number));
    }
    return lines;
}

std::vector<ScriptLine> load_script(const std::filesystem::path& file) {
    WholeFile script = read_whole_file(file);
    // An unreadable file raises ScriptFileError, which has no line number, while a mistake in the
    // text raises ScriptError from parse_script.
    if (!script.read()) {
        const std::string why = script.reason();
        throw ScriptFileError("cannot read the script " + file.string() + (why.empty() ? "" : ": " + why));
    }
    std::istringstream in(std::move(script.bytes));
    return parse_script(in);
}

}  // namespace qel

// ---- Running ----

namespace qel {

namespace {

// The tolerance grows with the larger number but never falls below 1e-9: around 1000000 a
// difference of 0.001 still passes, while below 1 the limit is 0.000000001.
bool numbers_equal(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Values as a check compares them: numbers numerically, flags against flags or numbers
// (non-zero is true), a number against a text by its plain text form, texts exactly,
// lists item by item, null only with null.
bool json_equal(const Json& expected, const Json& actual) {
    using T = Json::Type;
    if (expected.type == T::Number && actual.type == T::Number) return numbers_equal(expected.number, actual.number);
    if (expected.type == T::Boolean && actual.type == T::Boolean) return expected.flag == actual.flag;
    if (expected.type == T::Boolean && actual.type == T::Number) return expected.flag == (actual.number != 0);
    if (expected.type == T::Number && actual.type == T::Boolean) return (expected.number != 0) == actual.flag;
    // A caption holds its number as text: `Caption = 500` means the text "500".
    if (expected.type == T::Number && actual.type == T::Text) return actual.text == format_plain(expected.number);
    if (expected.type == T::Text && actual.type == T::Number) return expected.text == format_plain(actual.number);
    // The mixed pairs that may match have been dealt with above, so from here on different types
    // are unequal and the switch can look at one type alone.
    if (expected.type != actual.type) return false;
    switch (expected.type) {
        case T::Null: return true;
        case T::Text: return expected.text == actual.text;
        case T::Array:
            if (expected.items.size() != actual.items.size()) return false;
            for (size_t i = 0; i < expected.items.size(); ++i)
                if (!json_equal(expected.items[i], actual.items[i])) return false;
            return true;
        // Members are compared by position, so the same names in another order do not match.
        case T::Object:
            if (expected.members.size() != actual.members.size()) return false;
            for (size_t i = 0; i < expected.members.size(); ++i)
                if (expected.members[i].first != actual.members[i].first ||
                    !json_equal(expected.members[i].second, actual.members[i].second))
                    return false;
            return true;
        default: return false;
    }
}

// A dotted property inside a control's dump ("Keys.3.Picture"); else the control's own
// property by that name ("KeyPicture(3)", "Redraw"). False when neither exists.
bool property_of(PanelRuntime& panel, const Control& control, const std::string& property, Json& out) {
    // Must outlive the walk below, since at points into it; the result is copied to out before
    // this goes away.
    Json whole = control_json(control, &panel.texts());
    const Json* at = &whole;
    size_t from = 0;
    // Takes one dotted part at a time: "Keys.3.Picture" looks up "Keys", then "3", then "Picture".
    // A part that is not found makes at null, which ends the loop and leads to the control's own
    // property.
    while (at) {
        size_t dot = property.find('.', from);
        std::string part = property.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        at = at->member(part);
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    if (at) {
        out = *at;
        return true;
    }
    if (control.has(property)) {
        out = json_of(control.get(property));
        return true;
    }
    return false;
}

// One run's state: the panel and options are borrowed and must outlive it, while result gathers
// failures, pages and any error as the lines are carried out.
struct Runner {
    PanelRuntime& panel;
    const ScriptOptions& options;
    ScriptResult result;

    // Records a failure and returns, so later lines still run and one pass shows all the
    // expectations that did not hold. The contract line goes to out, the script's source line to
    // err.
    void fail(const ScriptLine& line, const std::string& got) {
        // The failure line is a contract others read: exactly "expect failed: LINE: got VALUE".
        std::string text = "expect failed: " + std::to_string(line.number) + ": got " + got;
        if (options.out) *options.out << text << '\n';
        if (options.err) *options.err << options.name << ":" << line.number << ": " << line.source << '\n';
        result.failures.push_back(std::move(text));
        result.exit_code = 1;
    }

    // A check passes when held and negate differ: with !=, equal values give held true and negate
    // true, and it fails.
    void check(const ScriptLine& line, bool held, const std::string& got) {
        if (held == !line.negate) return;
        fail(line, got);
    }

    // A control or property that does not exist is a failure with != as well, so a mistyped path
    // cannot pass as "different".
    void expect_property(const ScriptLine& line) {
        Control* control = panel.find(line.name);
        if (!control) return fail(line, "no control " + line.name);
        Json actual;
        if (!property_of(panel, *control, line.property, actual))
            return fail(line, "no property " + line.property + " on " + control->kind() + " " + line.name);
        check(line, json_equal(json_of(line.value), actual), json_text(actual));
    }

    void expect_variable(const ScriptLine& line) {
        const auto& all = panel.variables().all();
        auto it = all.find(line.name);
        // As with controls, an undefined variable fails whichever operator the line uses.
        if (it == all.end()) return fail(line, "no variable " + line.name);
        Json actual = json_of(it->second);
        check(line, json_equal(json_of(line.value), actual), json_text(actual));
    }

    // One matching entry is enough. The values of entries that have the kind but do not match are
    // collected, so the failure can show what was logged instead.
    void expect_log(const ScriptLine& line) {
        std::vector<std::string> seen;
        for (const LogEntry& e : panel.log().entries()) {
            if (e.kind != line.name) continue;
            if (!line.has_value) return;
            // An entry without the field cannot match, not even an expected null; it is listed as
            // "(no FIELD)".
            const Value* field = e.field(line.property);
            Json actual = field ? json_of(*field) : Json::null();
            if (field && json_equal(json_of(line.value), actual)) return;
            seen.push_back(field ? json_text(actual) : "(no " + line.property + ")");
        }
        if (seen.empty()) return fail(line, "no " + line.name + " entry in the log");
        std::string got;
        // At most eight values are printed: with 12 entries the message ends in ", ... (12
        // entries)".
        const size_t shown = std::min<size_t>(seen.size(), 8);
        for (size_t i = 0; i < shown; ++i) got += (i ? ", " : "") + seen[i];
        if (seen.size() > shown) got += ", ... (" + std::to_string(seen.size()) + " entries)";
        fail(line, got);
    }

    void expect_no_log(const ScriptLine& line) {
        // Looks only at what since_start() returns, whereas expect_log goes through all entries.
        // The first entry found is reported with all its fields.
        for (const LogEntry& e : panel.log().since_start())
            if (e.kind == line.name) {
                Json entry = Json::object();
                for (const auto& [name, value] : e.fields) entry.add(name, json_of(value));
                return fail(line, json_text(entry));
            }
    }

    // Carries out one line. Misuse that only shows on a running panel, such as a missing key or
    // footer, throws ScriptError and so ends the script, unlike an expectation that does not hold.
    void run(const ScriptLine& line) {
        using K = ScriptLine::Kind;
        switch (line.kind) {
            case K::Var: panel.variables().define(line.name, line.value); break;
            case K::Cell: panel.sheets().set_cell(line.name, line.property, std::get<Value>(line.value)); break;
            case K::Start: panel.start(); break;
            case K::Deliver: panel.deliver(); break;
            case K::Sync: panel.sync(); break;
            case K::Click:
                // Tested before the key is looked up, so a script that forgot "start" is told so
                // rather than that its key is missing.
                if (!panel.host()) throw ScriptError(line.number, "click before start");
                if (!as<Key>(panel.find(line.name))) throw ScriptError(line.number, "no key at " + line.name);
                panel.click(line.name);
                break;
            case K::Footer:
                if (!panel.footer_control()) throw ScriptError(line.number, "no footer is shown");
                if (!panel.footer(line.integer))
                    throw ScriptError(line.number, "footer key " + std::to_string(line.integer) + " is not in use");
                break;
            case K::Select:
                if (!panel.select(line.name)) throw ScriptError(line.number, "no shift selector is shown");
                break;
            case K::Language: panel.language(line.integer); break;
            case K::Info: panel.show_formula_numbers(line.integer != 0); break;
            case K::Page:
                // The page goes into the result before the browsers are answered, and the callback
                // comes last, when the panel already has its answer.
                result.pages.push_back(line.page);
                panel.browsers().answer({line.page.prefix, line.page.title, line.page.done_url});
                if (options.on_page) options.on_page(line.page);
                break;
            case K::Settle: panel.settle(); break;
            case K::Terminate: panel.terminate(); break;
            case K::ExpectProperty: expect_property(line); break;
            case K::ExpectVariable: expect_variable(line); break;
            case K::ExpectLog: expect_log(line); break;
            case K::ExpectNoLog: expect_no_log(line); break;
            case K::Dump: write_dump(panel, line.name); break;
            case K::Simulate:
                if (!options.simulator) throw ScriptError(line.number, "simulate needs the simulator (--simulate)");
                // The step comes first, so the refresh after it can work with what the simulator
                // has just produced.
                options.simulator->step(line.seconds);
                panel.refresh();
                break;
        }
    }

    // Exit code 2 replaces the 1 of earlier failures, which stay in the result's list.
    void error(int number, const std::string& reason) {
        result.error = options.name + ":" + std::to_string(number) + ": " + reason;
        if (options.err) *options.err << result.error << '\n';
        result.exit_code = 2;
    }
};

}  // namespace

// Stops at the first exception and returns what was gathered until then; no std::exception leaves
// it.
ScriptResult run_script(PanelRuntime& panel, const std::vector<ScriptLine>& lines, const ScriptOptions& options) {
    Runner runner{panel, options, {}};
    for (const ScriptLine& line : lines) {
        try {
            runner.run(line);
        } catch (const ScriptError& e) {
            runner.error(e.line, e.reason);
            break;
        } catch (const RuntimeError& e) {
            runner.error(line.number, "runtime error " + std::to_string(e.number) + " (" + e.description + ")");
            break;
        } catch (const std::exception& e) {
            runner.error(line.number, e.what());
            break;
        }
    }
    return runner.result;
}

// Parses the whole stream before touching the panel. A bad line gives a result of the same form as
// an error while running, with exit code 2, and no command is carried out.
ScriptResult run_script(PanelRuntime& panel, std::istream& in, const ScriptOptions& options) {
    std::vector<ScriptLine> lines;
    try {
        lines = parse_script(in);
    } catch (const ScriptError& e) {
        ScriptResult result;
        result.exit_code = 2;
        result.error = options.name + ":" + std::to_string(e.line) + ": " + e.reason;
        if (options.err) *options.err << result.error << '\n';
        return result;
    }
    return run_script(panel, lines, options);
}

}  // namespace qel
