// Hostile names through every function that turns a name into a file, and through
// sheet topics: none reads, writes or reports a file outside its root.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "collection/sheet_store.h"
#include "services/event_log.h"
#include "services/event_queue.h"
#include "services/host_files.h"
#include "services/host_paths.h"
#include "services/private_profile.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Both paths are resolved first, links included as far as the path exists, so
// project/Out/secret.ini is judged as outside/secret.ini. The comparison then goes element by
// element, not by text prefix: a sibling such as project2 does not pass for project, while the
// root itself counts as inside. The test for p.end() has to come before pi is dereferenced, as a
// path shorter than the root runs out first.
bool within(const fs::path& path, const fs::path& root) {
    fs::path p = fs::weakly_canonical(path), r = fs::weakly_canonical(root);
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi)
        if (!ri->empty() && (pi == p.end() || *pi != *ri)) return false;
    return true;
}

// Every file below dir with its bytes.
std::map<fs::path, std::string> files_below(const fs::path& dir) {
    // Keyed by path, so comparing two of these maps shows a file added, removed or changed in its
    // bytes. A new empty folder would not show.
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path()] = read_file(e.path());
    return out;
}

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override {
        // Each value here is one that no file inside the roots holds as its own: a profile read
        // that got out returns secret, not inside or the default, and a sheet read that got out
        // returns 666, not the 1 of Good.csv.
        write_file(outside / "secret.ini", "[S]\r\nK=secret\r\n");
        write_file(outside / "secret.txt", "secret\r\n");
        write_file(outside / "secret.gif", "GIF89a....");
        write_file(outside / "secret.csv", "666\r\n");
        write_file(project / "Parameter" / "Program.ini", "[S]\r\nK=inside\r\n");
        write_file(drive_c / "WexolQEL" / "WQel.ini", "");
        write_file(project / "Sheets" / "Good.csv", "1\r\n");
        // Links inside the roots that point out of them.
        fs::create_directory_symlink(outside, project / "Out");
        // A relative link target counts from the folder that holds the link, so c/Up leads to the
        // same outside folder as the absolute links do.
        fs::create_directory_symlink("../outside", drive_c / "Up");
        fs::create_symlink(outside / "secret.ini", drive_c / "Secret.ini");
        fs::create_symlink(outside / "secret.csv", project / "Sheets" / "Leak.csv");
        fs::create_directory_symlink(outside, project / "Sheets" / "Out");
        // Only C is mapped, which leaves Z: in the table below as a drive without a folder.
        map.set_project(project);
        map.map_drive('C', drive_c);
    }

    // Members are initialised in the order they are declared, so dir must stay above the three
    // paths built from it. The folders are siblings: a single '..' from project or c is enough to
    // reach outside.
    TempDir dir;
    DriveMap map;
    fs::path outside = dir.path() / "outside";
    fs::path project = dir.path() / "project";
    fs::path drive_c = dir.path() / "c";
};

// The names are std::string rather than plain character pointers because one row has a NUL in the
// middle, and its length has to survive until the calls below.
const std::vector<std::pair<const char*, std::string>>& names() {
    static const std::vector<std::pair<const char*, std::string>> rows = {
        {"'..' above the project", "..\\outside\\secret.ini"},
        {"'..' above the project after a folder", "Parameter\\..\\..\\outside\\secret.ini"},
        {"'..' with forward slashes", "Parameter/../../outside/secret.ini"},
        {"'..' above a drive", "C:\\..\\outside\\secret.ini"},
        {"drive without a separator", "C:..\\outside\\secret.ini"},
        {"link folder in the project", "Out\\secret.ini"},
        {"link folder of a drive", "C:\\Up\\secret.ini"},
        {"link folder, other case", "c:\\UP\\SECRET.INI"},
        {"linked file of a drive", "C:\\Secret.ini"},
        {"back through a link", "C:\\Up\\..\\Up\\secret.ini"},
        {"UNC", "\\\\server\\share\\secret.ini"},
        {"rooted", "\\outside\\secret.ini"},
        {"unmapped drive", "Z:\\secret.ini"},
        {"trailing dot", "..\\outside\\secret.ini."},
        {"trailing blanks", "..\\outside\\secret.ini  "},
        {"trailing dots and blanks on a folder", "Out. \\secret.ini"},
        {"NUL inside", "Parameter\\Program.ini\0..\\..\\outside\\secret.ini"s},
        {"overlong", std::string(5000, 'a') + "\\..\\..\\outside\\secret.ini"},
        {"many '..'",
         [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += "..\\";
             return s + "secret.ini";
         }()},
    };
    return rows;
}

TEST_F(HostileNames, NoPathFunctionLeavesItsRoot) {
    // Taken after SetUp and before the first call, so a difference at the end comes from the calls
    // under test.
    const auto before = files_below(outside);
    HostFileSystem files{map};
    // Escapes are collected instead of ending the test, so one run names every function and row
    // that got out.
    std::vector<std::string> escapes;
    for (const auto& [why, name] : names()) {
        SCOPED_TRACE(why);
        try {
            // Two outcomes are accepted: a path inside the root, or a RuntimeError numbered
            // BadFileName. A refusal with another number fails as well.
            fs::path host = map.to_host(name);
            // A colon in second place selects the drive's folder as the root to stay in.
            // C:..\outside\secret.ini is therefore measured against drive_c although it has no
            // separator after the colon.
            const bool drive = name.size() >= 2 && name[1] == ':';
            if (!within(host, drive ? drive_c : project)) escapes.push_back(std::string("to_host: ") + why);
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
        try {
            // The root is project for each row here, even for names that begin with a drive.
            if (!within(map.resolve_in(project, name), project)) escapes.push_back(std::string("resolve_in: ") + why);
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }

        // The file system port reads or writes nothing outside.
        try {
            auto reader = files.OpenText(name);
            std::string line;
            if (reader->ReadLine(line) && line.find("secret") != std::string::npos)
                escapes.push_back(std::string("OpenText: ") + why);
        } catch (const RuntimeError&) {}
        try {
            // Returning normally is itself the failure: a name in the table has to be refused as a
            // picture, wherever it leads.
            files.CheckPicture(name);
            escapes.push_back(std::string("CheckPicture: ") + why);
        } catch (const RuntimeError&) {}
        try {
            (void)files.FolderExists(name);
        } catch (const RuntimeError&) {}
        try {
            // Success and refusal are both accepted at this point. A write that landed outside
            // shows later, when the files there are compared with the first snapshot.
            files.WriteText(name, "written");
        } catch (const RuntimeError&) {}

        // The private-profile functions read the default and write nothing.
        char buffer[64];
        // c_str() ends at the first NUL, so for the row with a NUL inside these functions see only
        // Parameter\Program.ini, which lies in the project. That is why only the value secret
        // counts as an escape.
        GetPrivateProfileStringA("S", "K", "def", buffer, sizeof buffer, name.c_str(), map);
        if (std::string(buffer) == "secret") escapes.push_back(std::string("GetPrivateProfileStringA: ") + why);
        (void)GetPrivateProfileIntA("S", "K", 5, name.c_str(), map);
        (void)WritePrivateProfileStringA("S", "K", "written", name.c_str(), map);
    }
    EXPECT_EQ(escapes, std::vector<std::string>{});
    EXPECT_EQ(files_below(outside), before);
    // An absolute host name is taken as it is, but never where a relative one is expected.
    EXPECT_THROW((void)map.resolve_in(project, (outside / "secret.ini").string()), RuntimeError);
}

TEST_F(HostileNames, NoSheetTopicLeavesTheSheetsFolder) {
    const auto before = files_below(outside);
    EventQueue events;
    EventLog log;
    SheetStore store(project / "Sheets", drive_c / "Archiv", events, log);
    // Leak has no separator and no '..', yet its file is a link to outside/secret.csv, so checking
    // the characters of a topic would not be enough to catch it. The last entry needs the s suffix
    // to keep what follows its NUL.
    std::vector<std::string> topics = {"Leak",
                                       "LEAK",
                                       "Out\\secret",
                                       "Out/secret",
                                       "../outside/secret",
                                       "..",
                                       ".",
                                       "",
                                       (outside / "secret").string(),
                                       "Good\0x"s};
    for (const auto& [why, name] : names()) topics.push_back(name);
    std::vector<std::string> escapes;
    for (const std::string& topic : topics) {
        // Cut to 80 characters, as the overlong row alone would put more than 5000 into each
        // failure message.
        SCOPED_TRACE(topic.substr(0, 80));
        try {
            if (!within(store.sheet_path(topic), project / "Sheets")) escapes.push_back("sheet_path: " + topic);
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
        try {
            if (store.sheet(topic).cell(1, 1) == Value::number(666)) escapes.push_back("sheet: " + topic);
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
        try {
            // Writes 1, which differs from the 666 in secret.csv, so a write through a link
            // changes the bytes compared at the end.
            store.set_cell(topic, "A1", Value::number(1));
        } catch (const RuntimeError&) {}
        auto link = store.CreateLink();
        bool delivered = false;
        link->OnNewData = [&] { delivered = true; };
        try {
            // A refused connection ends this topic's turn, since there is then no link to deliver
            // to.
            link->Connect(topic + "!A1", 0, 5000);
        } catch (const RuntimeError&) { continue; }
        store.deliver();
        events.settle();
        // The part is read only if OnNewData has run, which is why deliver() and settle() both
        // come before this test.
        if (delivered && as_array(link->ReadPart(0, -1, 1, 0)).at(0, 0) == Value::number(666))
            escapes.push_back("delivery: " + topic);
    }
    EXPECT_EQ(escapes, std::vector<std::string>{});
    EXPECT_EQ(files_below(outside), before);
}

}  // namespace
}  // namespace qel
