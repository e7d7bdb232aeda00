/*
 * Reads a whole INI file into the module's single set of tables and answers lookups from them.
 * OpenIni fills the tables, FindeIniEintrag searches them, and the InputIni functions convert what
 * it finds. Sections refer to their entries by a range of indexes, and both are counted from 1.
 * Each OpenIni must be followed by CloseIni before another file can be loaded, even when the open
 * failed.
 */
#include "shared/ini_table.h"

#include <memory>

#include "base/text.h"
#include "shared/module.h"
#include "shared/procedure.h"

namespace qel {

namespace {

// Reads the lines into the tables. Failures are not caught here: they pass to the
// caller of OpenIni. A header or entry beyond the tables' capacity stops the reading
// with Subscript out of range, naming the file as the caller named it; what was read
// before it stays in the tables.
void read_tables(IniTableState& st, LineReader& reader, const std::string& file_name) {
    std::string line;
    while (reader.ReadLine(line)) {
        // Brackets are tested before "=", and may stand anywhere in the line: "  [A] x" opens
        // section "A". A line with "[" but no "]" after it is skipped.
        size_t open = line.find('[');
        if (open != std::string::npos) {
            size_t close = line.find(']', open + 1);
            if (close == std::string::npos) continue;
            if (st.section_count >= IniTableState::kMaxSections)
                raise_at(err::Subscript, file_place(file_name, line.substr(open + 1, close - open - 1)));
            ++st.section_count;
            // The vectors only grow and keep records from earlier files, so every field of a
            // reused record has to be set again below.
            if (st.sections.size() <= static_cast<size_t>(st.section_count)) st.sections.resize(st.section_count + 1);
            IniSection& s = st.sections[static_cast<size_t>(st.section_count)];
            s.name = line.substr(open + 1, close - open - 1);
            s.upper_name = to_upper(s.name);
            // The range starts at the next entry to come. After 3 entries first is 4, and two more
            // entries move last to 5; with none, last stays 0 and the range is empty.
            s.first = static_cast<int16_t>(st.entry_count + 1);
            s.last = 0;
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". Spaces are kept
        // on both sides and count when keys are compared.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (st.entry_count >= IniTableState::kMaxEntries)
            raise_at(err::Subscript, file_place(file_name, st.sections[static_cast<size_t>(st.section_count)].name,
                                                line.substr(0, eq)));
        ++st.entry_count;
        if (st.entries.size() <= static_cast<size_t>(st.entry_count)) st.entries.resize(st.entry_count + 1);
        IniEntry& e = st.entries[static_cast<size_t>(st.entry_count)];
        e.key = line.substr(0, eq);
        e.upper_key = to_upper(e.key);
        e.value = line.substr(eq + 1);
        // Before the first header the section count is 0, so the entry extends record 0.
        st.sections[static_cast<size_t>(st.section_count)].last = st.entry_count;
    }
}

}  // namespace

bool OpenIni(Module& module, const std::string& file_name, bool resolve_path, bool message) {
    Procedure p(module, "OpenIni");
    IniTableState& st = module.ini;
    bool result = false;
    // A name that cannot be resolved must not leave the previous file's path in place.
    p.step([&] {
        st.loaded_path.clear();
        st.loaded_path = resolve_path ? module.paths().ResolvePath(file_name) : file_name;
    });
    // Reset before the loaded check: an OpenIni without a preceding CloseIni returns false and
    // leaves lookups with nothing to find.
    st.section_count = 0;
    st.entry_count = 0;
    if (st.loaded) return false;
    if (st.sections.empty()) st.sections.resize(1);
    // Record 0 must exist before reading, since entries ahead of a header are written to it.
    st.sections[0] = IniSection{"", "", 1, 0};

    std::unique_ptr<LineReader> reader;
    // A null reader is treated like a failed open.
    if (!attempt([&] { reader = module.files().OpenText(st.loaded_path); }) || !reader) {
        p.step([&] {
            if (message) module.messages().MsgBox("File '" + st.loaded_path + "' not found");
        });
        // Also set for a missing file, so CloseIni is due after this path too.
        st.loaded = true;
        return false;
    }
    try {
        read_tables(st, *reader, file_name);
    } catch (...) {
        // The file is released as the failure passes on; CloseIni is still expected.
        st.loaded = true;
        throw;
    }
    reader.reset();
    result = true;
    st.loaded = true;
    return result;
}

std::string FindeIniEintrag(Module& module, const std::string& section, const std::string& key, bool message) {
    Procedure p(module, "FindeIniEintrag");
    const IniTableState& st = module.ini;
    std::string result;
    bool found = false;
    p.step([&] {
        const std::string upper_section = to_upper(section);
        const std::string upper_key = to_upper(key);
        // The counts are capped by the vectors' sizes. Before any OpenIni the sections vector is
        // empty, the cap is -1 and the loop does not run.
        const int sections = std::min<int>(st.section_count, static_cast<int>(st.sections.size()) - 1);
        const int entries = std::min<int>(st.entry_count, static_cast<int>(st.entries.size()) - 1);
        // Starts at 1, so entries ahead of the first header are not found.
        for (int s = 1; s <= sections; ++s) {
            const IniSection& sec = st.sections[static_cast<size_t>(s)];
            if (sec.upper_name != upper_section) continue;
            for (int e = std::max<int>(sec.first, 1); e <= std::min<int>(sec.last, entries); ++e) {
                // The first match wins when a key is repeated within the section.
                if (st.entries[static_cast<size_t>(e)].upper_key == upper_key) {
                    result = st.entries[static_cast<size_t>(e)].value;
                    found = true;
                    break;
                }
            }
            break;  // the first section of that name is the one searched
        }
    });
    // A separate step, so the message still appears when the search itself failed.
    p.step([&] {
        if (!found && message)
            module.messages().MsgBox("Section [" + section + "] or Entry '" + key + "' in file '" + st.loaded_path +
                                     "' not found");
    });
    return result;
}

std::string InputIniString(Module& module, const std::string& section, const std::string& key, bool message) {
    Procedure p(module, "InputIniString");
    std::string result;
    p.step([&] { result = FindeIniEintrag(module, section, key, message); });
    return result;
}

bool InputIniBoolean(Module& module, const std::string& section, const std::string& key, bool message) {
    Procedure p(module, "InputIniBoolean");
    bool result = false;
    // Only "true" in any letter case counts; "1", "true " with a trailing space, or a missing
    // entry give false.
    p.step([&] { result = to_upper(FindeIniEintrag(module, section, key, message)) == "TRUE"; });
    return result;
}

void CloseIni(Module& module) {
    Procedure p(module, "CloseIni");
    // Only the flag is cleared: the tables stay filled and lookups keep answering until the next
    // OpenIni.
    p.step([&] { module.ini.loaded = false; });
}

}  // namespace qel
