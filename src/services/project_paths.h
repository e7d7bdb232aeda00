// The runtime's project object: names relative to the HMI project, screen changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

class ProjectPaths : public PathService {
public:
    ProjectPaths(std::filesystem::path project, EventLog& log) : m_project(std::move(project)), m_log(log) {}

    // Host path of a project-relative name ("Parameter\Program.ini"), entries matched
    // without regard to case; a name leaving the project fails with 52.
    std::string ResolvePath(const std::string& name) override;
    // Logged (`open-picture`: screen), then handed to on_open_picture.
    void OpenPicture(int16_t screen) override;

    std::function<void(int16_t)> on_open_picture;

private:
    std::filesystem::path m_project;
    EventLog& m_log;
};

}  // namespace qel
