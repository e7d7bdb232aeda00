/*
 * Builds one set of services over a project configuration and hands them out as a table of
 * pointers. The log and the drives are shared: writes, messages, trace lines and exceptions end up
 * in the same log, and the archive and profile members work over the same drives. The table points
 * into this object, so it owns nothing itself.
 */
#include "services/stand_ins.h"

namespace qel {

namespace {

// The archive folder comes first and is left out when not configured; the sheet folder is in the
// list either way.
std::vector<std::filesystem::path> archive_folders(const ProjectConfig& config) {
    std::vector<std::filesystem::path> folders;
    if (!config.archive.empty()) folders.push_back(config.archive);
    folders.push_back(config.sheets);
    return folders;
}

// In the Windows profile functions a null key or value asks for a deletion, so null is an ordinary
// argument here.
Value text_or_empty(const char* text) { return text ? Value::text(text) : Value(); }

}  // namespace

int LoggedProfile::WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                              const char* file) {
    m_log.add("ini-write", {{"file", text_or_empty(file)},
                            {"section", text_or_empty(section)},
                            {"key", text_or_empty(key)},
                            {"value", text_or_empty(value)}});
    return ProfileFunctions::WritePrivateProfileStringA(section, key, value, file);
}

void LoggedExceptions::Record(const std::string& procedure, const std::string& what) {
    m_log.add("exception", {{"procedure", Value::text(procedure)}, {"what", Value::text(what)}});
}

ServiceStandIns::ServiceStandIns(const ProjectConfig& config, FrontEnd* front_end)
    : drives(project_drives(config)),
      texts(config.dir / "Texts", config.language, config.languages),
      messages(log, front_end ? front_end->messages() : nullptr),
      trace(config.trace_file, log),
      paths(config.dir, log, front_end),
      archive(archive_folders(config), drives),
      help(paths, log, front_end),
      m_front_end(front_end) {}

Services ServiceStandIns::services(ShiftDataLinkFactory* links) {
    Services s;
    s.variables = &variables;
    s.paths = &paths;
    s.create_error_display = error_display_factory(errors, log);
    s.messages = &messages;
    s.events = &events;
    s.links = links;
    s.trace = &trace;
    s.profile = &profile;
    s.files = &files;
    s.texts = &texts;
    s.archive = &archive;
    s.exceptions = &exceptions;
    // Browsers served by the front end take precedence; a front end that returns null falls back
    // to the headless ones.
    BrowserFactory* shown = m_front_end ? m_front_end->browsers() : nullptr;
    s.browsers = shown ? shown : &browsers;
    s.create_help = [this] { return help.create(); };
    return s;
}

}  // namespace qel
