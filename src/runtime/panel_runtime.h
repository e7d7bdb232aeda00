// The whole panel, headless: the runtime's services over one HMI project, the
// Module wired with them, and the host control the runtime places on its screen.
// The GUI and the scenario runner drive it; both see the same model.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/archive.h"
#include "runtime/project.h"
#include "runtime/stand_ins.h"
#include "shared/module.h"

namespace qel {

class MainPicture;
class Control;
class Footer;
class ShiftSelect;

class PanelRuntime {
public:
    // Maps the project's drives in process_drive_map(), defines the [Variables] and
    // sets the screen's twips per pixel. gui_messages: where message boxes are shown
    // (headless: none, every box is answered with OK).
    explicit PanelRuntime(ProjectConfig config, MessageService* gui_messages = nullptr);
    ~PanelRuntime();
    PanelRuntime(const PanelRuntime&) = delete;
    PanelRuntime& operator=(const PanelRuntime&) = delete;

    Module& module() { return m_module; }
    EventLog& log() { return m_stand_ins.log; }
    VariableStore& variables() { return m_stand_ins.variables; }
    SheetStore& sheets() { return m_stand_ins.sheets; }
    EventQueue& events() { return m_stand_ins.events; }
    LanguageStore& texts() { return m_stand_ins.texts; }
    ErrorList& errors() { return m_stand_ins.errors; }
    ProjectPaths& paths() { return m_stand_ins.paths; }
    [[nodiscard]] const ProjectConfig& config() const { return m_config; }

    // nullptr before start and after terminate.
    [[nodiscard]] MainPicture* host() const { return m_host.get(); }

    // Marks the log's start, creates the host (ending one that runs), Initialize, Show, settle.
    void start();
    // The host's Terminate, then the host is destroyed; pending events run.
    void terminate();
    // Every connected link raises OnNewData once, then pending events run.
    void deliver();
    // Sheets changed on disk notify their links, then pending events run.
    void refresh();
    // Runs pending events until none are left; logs `settle-limit` when the queue's
    // bound stopped a feedback loop.
    void settle();

    // A control by its full path ("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(3)").
    [[nodiscard]] Control* find(std::string_view path) const;
    // Presses the key at path, then pending events run; false when there is no key there.
    bool click(std::string_view path);
    // The shown picture's footer raises TasteClick(key); then, when the key's
    // KeyScreen is a screen (not 10000), OpenPicture of it; pending events run.
    void footer(int key);
    // The selector raises Ergebnis with result ("" = cancelled); pending events run.
    void select(const std::string& result);
    // The current language of the texts becomes number; the header raises SpracheGeandert.
    void language(int number);
    // What the selector offers now: its archive folder and machine name, and the days
    // of "C:\WexolQEL\WQel.ini" [GENERAL] ArchivMaxAgeInDays (missing or negative: 150).
    std::vector<ArchivedShift> archived_shifts();

    // The footer and the selector of the shown picture (nullptr when there is none).
    [[nodiscard]] Footer* footer_control() const;
    [[nodiscard]] ShiftSelect* selector() const;

private:
    ProjectConfig m_config;
    StandIns m_stand_ins;
    Module m_module;
    std::unique_ptr<MainPicture> m_host;  // last: destroyed before the services it uses
};

}  // namespace qel
