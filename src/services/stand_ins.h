// The runtime's stand-ins for the platform's service ports over one HMI project, and which
// of them serves which port. The data links come from the data collection
// (collection/stand_ins.h joins the two).
#pragma once

#include "services/archive.h"
#include "services/error_display.h"
#include "services/event_log.h"
#include "services/event_queue.h"
#include "services/headless_browser.h"
#include "services/host_files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/online_help.h"
#include "services/private_profile.h"
#include "services/project.h"
#include "services/project_paths.h"
#include "services/trace.h"
#include "services/variables.h"
#include "shared/front_end.h"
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

// Takes from config the project folder (paths, the Texts folder), the drives, the archive
// folders, the languages and the trace file; variables are left to the caller.
// front_end: where message boxes, browsers, screen changes and the help are shown (none:
// every box is answered with OK, the headless browsers load the pages).
struct ServiceStandIns {
    explicit ServiceStandIns(const ProjectConfig& config, FrontEnd* front_end = nullptr);
    ServiceStandIns(const ServiceStandIns&) = delete;
    ServiceStandIns& operator=(const ServiceStandIns&) = delete;

    // Every port, each served by its member below, and the data links by links (may be
    // null); error displays report into errors. All must outlive the Module that uses these.
    [[nodiscard]] Services services(ShiftDataLinkFactory* links);

    EventLog log;
    DriveMap drives;  // this runtime's own: the project folder and the drive letters
    VariableStore variables{log};
    EventQueue events;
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
    HelpDesk help;

private:
    FrontEnd* m_front_end;
};

}  // namespace qel
