// The table reader: any file loads within its tables; only a capacity stop (9) passes
// to the caller.
#include "shared/ini_table.h"
#include "fuzz_support.h"
#include "services/host_files.h"
#include "shared/module.h"

using namespace qel;

// The input is a section, a NUL, a key, a NUL and then the bytes of the file. With fewer than two
// NULs the file is written empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (fuzz::scratch_dir() / "table.ini").string();
    fuzz::Parts parts(data, size);
    const std::string section = parts.next();
    const std::string key = parts.next();
    fuzz::write_bytes(file, parts.rest());
    static const DriveMap drives;
    HostFileSystem files{drives};
    Services services;
    services.files = &files;
    Module module(services);
    // After a capacity stop the run goes on, so the checks and lookups below also meet the tables
    // as a broken-off load leaves them.
    try {
        (void)OpenIni(module, file, false, false);
    } catch (const RuntimeError& e) {
        if (e.number != err::Subscript) fuzz::fail("load failed with " + std::to_string(e.number));
    }
    // A table filled exactly to its limit passes. The lookups that follow stand outside the try,
    // so an error thrown by one of them ends the run.
    if (module.ini.section_count > IniTableState::kMaxSections || module.ini.entry_count > IniTableState::kMaxEntries)
        fuzz::fail("tables overrun");
    (void)FindeIniEintrag(module, section, key, false);
    (void)InputIniString(module, section, key, false);
    (void)InputIniBoolean(module, section, key, false);
    CloseIni(module);
    return 0;
}
