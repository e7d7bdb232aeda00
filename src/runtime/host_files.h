// The platform's files on the host: names through process_drive_map(), single-byte
// (Windows-1252) text at the file, UTF-8 inside.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared/ports.h"

namespace qel {

class HostFileSystem : public FileSystem {
public:
    // False for a missing folder; a name that leaves its root fails with 52.
    bool FolderExists(const std::string& path) override;
    // Lines end at CR, CR LF or LF; a missing or unreadable file fails with 53.
    std::unique_ptr<LineReader> OpenText(const std::string& path) override;
    // 53 for a missing file; 481 unless it starts as a BMP, GIF, PNG or JPEG file.
    void CheckPicture(const std::string& path) override;
    // Replaces the file atomically; 76 when its folder is missing, 75 when it cannot be written.
    void WriteText(const std::string& path, const std::string& content) override;
};

// Writes bytes to a temporary file beside target and renames it over target, so
// target is either the old or the new file, never a part. False when it failed
// (target then is unchanged).
[[nodiscard]] bool replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace qel
