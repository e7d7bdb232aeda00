// The private-profile functions over any file: a key written reads back, every other
// key reads as before, and a refused write leaves the file as it was.
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "fuzz_support.h"
#include "services/host_paths.h"
#include "services/private_profile.h"

using namespace qel;

namespace {

// The scratch folder every name resolves in.
DriveMap drives;

// Names and values of letters, digits and a few marks, so that what is written reads
// back byte for byte; the file itself is any bytes.
std::string plain(const std::string& s, size_t max) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-') out += c;
    return out.substr(0, max);
}

// The buffers are made once: clearing 36 KiB for every call took most of a run's time.
std::vector<std::string> names(const char* section, const char* file) {
    static std::vector<char> buffer(1 << 15);
    unsigned long n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(),
                                               static_cast<unsigned long>(buffer.size()), file, drives);
    std::vector<std::string> out;
    for (size_t i = 0; i < n;) {
        std::string name(buffer.data() + i);
        i += name.size() + 1;
        out.push_back(std::move(name));
    }
    return out;
}

std::string get(const std::string& section, const std::string& key, const char* file) {
    static std::vector<char> buffer(1 << 12);
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01missing", buffer.data(),
                             static_cast<unsigned long>(buffer.size()), file, drives);
    return buffer.data();
}

// The (section, key) pairs the file lists, by upper-case names, with their values: the
// first kKeysCompared of the other sections, and every key of the written section. Each read loads the
// file again, so comparing every key of a large input would take the run's time for no
// more coverage.
constexpr size_t kKeysCompared = 4;

std::map<std::pair<std::string, std::string>, std::string> keys(const char* file, const std::string& written) {
    std::map<std::pair<std::string, std::string>, std::string> out;
    size_t taken = 0;
    for (const std::string& s : names(nullptr, file)) {
        const bool own = to_upper(trim(s)) == to_upper(written);
        for (const std::string& k : names(s.c_str(), file)) {
            if (!own && taken >= kKeysCompared) break;
            out.emplace(std::pair(to_upper(trim(s)), to_upper(trim(k))), get(s, k, file));
            if (!own) ++taken;  // so that before and after the write the same keys are taken
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        drives.set_project(fuzz::scratch_dir());
        return true;
    }();
    (void)mapped;
    fuzz::Parts parts(data, size);
    std::string section = plain(parts.next(), 40);
    std::string key = plain(parts.next(), 40);
    const std::string value = plain(parts.next(), 80);
    if (section.empty()) section = "S";
    if (key.empty()) key = "K";
    const std::string bytes(parts.rest());
    fuzz::write_bytes(fuzz::scratch_dir() / "p.ini", bytes);
    const char* file = "p.ini";

    auto before = keys(file, section);
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file, drives)) {
        std::ifstream in(fuzz::scratch_dir() / "p.ini", std::ios::binary);
        std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (now != bytes) fuzz::fail("a refused write changed the file");
        return 0;
    }
    if (get(section, key, file) != value) fuzz::fail("[" + section + "] " + key + " does not read back");
    auto after = keys(file, section);
    const auto written = std::pair(to_upper(section), to_upper(key));
    for (const auto& [name, old] : before) {
        if (name == written) continue;
        auto it = after.find(name);
        if (it == after.end()) fuzz::fail("[" + name.first + "] " + name.second + " is gone");
        if (it->second != old) fuzz::fail("[" + name.first + "] " + name.second + " changed");
    }
    return 0;
}
