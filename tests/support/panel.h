// The test world of the shared, host and picture tests: a temporary HMI project
// (dir/project), drive C (dir/c) and a sheet folder, served by the runtime's own
// stand-ins wired as the panel runtime wires them, over one Module. Panel is the
// bare world; PicturePanel adds the machine most picture tests want.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/stand_ins.h"
#include "panel/control.h"
#include "services/host_paths.h"
#include "shared/module.h"
#include "support/front_end.h"
#include "support/temp_project.h"

namespace qel::testing {

// The smallest file that passes as a GIF picture.
inline const std::string kGif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
inline const std::string kBmp("BM\x3a\x00\x00\x00", 6);

// A data link whose parts the test hands out directly (any shape, or a failure).
// Connects and disconnects are written to the factory's journal, which outlives the link.
struct FakeLink : ShiftDataLink {
    explicit FakeLink(std::vector<std::string>& journal) : m_journal(journal) {}
    std::map<int32_t, Variant> parts;
    std::string item;
    bool fail_read = false;
    void Connect(const std::string& i, int32_t, int32_t) override {
        item = i;
        m_journal.push_back("connect " + Name + " " + item);
    }
    void Disconnect() override { m_journal.push_back("disconnect " + Name + " " + item); }
    Variant ReadPart(int32_t part, int32_t, int32_t, int32_t) override {
        if (fail_read) raise(err::InvalidCall, "ShiftDataLink");
        auto it = parts.find(part);
        return it == parts.end() ? Variant{Value()} : it->second;
    }

private:
    std::vector<std::string>& m_journal;
};

// Hands out FakeLinks; made holds every link made (valid while its picture keeps it).
struct FakeLinks : ShiftDataLinkFactory {
    std::vector<FakeLink*> made;
    std::vector<std::string> journal;
    bool fail = false;
    std::unique_ptr<ShiftDataLink> CreateLink() override {
        if (fail) raise(err::ObjectNotSet);
        auto link = std::make_unique<FakeLink>(journal);
        made.push_back(link.get());
        return link;
    }
};

// An array of the given cells, row by row: cells({{a, b}}) is 2 columns x 1 row.
inline Array2D cells(const std::vector<std::vector<Value>>& rows) {
    Array2D a(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) a.at(static_cast<int>(c), static_cast<int>(r)) = rows[r][c];
    return a;
}

inline double date_of(int y, int m, int d) { return serial_from_civil(y, m, d); }

// Property writes of a control and all its children.
inline long writes_of(const Control& c) {
    long n = c.writes();
    for (const auto& child : c.children()) n += writes_of(*child);
    return n;
}

struct Report {
    int number;
    std::string procedure;
};

class Panel {
public:
    TempDir dir;
    fs::path project = dir.path() / "project";
    fs::path drive_c = dir.path() / "c";
    fs::path sheet_folder = dir.path() / "sheets";
    TestFrontEnd front_end;  // what the panel would show: the test's to watch
    StandIns stand_ins{project_config(), &front_end};
    EventLog& log = stand_ins.log;
    VariableStore& variables = stand_ins.variables;
    EventQueue& events = stand_ins.events;
    ErrorList& errors = stand_ins.errors;
    SheetStore& sheets = stand_ins.sheets;
    HostFileSystem& files = stand_ins.files;
    ProjectPaths& paths = stand_ins.paths;
    DriveMap& drives = stand_ins.drives;
    Module module{stand_ins.services()};

    Panel() {
        fs::create_directories(project);
        fs::create_directories(drive_c);
        fs::create_directories(sheet_folder);
        stand_ins.drives.map_drive('C', drive_c);
    }

    // No archive folder, no trace file, language 1.
    [[nodiscard]] ProjectConfig project_config() const {
        ProjectConfig config;
        config.dir = project;
        config.sheets = sheet_folder;
        return config;
    }

    void wqel(const std::string& text) { write_file(drive_c / "WexolQEL" / "WQel.ini", text); }
    void program_ini(const std::string& text) { write_file(project / "Parameter" / "Program.ini", text); }
    void project_file(const std::string& relative, const std::string& bytes) { write_file(project / relative, bytes); }
    // The library's own settings file.
    void settings(const std::string& text) { project_file("QEL_MainPictureExt/QEL_MainPictureExt.ini", text); }
    void cell(const std::string& topic, const std::string& ref, const Value& v) { sheets.set_cell(topic, ref, v); }
    void settle() { (void)events.settle(); }

    // Texts of the message boxes since the start or forget_messages(), in order.
    [[nodiscard]] std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        const std::vector<LogEntry>& entries = log.entries();
        for (size_t i = m_messages_from; i < entries.size(); ++i)
            if (entries[i].kind == "message") out.push_back(to_text(*entries[i].field("text")));
        return out;
    }
    void forget_messages() { m_messages_from = log.entries().size(); }
    // The error reports since the start or forget_reports(), in order: number and the
    // procedure name from the end of the report text.
    [[nodiscard]] std::vector<Report> reports() const {
        std::vector<Report> out;
        const std::vector<LogEntry>& entries = log.entries();
        for (size_t i = m_reports_from; i < entries.size(); ++i) {
            if (entries[i].kind != "error") continue;
            std::string report = to_text(*entries[i].field("report"));
            out.push_back({to_int32(*entries[i].field("number")), report.substr(report.rfind("###") + 3)});
        }
        return out;
    }
    void forget_reports() { m_reports_from = log.entries().size(); }
    // Procedure names of the error reports, in order ("D BildInit").
    [[nodiscard]] std::vector<std::string> reported() const {
        std::vector<std::string> out;
        for (const Report& r : reports()) out.push_back(r.procedure);
        return out;
    }
    // Items of the `connect` or `disconnect` entries, "link item" each.
    [[nodiscard]] std::vector<std::string> links_logged(const std::string& kind) const {
        std::vector<std::string> out;
        for (const LogEntry* e : log.of_kind(kind))
            out.push_back(to_text(*e->field("link")) + " " + to_text(*e->field("item")));
        return out;
    }
    [[nodiscard]] Variant var(const std::string& name) { return variables.ReadVariable(name); }

private:
    size_t m_reports_from = 0;
    size_t m_messages_from = 0;
};

class PicturePanel : public Panel {
public:
    // The machine as most tests want it: machine 1 "Wrapper A", topic MAC01, shift 1,
    // 1280-pixel screen, teal scheme, date format 1, no archive date.
    PicturePanel() {
        fs::create_directories(project / "Parameter");
        variables.define("parameter<.aufloesung>", Value(1280));
        variables.define("Ch-1.param_client<.arabisch>", Value(false));
        variables.define("Ch-1.param_client<.hinter_bde>", Value(false));
        variables.define("Ch-1.intern<.aktuelle_maschine>", Value(1));
        variables.define("parameter<.maschinenbez_1>", Value("Wrapper A"));
        variables.define("Ch-1.param_client<.formatdatum>", Value(1));
        variables.define("tr1<.dateforarchive>", Value(""));
        variables.define("Ch-1.intern<.angewaehlteschicht>", Value(1));
        variables.define("parameter<.maschinenanzahl>", Value(1));
        wqel("[M01]\nTopic=MAC01\n");
        library_pictures();
    }

    // The library's picture files for every screen size.
    void library_pictures() {
        for (const char* size : {"800", "1024", "1280"}) {
            std::string base = std::string("QEL_MainPictureExt/QEL_MainPictureExt");
            project_file(base + "More_" + size + ".gif", kGif);
            project_file(base + "Norm_F_" + size + ".bmp", kBmp);
            project_file(base + "Norm_H_" + size + ".bmp", kBmp);
            project_file(base + "Effi_F_" + size + ".bmp", kBmp);
            project_file(base + "Effi_H_" + size + ".bmp", kBmp);
            for (const char* symbol :
                 {"Info_", "Clock_", "Procent_", "Number_", "EffiUp_", "EffiDown_", "EffiPl_", "EffiMi_"})
                project_file(base + symbol + size + ".gif", kGif);
        }
    }
};

// A picture P initialised and shown on the usual test machine, its data link a fake
// whose parts the test hands out (ShownPicture<TestNorm>, ShownPicture<TestEffi>).
template <class P>
struct ShownPicture {
    PicturePanel panel;
    FakeLinks links;
    P picture{panel.module};

    ShownPicture() { init(); }
    explicit ShownPicture(bool start) {
        if (start) init();
    }
    void init() {
        panel.module.services.links = &links;
        picture.BildInit(true);
        picture.BildShow(true);
    }
    // The data link of the current shift (the last one made).
    FakeLink& data() { return *links.made.at(links.made.size() - 1); }
    // Writes of the picture and all its children.
    [[nodiscard]] long writes() const { return writes_of(picture); }
};

// The caption of a control as text.
inline std::string caption(const Control& c) { return to_text(c.get("Caption")); }

}  // namespace qel::testing
