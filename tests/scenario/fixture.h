// A small HMI project of machine 1 ("Wrapper A", topic MAC01) with the standard
// picture, made in a temporary folder for each test, and a way to run qel-panel.
#pragma once

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_project.h"

namespace qel::scenario_test {

namespace fs = std::filesystem;

using testing::read_file;
using testing::write_file;

class Project {
public:
    Project() {
        write_file(dir() / "Runtime.ini",
                   "[Screen]\nTwipsPerPixelX=15\nTwipsPerPixelY=15\n"
                   "[Drives]\nC=drive_c\nD=drive_d\n"
                   "[DataCollection]\nSheets=Sheets\nArchive=drive_d/Archiv\n"
                   "[Languages]\nCurrent=1\n1=English\n2=Deutsch\n"
                   "[Variables]\nCh-1.intern<.ocxname>=\"\"\nCh-1.intern<.aktuelle_maschine>=1\n"
                   "Ch-1.intern<.angewaehlteschicht>=1\nCh-1.param_client<.bildkennung>=0\n"
                   "Ch-1.param_client<.hinter_bde>=false\nCh-1.param_client<.arabisch>=false\n"
                   "Ch-1.param_client<.formatdatum>=1\nparameter<.aufloesung>=1280\n"
                   "parameter<.maschinenbez_1>=\"Wrapper A\"\nparameter<.maschinenanzahl>=1\n"
                   "tr1<.dateforarchive>=\"\"\n");
        write_file(dir() / "Parameter" / "Program.ini",
                   "[Machine1]\r\nQELMainPictureStatus=0\r\n[Project]\r\nNumberOfAlarms=300\r\nNumberOfRejects=20\r\n");
        write_file(dir() / "drive_c" / "WexolQEL" / "WQel.ini",
                   "[M01]\r\nTopic=MAC01\r\n[GENERAL]\r\nArchivDir=d:\\Archiv\r\nArchivMaxAgeInDays=30\r\n");
        write_file(dir() / "QEL_MainPictureExt" / "QEL_MainPictureExt.ini",
                   "[Machine1]\r\nF1=true\r\n[Footer]\r\nF1=Standard\\F1_1280.gif\r\n");
        write_file(dir() / "Texts" / "1.txt", "QEL_MainPicture.0=Production data\nQEL_MainPicture.10=Target\n");
        write_file(dir() / "Texts" / "2.txt", "QEL_MainPicture.0=Produktionsdaten\nQEL_MainPicture.10=Soll\n");
        // The archive key's symbol; the other pictures are missing (their messages are logged).
        write_file(dir() / "QEL_MainPictureExt" / "QEL_MainPictureExtMore_1280.gif",
                   std::string("GIF89a\x01\x00\x01\x00", 10));
        fs::create_directories(dir() / "Sheets");
    }

    [[nodiscard]] const fs::path& dir() const { return m_dir.path(); }
    void write(const std::string& relative, const std::string& bytes) const { write_file(dir() / relative, bytes); }

private:
    testing::TempDir m_dir;
};

// The demo project of the source tree, to read in place.
inline fs::path demo_project() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "demo-project";
}

struct PanelRun {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

#ifdef QEL_PANEL
// qel-panel with these arguments (already quoted for the shell), off screen.
inline PanelRun run_panel(const std::string& arguments) {
    std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(QEL_PANEL) + "' " + arguments + " 2>&1";
    PanelRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
#endif

}  // namespace qel::scenario_test
