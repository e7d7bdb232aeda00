// A Module with working ports over a temporary folder, for the shared services' tests:
// the real private-profile functions and host files, and recording stand-ins for the
// messages, the error display, the variables and the project paths.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host_files.h"
#include "runtime/host_paths.h"
#include "runtime/private_profile.h"
#include "shared/module.h"
#include "support/temp_project.h"

namespace qel::testing {

struct RecordingMessages : MessageService {
    std::vector<std::string> texts;
    void MsgBox(const std::string& text) override { texts.push_back(text); }
};

struct Report {
    int number;
    std::string procedure;
};

// Records each report with the procedure name taken from the end of the report text.
struct RecordingDisplay : ErrorMessageService {
    explicit RecordingDisplay(std::vector<Report>& reports) : m_reports(reports) {}
    void ErrMessage(double& number, std::string&, std::string&, const std::string& report, bool) override {
        m_reports.push_back({static_cast<int>(number), report.substr(report.rfind("###") + 3)});
    }
    void CloseMe() override {}

private:
    std::vector<Report>& m_reports;
};

struct FakeVariables : HmiVariableService {
    std::map<std::string, Variant> values;
    Variant ReadVariable(const std::string& name) override {
        auto it = values.find(name);
        if (it == values.end()) raise(err::InvalidCall, "HmiVariableService");
        return it->second;
    }
    void WriteVariable(const std::string& name, const Value& value) override { values[name] = value; }
};

// Project-relative names resolve in the project folder, as the runtime does.
struct FakePaths : PathService {
    fs::path project;
    std::string ResolvePath(const std::string& name) override {
        return process_drive_map().resolve_in(project, name).string();
    }
    void OpenPicture(int16_t) override {}
};

// dir/project is the project folder, dir/c the folder of drive C.
struct Panel {
    TempDir dir;
    fs::path project = dir.path() / "project";
    fs::path drive_c = dir.path() / "c";
    RecordingMessages messages;
    std::vector<Report> reports;
    FakeVariables variables;
    FakePaths paths;
    ProfileFunctions profile;
    HostFileSystem files;
    Module module;

    Panel() : module(services()) {
        fs::create_directories(project);
        fs::create_directories(drive_c);
        paths.project = project;
        DriveMap& map = process_drive_map();
        map.set_project(project);
        map.clear_drives();
        map.map_drive('C', drive_c);
    }

    Services services() {
        Services s;
        s.variables = &variables;
        s.paths = &paths;
        s.messages = &messages;
        s.profile = &profile;
        s.files = &files;
        s.create_error_display = [this] { return std::make_unique<RecordingDisplay>(reports); };
        return s;
    }
};

}  // namespace qel::testing
