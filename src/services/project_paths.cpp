/*
 * Resolves names against the project folder through DriveMap, and passes screen changes to the log
 * and then to any front end.
 */
#include "services/project_paths.h"

#include "services/host_paths.h"

namespace qel {

std::string ProjectPaths::ResolvePath(const std::string& name) {
    return DriveMap::resolve_in(m_project, name).string();
}

void ProjectPaths::OpenPicture(int16_t screen) {
    m_log.add("open-picture", {{"screen", Value::number(screen)}});
    if (m_front_end) m_front_end->open_picture(screen);
}

}  // namespace qel
