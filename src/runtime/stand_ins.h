// The runtime's stand-ins for every platform port over one HMI project, and which of
// them serves which port. The panel runtime and the picture tests share this wiring.
#pragma once

#include "runtime/archive.h"
#include "runtime/error_display.h"
#include "runtime/event_log.h"
#include "runtime/event_queue.h"
#include "runtime/headless_browser.h"
#include "runtime/host_files.h"
#include "runtime/language.h"
#include "runtime/messages.h"
#include "runtime/online_help.h"
#include "runtime/private_profile.h"
#include "runtime/project.h"
#include "runtime/project_paths.h"
#include "runtime/sheet_store.h"
#include "runtime/trace.h"
#include "runtime/variables.h"
#include "shared/ports.h"

namespace qel {

// The private-profile functions with every write logged as `ini-write` (file as the
// caller passed it, section, key, value; a null name or value shows as empty). A call
// is logged whether or not the file could be written: the log records what the library
// asked for, its result tells whether it happened.
class LoggedProfile : public ProfileFunctions {
public:
    LoggedProfile(EventLog& log, const DriveMap& drives) : ProfileFunctions(drives), m_log(log) {}
    int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) override;

private:
    EventLog& m_log;
};

// The texts of standard-library exceptions that ended a step, logged as `exception`
// (procedure, what) beside the error the step reports.
class LoggedExceptions : public ExceptionLog {
public:
    explicit LoggedExceptions(EventLog& log) : m_log(log) {}
    void Record(const std::string& procedure, const std::string& what) override;

private:
    EventLog& m_log;
};

// Takes from config the project folder (paths, the Texts folder), the drives, the sheet
// and archive folders, the languages and the trace file; variables are left to the caller.
// gui_messages: where message boxes are shown (none: every box is answered with OK).
struct StandIns {
    explicit StandIns(const ProjectConfig& config, MessageService* gui_messages = nullptr);
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // Every port, each served by its member below; error displays report into errors.
    // The members must outlive the Module that uses these.
    [[nodiscard]] Services services();

    EventLog log;
    DriveMap drives;  // this runtime's own: the project folder and the drive letters
    VariableStore variables{log};
    EventQueue events;
    SheetStore sheets;
    LanguageStore texts;
    ErrorList errors;
    LoggedMessages messages;
    FileTraceLog trace;
    ProjectPaths paths;
    ArchiveListing archive;  // the archive folder (if any), then the sheet folder
    LoggedProfile profile{log, drives};
    HostFileSystem files{drives};
    LoggedExceptions exceptions{log};
    HeadlessBrowsers browsers{paths, events, log};  // a front end may serve browsers itself
    HelpDesk help{paths, log};
};

}  // namespace qel
