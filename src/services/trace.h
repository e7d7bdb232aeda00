// The data collection's trace log: appends each line to the project's trace file
// ([Trace] File) and logs it (`trace`: line, without its line break).
#pragma once

#include <filesystem>
#include <string>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

class FileTraceLog : public TraceLog {
public:
    // An empty file: the lines are only logged.
    FileTraceLog(std::filesystem::path file, EventLog& log) : m_file(std::move(file)), m_log(log) {}
    // Fails with Path not found (76) when the file cannot be appended to (the line is logged all the same).
    void Write(const std::string& line) override;

private:
    std::filesystem::path m_file;
    EventLog& m_log;
};

}  // namespace qel
