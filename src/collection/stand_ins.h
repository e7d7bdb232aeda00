// Every stand-in of the platform over one HMI project: the services and the data
// collection that serves their data links. The panel runtime and the picture tests share
// this wiring.
#pragma once

#include "collection/sheet_store.h"
#include "services/project.h"
#include "services/stand_ins.h"

namespace qel {

struct StandIns : ServiceStandIns {
    // The sheet and archive folders of config serve the data links.
    explicit StandIns(const ProjectConfig& config, FrontEnd* front_end = nullptr)
        : ServiceStandIns(config, front_end), sheets(config.sheets, config.archive, events, log) {}

    // Every port, the data links served by sheets.
    [[nodiscard]] Services services() { return ServiceStandIns::services(&sheets); }

    SheetStore sheets;
};

}  // namespace qel
