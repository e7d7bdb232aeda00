// The runtime's project object: names relative to the HMI project, screen changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "services/event_log.h"
#include "shared/front_end.h"
#include "shared/ports.h"

namespace qel {

class ProjectPaths : public PathService {
public:
    // front_end (may be null) is told of screen changes.
    ProjectPaths(std::filesystem::path project, EventLog& log, FrontEnd* front_end = nullptr)
        : m_project(std::move(project)), m_log(log), m_front_end(front_end) {}

    // Host path of a project-relative name ("Parameter\Program.ini"), entries matched
    // without regard to case; a name leaving the project fails with 52.
    std::string ResolvePath(const std::string& name) override;
    // Logged (`open-picture`: screen), then handed to the front end.
    void OpenPicture(int16_t screen) override;

private:
    std::filesystem::path m_project;
    EventLog& m_log;
    FrontEnd* m_front_end;
};

}  // namespace qel
