// Every stand-in of the platform over one HMI project: the services and the data
// collection that serves their data links. The panel runtime and the picture tests share
// this wiring.
#pragma once

#include <memory>

#include "collection/broker_sheets.h"
#include "collection/sheet_store.h"
#include "services/project.h"
#include "services/stand_ins.h"

namespace qel {

struct StandIns : ServiceStandIns {
    // The sheet and archive folders of config serve the data links, or, with the broker
    // source, the plant broker (failing with PlantLinkError when its settings cannot work).
    explicit StandIns(const ProjectConfig& config, FrontEnd* front_end = nullptr)
        : ServiceStandIns(config, front_end),
          sheets(config.sheets, config.archive, broker_source(config, log), events, log),
          broker(dynamic_cast<BrokerSheets*>(&sheets.source())) {
        if (broker) archive.add_names([b = broker] { return b->archived_names(); });
    }

    // Every port, the data links served by sheets.
    [[nodiscard]] Services services() { return ServiceStandIns::services(&sheets); }

    SheetStore sheets;
    BrokerSheets* broker;  // the source of sheets, when it is the plant broker; else null

private:
    static std::unique_ptr<SheetSource> broker_source(const ProjectConfig& config, EventLog& log) {
        if (!config.broker_source) return nullptr;
        return std::make_unique<BrokerSheets>(
            BrokerSettings{config.broker, config.broker_prefix, config.broker_ca_file, config.credentials}, log);
    }
};

}  // namespace qel
