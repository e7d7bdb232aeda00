/*
 * Checks a project by running the panel over it and collecting findings. check_project loads the
 * configuration, tests the files the panel needs, then starts a fresh PanelRuntime for each
 * machine, width and language. Before each start the runtime's ports are swapped for wrappers that
 * pass reads on, drop profile and file writes, and note in the shared Recorder what was read last.
 * When a picture then fails or shows a message, the Recorder blames that last read, so the context
 * must be right before the consequence arrives. The findings are finally turned into an exit code,
 * text or JSON.
 */
#include "runtime/check.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "base/json.h"
#include "base/text.h"
#include "collection/sheet_store.h"
#include "demo/simulator.h"
#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "services/archive.h"
#include "services/language.h"
#include "services/private_profile.h"
#include "services/project.h"
#include "shared/file_address.h"
#include "shared/module.h"
#include "shared/settings.h"
#include "shiftdata/picture.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

using Severity = Finding::Severity;

constexpr const char* kPictureWidth = "parameter<.aufloesung>";
constexpr const char* kMachine = "Ch-1.intern<.aktuelle_maschine>";
// The widths the pictures are run at; check_project tries each unless the project sets one of
// them.
constexpr int kWidths[] = {800, 1024, 1280};
constexpr const char* kProgramFile = "Parameter\\Program.ini";
constexpr const char* kPresetsFile = "c:\\WexolPresets.ini";

// A list gives a fixed wording, and a value that to_text cannot convert gives none, so that a
// finding can still be made without showing its value.
std::optional<std::string> value_text(const Variant& v) {
    if (!std::holds_alternative<Value>(v)) return "(a list)";
    try {
        return to_text(std::get<Value>(v));
    } catch (const RuntimeError&) { return std::nullopt; }
}

// Accepts blanks around the number and one leading sign: "-12" passes, while "12a", "-" and an
// empty text do not. The lambda takes unsigned char because isdigit is undefined for negative
// values.
bool whole_number(std::string_view s) {
    s = trim(s);
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// What the pictures read last through a port: a later fault without a name of its own
// is that read's.
struct Context {
    std::string file, where;
    std::optional<std::string> value;
    // True once a finding was made since the last noted read; failure() and message() then stay
    // silent, so that one bad setting does not give a second finding for its consequence.
    bool reported = false;
    // The last part a data link read.
    bool sheet = false;
    std::string topic;
    CellRange range;
    Array2D part;
};

// Gathers the findings of one check across all its runs and keeps the context that ties a failure
// to the last read. The wrappers hold it by reference, so it must outlive them.
class Recorder {
public:
    explicit Recorder(const ProjectConfig& config) : m_dir(config.dir), m_drives(project_drives(config)) {}

    void add(Severity severity, std::string file, std::string where, std::optional<std::string> value,
             std::string problem, std::string fix) {
        // Set before the search for duplicates: a repeat adds nothing to the list, yet its
        // consequence in this run must be silenced just as the first one's was.
        context.reported = true;
        // Value and severity are not compared, and the first finding stays: the same fault met at
        // widths 800, 1024 and 1280 is listed once.
        for (const Finding& f : m_findings)
            if (f.file == file && f.where == where && f.problem == problem) return;
        m_findings.push_back(
            {severity, std::move(file), std::move(where), std::move(value), std::move(problem), std::move(fix)});
    }
    // Starts a new context, which also clears reported and the sheet data; from here on a failure
    // is blamed on this read.
    void note(std::string file, std::string where, std::optional<std::string> value = std::nullopt) {
        context = {};
        context.file = std::move(file);
        context.where = std::move(where);
        context.value = std::move(value);
    }

    // A host path as the project names it: relative to its folder when inside it.
    [[nodiscard]] std::string name_of(const fs::path& host) const {
        // Works on the text of the paths, so the file need not exist. With the project in /p,
        // /p/Texts/1.txt becomes Texts/1.txt, while /q/a.ini gives ../q/a.ini, whose first part
        // makes the full path the answer.
        const fs::path rel = host.lexically_normal().lexically_relative(m_dir.lexically_normal());
        if (rel.empty() || *rel.begin() == "..") return host.generic_string();
        return rel.generic_string();
    }
    // A name as the library passes it ("C:\WexolQEL\WQel.ini"); unchanged when it leads nowhere.
    [[nodiscard]] std::string named(std::string_view name) const {
        try {
            return name_of(host(name));
        } catch (const RuntimeError&) { return std::string(name); }
    }
    [[nodiscard]] fs::path host(std::string_view name) const { return m_drives.to_host(name); }
    [[nodiscard]] const DriveMap& drives() const { return m_drives; }
    [[nodiscard]] std::vector<Finding> take() { return std::move(m_findings); }

    // A failure the pictures reported: said once, as the fault of what they read last.
    void failure(const std::string& description, const std::string& procedure) {
        // The add() below sets reported too, so several errors that follow from one read give one
        // finding until the next read is noted.
        if (context.reported) return;
        if (context.sheet) {
            add(Severity::Error, context.file, context.topic, std::nullopt,
                description + " while " + procedure + " read the sheet",
                "correct the sheet the data collection writes");
        } else if (!context.file.empty()) {
            add(Severity::Error, context.file, context.where, context.value,
                context.file == "Runtime.ini"
                    ? "the value is not of the type the picture reads (" + description + " in " + procedure + ")"
                    : description + " in " + procedure,
                "give it a value of the type the picture reads");
        } else {
            add(Severity::Error, "Runtime.ini", "", std::nullopt, description + " in " + procedure,
                "look at the project's settings the procedure reads");
        }
    }

    void message(const std::string& text) {
        if (context.reported) return;
        add(Severity::Error, context.file.empty() ? "Runtime.ini" : context.file, context.where, context.value,
            "the panel shows the message \"" + text + "\"", "correct the setting the message names");
    }

    // Text cells of the part just read: every cell the pictures take from a sheet is a
    // number or a date, and a text there fails its figure without a report.
    void bad_cells() {
        const Array2D& a = context.part;
        for (int r = 0; r < a.rows(); ++r)
            for (int c = 0; c < a.columns(); ++c) {
                // at() takes the column first. With a range that starts at column 3, row 5, the
                // element c = 1, r = 2 is named as the cell of column 4, row 7.
                const Value& v = a.at(c, r);
                double d = 0;
                if (v.kind() != Value::Kind::Text || parse_number(v.raw_text(), d)) continue;
                add(Severity::Error, context.file,
                    context.topic + " " + cell_ref(context.range.first_column + c, context.range.first_row + r),
                    v.raw_text(), "a text where the picture reads a number: its figures show \"none\"",
                    "let the data collection write a number there");
            }
        // add() has set reported for the cells, but a text cell raises no error report itself;
        // with the mark cleared, a later failure on this sheet is still said.
        context.reported = false;
    }

    Context context;
    std::set<int> missing_languages;  // no texts file: its keys are not reported one by one

private:
    fs::path m_dir;
    DriveMap m_drives;
    std::vector<Finding> m_findings;
};

// Sits between the pictures and the variable store. It names each variable in the context before
// reading it, so that an error raised by the store or by the use of the value finds its variable.
class CheckedVariables : public HmiVariableService {
public:
    CheckedVariables(VariableStore& inner, Recorder& r) : m_inner(inner), m_r(r) {}
    Variant ReadVariable(const std::string& name) override {
        m_r.note("Runtime.ini", "[Variables] " + name);
        if (!m_inner.has(name)) {
            m_r.add(Severity::Error, "Runtime.ini", "[Variables] " + name, std::nullopt,
                    "the variable the picture reads is not defined", "define it in [Variables]");
            // Still passed on, so that the picture meets the same outcome as in the panel; a
            // failure that follows adds nothing, because reported is set.
            return m_inner.ReadVariable(name);
        }
        Variant v = m_inner.ReadVariable(name);
        m_r.context.value = value_text(v);
        return v;
    }
    void WriteVariable(const std::string& name, const Value& value) override { m_inner.WriteVariable(name, value); }

private:
    VariableStore& m_inner;
    Recorder& m_r;
};

// Reads as the library reads; writes nothing, so that a check leaves the project as it was.
class CheckedProfile : public PrivateProfile {
public:
    CheckedProfile(PrivateProfile& inner, Recorder& r) : m_inner(inner), m_r(r) {}
    // Asks for the key as text first, since the number alone does not show whether the text was a
    // proper one. What the picture gets is the integer call's own result in either case.
    unsigned GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) override {
        if (section && key && file) {
            const std::string where = "[" + std::string(section) + "] " + key;
            m_r.note(m_r.named(file), where);
            char buffer[256];
            // Default that marks an absent key: if it comes back, def applies and nothing is
            // reported. An empty text that comes back is reported, as whole_number refuses it.
            constexpr const char* kNone = "\x01";
            const unsigned long n = m_inner.GetPrivateProfileStringA(section, key, kNone, buffer, sizeof buffer, file);
            const std::string text(buffer, n);
            if (text != kNone) {
                m_r.context.value = text;
                if (!whole_number(text))
                    m_r.add(
                        Severity::Error, m_r.context.file, where, text,
                        "not a whole number: the panel reads it as " +
                            std::to_string(static_cast<int>(m_inner.GetPrivateProfileIntA(section, key, def, file))),
                        "write a whole number");
            }
        }
        return m_inner.GetPrivateProfileIntA(section, key, def, file);
    }
    unsigned long GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                                           unsigned long size, const char* file) override {
        const unsigned long n = m_inner.GetPrivateProfileStringA(section, key, def, buffer, size, file);
        // Noted after the read, since the value is in the buffer only then; n is its length. For
        // an absent key the value noted is the default the picture gave.
        if (section && key && file)
            m_r.note(m_r.named(file), "[" + std::string(section) + "] " + key, std::string(buffer, n));
        return n;
    }
    // A nonzero result means success in the Windows call, so a picture that saves a setting goes
    // on as if it were stored.
    int WritePrivateProfileStringA(const char*, const char*, const char*, const char*) override { return 1; }

private:
    PrivateProfile& m_inner;
    Recorder& m_r;
};

class Discard : public LineWriter {
public:
    void WriteLine(const std::string&) override {}
    void Close() override {}
};

class CheckedFiles : public FileSystem {
public:
    CheckedFiles(FileSystem& inner, Recorder& r) : m_inner(inner), m_r(r) {}
    bool FolderExists(const std::string& path) override {
        m_r.note(m_r.named(path), "");
        return m_inner.FolderExists(path);
    }
    std::unique_ptr<LineReader> OpenText(const std::string& path) override {
        m_r.note(m_r.named(path), "");
        try {
            return m_inner.OpenText(path);
        } catch (const RuntimeError& e) {
            // Uses the file named by note(). As add() sets reported, the picture's own report of
            // the rethrown error makes no second finding.
            m_r.add(Severity::Error, m_r.context.file, "", std::nullopt,
                    "the file the picture reads cannot be read (" + e.description + ")",
                    "put the file in place, readable by the panel");
            throw;
        }
    }
    void CheckPicture(const std::string& path) override {
        m_r.note(m_r.named(path), "");
        try {
            m_inner.CheckPicture(path);
        } catch (const RuntimeError& e) {
            m_r.add(Severity::Error, m_r.context.file, "", std::nullopt,
                    e.number == err::InvalidPicture ? "the file is no picture the panel can show"
                                                    : "a picture the panel loads is missing (" + e.description + ")",
                    "put the picture in place for every picture width the panel runs at");
            throw;
        }
    }
    // Nothing a check does is written.
    void WriteText(const std::string&, const std::string&) override {}
    std::unique_ptr<LineWriter> OpenAppend(const std::string&) override { return std::make_unique<Discard>(); }

private:
    FileSystem& m_inner;
    Recorder& m_r;
};

// Finds keys without a text by what the store gives back: an answer equal to the key, less a
// leading '@', counts as no text. So "@Start" answered by "Start" makes a warning that names the
// line to add.
class CheckedTexts : public LanguageTexts {
public:
    CheckedTexts(LanguageStore& inner, Recorder& r) : m_inner(inner), m_r(r) {}
    std::string Text(const std::string& key) override {
        std::string text = m_inner.Text(key);
        const std::string bare = !key.empty() && key[0] == '@' ? key.substr(1) : key;
        const int language = m_inner.current();
        if (!bare.empty() && text == bare && !m_r.missing_languages.count(language)) {
            // add() marks the context as reported, which would silence a later failure of the
            // setting read last. A text lookup is no such read, so the context is put back.
            const Context kept = m_r.context;
            m_r.add(Severity::Warning, "Texts/" + std::to_string(language) + ".txt", bare, std::nullopt,
                    "no text for the key the picture asks for: the key itself shows",
                    "add the line \"" + bare + "=...\"");
            m_r.context = kept;
        }
        return text;
    }
    [[nodiscard]] unsigned long version() const override { return m_inner.version(); }

private:
    LanguageStore& m_inner;
    Recorder& m_r;
};

// Wraps one data link. It remembers the item it was connected to, because ReadPart gets only a
// part number and needs the item's topic and ranges to name the cells.
class CheckedLink : public ShiftDataLink {
public:
    CheckedLink(std::unique_ptr<ShiftDataLink> inner, SheetStore& sheets, Recorder& r)
        : m_inner(std::move(inner)), m_sheets(sheets), m_r(r) {
        // Looks up its own OnNewData at each call, so the handler may be set or changed after the
        // link is made. Capturing this requires that the object stays at its address.
        m_inner->OnNewData = [this] {
            if (OnNewData) OnNewData();
        };
    }
    void Connect(const std::string& item, int32_t a, int32_t b) override {
        m_inner->Name = Name;
        m_inner->Connect(item, a, b);
        m_item = parse_item(item);
    }
    void Disconnect() override { m_inner->Disconnect(); }
    Variant ReadPart(int32_t part, int32_t mode, int32_t a, int32_t b) override {
        Variant v = m_inner->ReadPart(part, mode, a, b);
        Context& c = m_r.context;
        c = {};
        c.sheet = true;
        c.topic = m_item.topic;
        try {
            c.file = m_r.name_of(m_sheets.sheet_path(m_item.topic));
        } catch (const RuntimeError&) { c.file = m_item.topic; }
        // Parts count from 0. A single value, or a part number outside the item's ranges, gives no
        // range to name cells from and is not tested.
        if (part >= 0 && static_cast<size_t>(part) < m_item.ranges.size() && std::holds_alternative<Array2D>(v)) {
            c.range = m_item.ranges[static_cast<size_t>(part)];
            c.part = std::get<Array2D>(v);
            m_r.bad_cells();
        }
        return v;
    }

private:
    std::unique_ptr<ShiftDataLink> m_inner;
    SheetStore& m_sheets;
    Recorder& m_r;
    ParsedItem m_item;
};

class CheckedLinks : public ShiftDataLinkFactory {
public:
    CheckedLinks(SheetStore& sheets, Recorder& r) : m_sheets(sheets), m_r(r) {}
    std::unique_ptr<ShiftDataLink> CreateLink() override {
        return std::make_unique<CheckedLink>(m_sheets.CreateLink(), m_sheets, m_r);
    }

private:
    SheetStore& m_sheets;
    Recorder& m_r;
};

// Takes the place of the pictures' error display: each report goes to Recorder::failure, and the
// caller's number, description and source stay as they were.
class CheckedErrors : public ErrorMessageService {
public:
    explicit CheckedErrors(Recorder& r) : m_r(r) {}
    void ErrMessage(double&, std::string& description, std::string& source, const std::string& report, bool) override {
        (void)source;
        // The procedure's name is what follows the last "###": the report "A###B###Load" gives
        // "Load", and one without the mark is used whole.
        const size_t cut = report.rfind("###");
        m_r.failure(description, cut == std::string::npos ? report : report.substr(cut + 3));
    }
    void CloseMe() override {}

private:
    Recorder& m_r;
};

// The trace lines of a check are no part of the panel's trace file.
class SilentTrace : public TraceLog {
public:
    void Write(const std::string&) override {}
};

class CheckedMessages : public MessageService {
public:
    explicit CheckedMessages(Recorder& r) : m_r(r) {}
    void MsgBox(const std::string& text) override { m_r.message(text); }

private:
    Recorder& m_r;
};

// A folder can open as a stream on some systems, so the file type is tested first; opening then
// tests the rights. The error code keeps a failed lookup from throwing and makes it count as not
// readable.
bool readable_file(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

// A file the library reads by its name: missing or unreadable is said.
void check_file(Recorder& r, std::string_view name, Severity severity, const std::string& why) {
    fs::path p;
    try {
        p = r.host(name);
    } catch (const RuntimeError& e) {
        // A name that maps to no host path is an error whatever severity the caller gave. The
        // caller's severity goes for an absent file only; an unreadable one is an error too.
        r.add(Severity::Error, std::string(name), "", std::nullopt, "the name leads nowhere (" + e.description + ")",
              "map its drive in Runtime.ini [Drives]");
        return;
    }
    std::error_code ec;
    if (!fs::exists(p, ec))
        r.add(severity, r.name_of(p), "", std::nullopt, "the file is missing: " + why, "put the file in place");
    else if (!readable_file(p))
        r.add(Severity::Error, r.name_of(p), "", std::nullopt, "the file cannot be read: " + why,
              "make it a file the panel can read");
}

// Must run before the pictures do, because CheckedTexts relies on the languages marked here to
// keep its warnings to files that could be read.
void check_texts(Recorder& r, const ProjectConfig& config, const std::vector<std::pair<int, std::string>>& languages) {
    for (const auto& [number, name] : languages) {
        const std::string file = "Texts/" + std::to_string(number) + ".txt";
        const fs::path p = config.dir / "Texts" / (std::to_string(number) + ".txt");
        std::error_code ec;
        const std::string which = "language " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")");
        if (!fs::exists(p, ec) || !readable_file(p)) {
            r.missing_languages.insert(number);
            r.add(Severity::Error, file, "", std::nullopt,
                  fs::exists(p, ec) ? "the texts file of " + which + " cannot be read: the keys themselves show"
                                    : "the texts file of " + which + " is missing: the keys themselves show",
                  "put a readable UTF-8 file of key=text lines in place");
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A result of 0 means that no bad line was found; otherwise it is the first one's number,
        // so a file gives at most one such finding.
        if (const int line = first_non_utf8_line(text.str()))
            r.add(Severity::Error, file, "line " + std::to_string(line), std::nullopt,
                  "the file is not UTF-8 (a single-byte encoding?): its letters beyond ASCII show wrongly",
                  "save it as UTF-8");
    }
}

// The panel also writes this file and it may be absent, so there are two tests: an existing file
// must open for reading and for appending, an absent one needs a folder where it can be made.
void check_presets(Recorder& r) {
    fs::path p;
    try {
        p = r.host(kPresetsFile);
    } catch (const RuntimeError&) {
        r.add(Severity::Error, kPresetsFile, "", std::nullopt, "the operator presets file lies on no mapped drive",
              "map the drive C in Runtime.ini [Drives]");
        return;
    }
    std::error_code ec;
    const std::string name = r.name_of(p);
    if (fs::exists(p, ec)) {
        if (!readable_file(p)) {
            r.add(Severity::Error, name, "", std::nullopt, "the operator presets file cannot be read",
                  "make it a file the panel can read and write");
            return;
        }
        // Opening for append shows whether writing is allowed and leaves the contents alone; a
        // plain output open would empty the file.
        std::ofstream out(p, std::ios::binary | std::ios::app);
        if (!out)
            r.add(Severity::Error, name, "", std::nullopt,
                  "the operator presets file cannot be written: the operator's choices are lost",
                  "let the panel write the file");
    } else if (::access(p.parent_path().c_str(), W_OK) != 0) {
        // access() fails for a folder that does not exist as well as for one without write
        // permission, so one finding covers both.
        r.add(Severity::Error, name, "", std::nullopt,
              "the operator presets file cannot be made: its folder is missing or not writable",
              "create the folder, writable by the panel");
    }
}

void check_archive(Recorder& r, const ProjectConfig& config) {
    ProfileFunctions profile(r.drives());
    // The default -1 tells an absent key from a written 0: the 0 ends the check here, while with
    // an absent key the folder is still tested.
    const int days =
        static_cast<int>(profile.GetPrivateProfileIntA("GENERAL", "ArchivMaxAgeInDays", -1, kSettingsFile));
    if (days == 0) return;  // no archive key
    char buffer[256];
    const unsigned long n =
        profile.GetPrivateProfileStringA("GENERAL", "ArchivDir", "", buffer, sizeof buffer, kSettingsFile);
    std::string dir(trim(std::string_view(buffer, n)));
    const bool given = !dir.empty();
    if (!given) dir = "d:\\Archiv\\QEL";
    // Stays empty when the name cannot be mapped, which the test below treats like a folder that
    // is not there.
    fs::path folder;
    std::error_code ec;
    try {
        folder = r.host(dir);
    } catch (const RuntimeError&) {}
    const std::string settings = r.named(kSettingsFile);
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        r.add(Severity::Error, settings, "[GENERAL] ArchivDir", dir,
              given ? "the archive folder is not there: no archived shift can be chosen"
                    : "no archive folder given and the default one is not there: no archived shift can be chosen",
              "name the data collection's archive folder");
        return;
    }
    std::vector<std::string> machines;
    for (const auto& [name, value] : config.variables)
        if (name.rfind("parameter<.maschinenbez_", 0) == 0 && std::holds_alternative<Value>(value))
            machines.push_back(to_text(std::get<Value>(value)));
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string file = e.path().filename().string();
        if (!iequals(e.path().extension().string(), ".csv")) continue;
        ArchivedShift shift;
        // One matching machine is enough. When the project names no machines, none can match and
        // each CSV file gets the warning.
        if (std::none_of(machines.begin(), machines.end(),
                         [&](const std::string& m) { return parse_archived_name(file, m, shift); }))
            r.add(
                Severity::Warning, r.name_of(e.path()), "", file,
                "not named as an archived sheet of a machine of the project (<Topic>_F(d<Machine>_<YYMMDD>_<SS>).csv)",
                "rename or remove it");
    }
}

std::optional<int> number_variable(PanelRuntime& panel, const std::string& name) {
    try {
        return to_int16(as_value(panel.variables().ReadVariable(name)));
    } catch (const RuntimeError&) { return std::nullopt; }
}

// The sheets the links read: a topic of which no sheet exists is a wrong topic.
void check_sheets(Recorder& r, PanelRuntime& panel) {
    // Works on the items the links connected to, so it must come after the start or a key press.
    // An item "Top_2!X" gives the topic "Top_2".
    for (const std::string& item : panel.sheets().connected_items()) {
        const std::string topic = item.substr(0, item.find('!'));
        fs::path path;
        try {
            path = panel.sheets().sheet_path(topic);
        } catch (const RuntimeError&) { continue; }  // the link's own failure said it
        std::error_code ec;
        if (fs::exists(path, ec)) {
            const Sheet sheet = panel.sheets().sheet(topic);
            if (!sheet.fault.empty())
                r.add(Severity::Error, r.name_of(path), "", std::nullopt,
                      "the sheet cannot be read whole: " + sheet.fault, "let the data collection write it again");
            continue;
        }
        if (topic.find("_F(") != std::string::npos) continue;  // an archived shift the operator chose
        // Cuts off the last part: "Line_A_2" becomes "Line_A", and the folders are then searched
        // with "Line_A_", so that a sheet of another shift proves the topic right. A topic without
        // '_' stays whole.
        const std::string named = topic.substr(0, topic.rfind('_'));
        if (named.empty()) continue;  // no topic at all: the picture's message said it
        const std::string base = named + "_";
        const fs::path& archive = panel.sheets().archive_folder();
        if (folder_has_sheet(panel.sheets().folder(), base) || (!archive.empty() && folder_has_sheet(archive, base)))
            continue;  // the shown shift has not run yet
        const std::string machine = std::to_string(number_variable(panel, kMachine).value_or(1));
        r.add(Severity::Error, r.named(kSettingsFile), "[M0" + machine + "] Topic", topic.substr(0, topic.rfind('_')),
              "no sheet of this topic in the sheet or archive folder: every figure shows \"none\"",
              "set the topic the data collection writes the machine's sheets under");
    }
}

void check_footer(Recorder& r, PanelRuntime& panel, const std::string& settings) {
    Footer* footer = panel.footer_control();
    if (!footer) return;
    // Only the efficiency picture hands its keys their help entries, and never the machine key 9.
    const bool help = panel.host() && panel.host()->effi_chosen();
    for (int k = 1; k <= 11; ++k) {
        if (!footer->key_in_use(k)) continue;
        const std::string key = "F" + std::to_string(k);
        std::string picture;
        try {
            // A failed read leaves the name empty, and an empty name is not reported: what counts
            // is a picture that was named but is not there.
            picture = std::string(trim(to_text(footer->get("KeyPicture", k))));
        } catch (const RuntimeError&) {}
        fs::path host;
        try {
            host = r.host(picture);
        } catch (const RuntimeError&) {}
        std::error_code ec;
        if (!picture.empty() && (host.empty() || !fs::is_regular_file(host, ec))) {
            if (k == 11)
                r.add(Severity::Error, r.named(picture), "", std::nullopt, "the exit key's picture is missing",
                      "put the picture in place");
            else
                r.add(Severity::Error, settings, "[Footer] " + key, picture,
                      "the footer key's picture is missing: the key shows its name", "put the picture in place");
        }
        // With the efficiency picture this leaves keys 1 to 8 and 10. has() is asked first, so
        // that a key without the property is passed over rather than warned about.
        if (help && k <= 10 && k != 9 && footer->has("KeyHelp(" + std::to_string(k) + ")")) {
            std::string help;
            try {
                help = to_text(footer->get("KeyHelp", k));
            } catch (const RuntimeError&) {}
            if (trim(help).empty())
                r.add(Severity::Warning, settings, "[OnlineHelp] " + key, std::nullopt,
                      "the footer key has no online help entry", "add " + key + "=<the help entry>");
        }
    }
}

// Takes the addresses from the runtime's log of the run, so it must come after the pictures have
// worked. Addresses that parse_file_address does not take as a file are passed over.
void check_pages(Recorder& r, PanelRuntime& panel) {
    for (const LogEntry* e : panel.log().of_kind("navigate")) {
        const Value* url = e->field("url");
        if (!url) continue;
        const std::string address = to_text(*url);
        const std::optional<FileAddress> file = parse_file_address(address);
        if (!file) continue;
        fs::path host;
        try {
            // A host path is used as it stands, any other goes through the panel's path service.
            // If that raises, host stays empty and the page counts as missing under the address's
            // path.
            host = file->on_host ? fs::path(file->path) : fs::path(panel.paths().ResolvePath(file->path));
        } catch (const RuntimeError&) {}
        std::error_code ec;
        if (host.empty() || !fs::is_regular_file(host, ec))
            r.add(Severity::Error, host.empty() ? file->path : r.name_of(host), "", address,
                  "the page the chart shows is missing", "put the chart page in place or correct tr1<.chartstring>");
    }
}

// The variables are a list of pairs, so a name is replaced where it stands and appended only when
// absent; plain appending could leave two entries of one name.
void set_variable(ProjectConfig& config, const std::string& name, Value value) {
    auto it =
        std::find_if(config.variables.begin(), config.variables.end(), [&](const auto& v) { return v.first == name; });
    if (it != config.variables.end()) it->second = std::move(value);
    else config.variables.emplace_back(name, std::move(value));
}

// One start of the pictures for a machine at a width and in a language, watched through
// their ports; then each shift key pressed, so that every shift's sheet is read.
void run_pictures(Recorder& r, ProjectConfig config, int machine, int width, int language) {
    // config is this run's own copy, so the changes do not reach the next run, which starts from
    // the project's values again.
    config.language = language;
    set_variable(config, kPictureWidth, Value(width));
    set_variable(config, kMachine, Value(machine));

    PanelRuntime panel(config);
    Services& s = panel.module().services;
    // The profile and file wrappers take the services the runtime set up, so they must be made
    // before the pointers below are changed. The change must come before start(), so that the
    // pictures' first reads are watched too.
    CheckedVariables variables(panel.variables(), r);
    CheckedProfile profile(*s.profile, r);
    CheckedFiles files(*s.files, r);
    CheckedTexts texts(panel.texts(), r);
    CheckedLinks links(panel.sheets(), r);
    CheckedMessages messages(r);
    SilentTrace trace;
    s.variables = &variables;
    s.profile = &profile;
    s.files = &files;
    s.texts = &texts;
    s.links = &links;
    s.messages = &messages;
    s.trace = &trace;
    s.create_error_display = [&r] { return std::make_unique<CheckedErrors>(r); };

    r.context = {};
    panel.start();
    panel.deliver();
    r.context = {};
    check_sheets(r, panel);
    if (panel.host()) {
        // Key 8 may be the archive key, which asks for a shift instead.
        const std::string keys = "MainPicture/" + panel.host()->chosen().name() + "/SchichtTaste(";
        for (int i = 1; i <= 7; ++i) {
            Control* key = panel.find(keys + std::to_string(i) + ")");
            if (!key || !key->visible()) continue;
            panel.click(*key);
            r.context = {};
            check_sheets(r, panel);
        }
    }

    // Used when the variable is empty or cannot be read. The variable is read from the store
    // directly, not through the wrapper, so an undefined one makes no finding here.
    std::string ocx = "QEL_MainPictureExt";
    try {
        const std::string named = to_text(as_value(panel.variables().ReadVariable("Ch-1.intern<.ocxname>")));
        if (!named.empty()) ocx = named;
    } catch (const RuntimeError&) {}
    // The front end asks for the labels' texts when it draws them.
    if (panel.host())
        for_each_control(static_cast<const Control&>(*panel.host()), [&](const Control& c) {
            // Called for its lookups alone: a key without a text makes its warning in texts, and
            // the returned text is dropped.
            if (const auto* label = as<LanguageLabel>(&c)) (void)label->shown_text(&texts);
        });
    check_footer(r, panel, r.named(ocx + "\\" + ocx + ".ini"));
    check_pages(r, panel);
    // Ends the panel while the wrappers still exist, as its services point at them.
    panel.terminate();
}

}  // namespace

// A project that cannot be loaded or copied gives a finding rather than an exception. The order
// counts: files first, then the played machine, then the pictures, which read the sheets it wrote.
std::vector<Finding> check_project(const fs::path& dir, const CheckOptions& options) {
    if (options.simulate) {
        // The played machine writes sheets and chart data: into a copy of the project, so
        // that a check leaves the project as it found it (and works on a read-only one).
        std::error_code ec;
        // The process id keeps checks that run side by side apart; what an ended process of the
        // same id left is removed first.
        const fs::path copy = fs::temp_directory_path(ec) / ("qel-check-" + std::to_string(::getpid()));
        fs::remove_all(copy, ec);
        fs::copy(dir, copy, fs::copy_options::recursive, ec);
        if (ec) {
            fs::remove_all(copy, ec);
            return {{Severity::Error, "Runtime.ini", "", std::nullopt,
                     "the project cannot be copied to play its machine: " + ec.message(),
                     "check without --simulate, or free the temporary folder"}};
        }
        CheckOptions in_copy = options;
        // Keeps the inner call from copying again, while played tells it to run the machine.
        // Findings name files relative to the copy, so they read as if made in the project itself.
        in_copy.simulate = false;
        in_copy.played = true;
        std::vector<Finding> findings = check_project(copy, in_copy);
        fs::remove_all(copy, ec);
        return findings;
    }
    ProjectConfig config;
    try {
        config = load_project(dir);
    } catch (const std::exception& e) {
        // Without a configuration there are no drives, variables or languages to test, so this is
        // the only finding.
        return {{Severity::Error, "Runtime.ini", "", std::nullopt, e.what(), "correct Runtime.ini"}};
    }
    Recorder r(config);

    std::vector<int> widths(std::begin(kWidths), std::end(kWidths));
    for (const auto& [name, value] : config.variables) {
        if (name != kPictureWidth) continue;
        int fixed = 0;
        try {
            fixed = to_int16(as_value(value));
        } catch (const RuntimeError&) {}
        // A value of 1024 narrows the runs to that width; 900 makes a finding, and the panel is
        // still run at all three.
        if (std::find(widths.begin(), widths.end(), fixed) != widths.end()) {
            widths = {fixed};
        } else {
            r.add(Severity::Error, "Runtime.ini", "[Variables] " + name, value_text(value),
                  "a picture width the panel does not know", "write 800, 1024 or 1280, or leave it out");
        }
    }
    std::vector<std::pair<int, std::string>> languages = config.languages;
    if (languages.empty()) languages.emplace_back(config.language, "");

    check_texts(r, config, languages);
    check_file(r, kSettingsFile, Severity::Error, "the machines' topics and the archive are unknown");
    check_file(r, kProgramFile, Severity::Warning, "every machine gets the efficiency picture");
    check_presets(r);
    check_archive(r, config);

    if (options.played) {
        try {
            (void)Simulator::started(config, options.sim_start);
        } catch (const std::exception& e) {
            r.add(Severity::Error, "Runtime.ini", "", std::nullopt,
                  std::string("the demo machine cannot run: ") + e.what(), "correct what it names");
        }
    }
    // Every machine the panel may change to; a project that names no count has its current one.
    std::vector<int> machines;
    std::optional<int> current, count;
    for (const auto& [name, value] : config.variables) {
        std::optional<int>* which = name == kMachine                        ? &current
                                    : name == "parameter<.maschinenanzahl>" ? &count
                                                                            : nullptr;
        if (!which) continue;
        try {
            *which = to_int16(as_value(value));
        } catch (const RuntimeError&) {}
    }
    // A count of 3 gives the machines 1, 2 and 3. A count outside 1 to 99 is not used: then only
    // the current machine is run, or machine 1 when that is not known either.
    if (count && *count >= 1 && *count <= 99)
        for (int m = 1; m <= *count; ++m) machines.push_back(m);
    else machines.push_back(current.value_or(1));
    for (int machine : machines)
        for (int width : widths)
            for (const auto& language : languages) {
                // Caught for each run, so that a combination that cannot start does not keep the
                // others from being checked.
                try {
                    run_pictures(r, config, machine, width, language.first);
                } catch (const std::exception& e) {
                    r.add(Severity::Error, "Runtime.ini", "", std::nullopt,
                          std::string("the panel cannot start: ") + e.what(), "correct what it names");
                }
            }
    return r.take();
}

// Gives 0 without findings, 1 for warnings alone and 2 as soon as one is an error, so that a
// script can let warnings pass.
int check_exit_code(const std::vector<Finding>& findings) {
    if (findings.empty()) return 0;
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; })
               ? 2
               : 1;
}

// One line per finding, without the parts that are empty, such as: error: Runtime.ini: [Variables]
// x: "900": the problem; the remedy.
std::string findings_text(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) {
        out += f.severity == Severity::Error ? "error: " : "warning: ";
        out += f.file;
        if (!f.where.empty()) out += ": " + f.where;
        if (f.value) out += ": \"" + *f.value + "\"";
        out += ": " + f.problem + "; " + f.fix + "\n";
    }
    return out;
}

// An empty place and an absent value become null, while an empty value stays an empty string, so
// that a reader can tell a setting left blank from one without a value.
std::string findings_json(const std::vector<Finding>& findings) {
    Json list = Json::array();
    for (const Finding& f : findings) {
        Json o = Json::object();
        o.add("severity", Json::str(f.severity == Severity::Error ? "error" : "warning"));
        o.add("file", Json::str(f.file));
        o.add("where", f.where.empty() ? Json::null() : Json::str(f.where));
        o.add("value", f.value ? Json::str(*f.value) : Json::null());
        o.add("problem", Json::str(f.problem));
        o.add("fix", Json::str(f.fix));
        list.items.push_back(std::move(o));
    }
    Json root = Json::object();
    root.add("findings", std::move(list));
    return json_text(root) + "\n";
}

}  // namespace qel
