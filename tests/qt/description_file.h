// A help description file as the requesters write it, for help_areas() to read; removed
// when the test is done with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qel {

struct DescriptionFile {
    std::filesystem::path path;
    explicit DescriptionFile(const std::string& text)
        : path(std::filesystem::temp_directory_path() / ("qel-help-" + std::to_string(getpid()) + ".txt")) {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~DescriptionFile() { std::filesystem::remove(path); }
    DescriptionFile(const DescriptionFile&) = delete;
    DescriptionFile& operator=(const DescriptionFile&) = delete;
};

}  // namespace qel
