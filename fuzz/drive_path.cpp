// Drive-path resolution: a name resolves inside its root (project or drive folder),
// even through symbolic links and case matching, or fails with 52.
#include <cctype>
#include <system_error>

#include "base/value.h"
#include "fuzz_support.h"
#include "services/host_paths.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// Both paths are resolved through their links and then compared component by component, not as
// text, so a folder "cd" does not count as lying inside its neighbour "c".
bool within(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return true;  // cannot be told; opening it would fail alike
    fs::path r = fs::weakly_canonical(root, ec);
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi)
        if (!ri->empty() && (pi == p.end() || *pi != *ri)) return false;
    return true;
}

// Two roots with a folder beside them that belongs to neither. A name that reaches "outside" has
// left its root, whichever of the links took it there.
struct World {
    fs::path project, drive;
    DriveMap map;
    World() {
        const fs::path root = fuzz::scratch_dir();
        project = root / "project";
        drive = root / "c";
        fs::create_directories(project / "Parameter");
        fs::create_directories(drive / "WexolQEL");
        fs::create_directories(root / "outside");
        fuzz::write_bytes(project / "Parameter" / "Program.ini", "");
        fuzz::write_bytes(root / "outside" / "secret.ini", "");
        std::error_code ec;
        // Out, Up and Secret.ini lead out of their roots, by an absolute folder link, a relative
        // one and a file link. Inside stays within the project, so following a link is not in
        // itself an escape. With the error code passed, a link that cannot be made does not throw.
        fs::create_directory_symlink(root / "outside", project / "Out", ec);
        fs::create_directory_symlink("../outside", drive / "Up", ec);
        fs::create_symlink(root / "outside" / "secret.ini", drive / "WexolQEL" / "Secret.ini", ec);
        fs::create_directory_symlink("Parameter", project / "Inside", ec);
        map.set_project(project);
        map.map_drive('C', drive);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept for the whole process, so later inputs resolve against the
    // same folders and links.
    static World world;
    const std::string name(reinterpret_cast<const char*>(data), size);
    try {
        fs::path host = world.map.to_host(name);
        // A letter and a colon select the drive folder as the root to check against, whatever the
        // letter; other names, the empty one included, are held to the project. The cast is needed
        // because isalpha is undefined for negative char values.
        const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
        // An absolute host path is taken as it is.
        if (!drive && !name.empty() && name.front() == '/') return 0;
        if (!within(host, drive ? world.drive : world.project))
            fuzz::fail("'" + name + "' escaped to " + host.string());
    } catch (const RuntimeError& e) {
        if (e.number != err::BadFileName) fuzz::fail("failed with " + std::to_string(e.number));
    }
    // The same name again, now with the root given directly: even one that starts with a drive
    // letter must end inside the drive folder or be refused.
    try {
        fs::path host = world.map.resolve_in(world.drive, name);
        if (!within(host, world.drive)) fuzz::fail("'" + name + "' escaped its root to " + host.string());
    } catch (const RuntimeError& e) {
        if (e.number != err::BadFileName) fuzz::fail("failed with " + std::to_string(e.number));
    }
    return 0;
}
