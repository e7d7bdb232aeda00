/*
 * Writes each trace line twice, first to the event log and then to the trace file.
 */
#include "services/trace.h"

#include <system_error>

#include "services/host_files.h"

namespace qel {

void FileTraceLog::Write(const std::string& line) {
    // Trailing breaks are stripped so that the file gets exactly one CRLF per call.
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    m_log.add("trace", {{"line", Value::text(bare)}});
    if (m_file.empty()) return;
    std::error_code ec;
    if (m_file.has_parent_path()) std::filesystem::create_directories(m_file.parent_path(), ec);
    if (!append_to_file(m_file, bare + "\r\n")) raise(err::PathNotFound);
}

}  // namespace qel
