// The whole panel, headless: the runtime's services over one HMI project, the
// Module wired with them, and the host control the runtime places on its screen.
// The GUI and the scenario runner drive it; both see the same model.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collection/stand_ins.h"
#include "runtime/report.h"
#include "services/archive.h"
#include "services/project.h"
#include "shared/front_end.h"
#include "shared/module.h"

namespace qel {

class MainPicture;
class MainPictureEffi;
class Control;
class Footer;
class ShiftSelect;
class Insight;
struct InsightState;

// The picture width for a screen of width x height pixels: the largest of 1280 x 1024,
// 1024 x 768 and 800 x 600 that fits (800 when none does).
[[nodiscard]] int picture_width_for(int width, int height);

// How current the shown shift's data is.
struct Freshness {
    enum class State { None, Live, Stale, Archived, NoData };
    State state = State::None;  // None: no shift data is linked
    int shift = 0;              // the shift's number (of an archived shift too; 0 when unknown)
    // Date-time of the live data: its sheet file's modification time, on the runtime's clock.
    double last_change = 0;
    std::string cause;  // NoData: why ("No sheet MAC01_1d", "MAC01_1d Q2: not a number")
};

// The data status as the header shows it and the dump carries it.
struct DataStatus {
    std::string state;  // "live", "stale", "offline", "disconnected", "archived" or "no-data"
    double since = 0;   // date-time of the live data; 0: none
    std::string text;   // the header's text ("" while the data is live)
};

class PanelRuntime {
public:
    // Defines the [Variables] and sets the screen's twips per pixel; the project's
    // drives are this runtime's own. front_end: what shows message boxes, browsers,
    // other screens and the help (headless: none; every box is answered with OK, the
    // headless browsers load the pages); it must outlive the runtime. Without a picture
    // width in [Variables], parameter<.aufloesung> is 1280 until fit_screen() chooses
    // one; the direction variable follows the current language.
    explicit PanelRuntime(ProjectConfig config, FrontEnd* front_end = nullptr);
    ~PanelRuntime();
    PanelRuntime(const PanelRuntime&) = delete;
    PanelRuntime& operator=(const PanelRuntime&) = delete;

    Module& module() { return m_module; }
    EventLog& log() { return m_stand_ins.log; }
    VariableStore& variables() { return m_stand_ins.variables; }
    SheetStore& sheets() { return m_stand_ins.sheets; }
    // The plant broker the sheets come from (its state for the quality marks); null for the folder.
    [[nodiscard]] const BrokerSheets* broker() const { return m_stand_ins.broker; }
    EventQueue& events() { return m_stand_ins.events; }
    LanguageStore& texts() { return m_stand_ins.texts; }
    ErrorList& errors() { return m_stand_ins.errors; }
    ProjectPaths& paths() { return m_stand_ins.paths; }
    HeadlessBrowsers& browsers() { return m_stand_ins.browsers; }
    HelpDesk& help() { return m_stand_ins.help; }
    [[nodiscard]] const ProjectConfig& config() const { return m_config; }

    // The time freshness is judged by (a date-time value); the local clock by default,
    // the simulator's when it plays the machine.
    void set_clock(std::function<double()> clock) { m_clock = std::move(clock); }
    [[nodiscard]] double now() const { return m_clock ? m_clock() : 0; }
    [[nodiscard]] const Freshness& freshness() const { return m_freshness; }
    // The topic of the shown shift's sheet ("" while no shift data is linked).
    [[nodiscard]] const std::string& shown_topic() const { return m_watched_topic; }
    [[nodiscard]] DataStatus data_status();

    // Chooses parameter<.aufloesung> for a screen of width x height pixels, unless
    // Runtime.ini fixes it; a host that runs is built anew for a changed width. Returns
    // a warning when the fixed picture is larger than the screen, else "".
    std::string fit_screen(int width, int height);

    // From now on a report of every shift that ends is written (ShiftEndReports), its
    // PDF painted by pdf; the front end gives it.
    void set_report_writer(ReportPdfWriter pdf) {
        m_reports = std::make_unique<ShiftEndReports>(*this, std::move(pdf));
    }

    // nullptr before start and after terminate.
    [[nodiscard]] MainPicture* host() const { return m_host.get(); }
    // The efficiency picture while the host shows it (nullptr for the standard picture).
    [[nodiscard]] MainPictureEffi* efficiency_picture() const;

    // Marks the log's start, creates the host (ending one that runs), Initialize, Show, settle.
    void start();
    // The host's Terminate, then the host is destroyed; pending events run.
    void terminate();
    // Every connected link raises OnNewData once, then pending events run.
    void deliver();
    // Sheets changed on disk notify their links, then pending events run.
    void refresh();
    // With the broker source: waits (at most 5 s) until every retained sheet of the shown
    // machine has come; then, with either source, links whose cells changed are told and
    // pending events run.
    void sync();
    // Runs pending events until none are left; logs `settle-limit` when the queue's
    // bound stopped a feedback loop.
    void settle();

    // A control by its full path ("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(3)").
    [[nodiscard]] Control* find(std::string_view path) const;
    // Presses the key at path, then pending events run; false when there is no key there.
    bool click(std::string_view path);
    // Presses key, a control of the shown tree as a view handed it out; false when it is
    // no key of the tree (any more).
    bool click(const Control& key);
    // The shown picture's footer raises TasteClick(key); then, when the key's
    // KeyScreen is a screen (not 10000), OpenPicture of it; pending events run.
    // A key not in use does nothing (false).
    bool footer(int key);
    // KeyEnabled of the key; the footer's help key 21 is always in use.
    [[nodiscard]] bool footer_key_in_use(int key) const;
    // The selector raises Ergebnis with result ("" = cancelled); pending events run.
    // Nothing happens while it asks for no choice (false).
    bool select(const std::string& result);
    // The selector is visible and active: it asks the operator for a shift.
    [[nodiscard]] bool selector_shown() const;
    // The current language of the texts becomes number, kept for the next start beside
    // the operator's presets ("C:\WexolPresets.ini" [QEL_Panel] Language); the header raises
    // SpracheGeandert. When the writing direction changes with it,
    // Ch-1.param_client<.arabisch> follows and the screen is built anew (a new host).
    void language(int number);
    // What the selector offers now: its archive folder and machine name (before it first
    // opened, those the picture will give it), and the days of "C:\WexolQEL\WQel.ini"
    // [GENERAL] ArchivMaxAgeInDays (missing or negative: 150).
    std::vector<ArchivedShift> archived_shifts();

    // What the front end shows of the HMI variables, read afresh at each call. The picture
    // width (parameter<.aufloesung>; 1280 when it cannot be read).
    [[nodiscard]] int picture_width();
    // The direction the picture is built with (Ch-1.param_client<.arabisch>; the current
    // language's when it is empty or cannot be read).
    [[nodiscard]] bool right_to_left();
    // The designation of the current machine (parameter<.maschinenbez_N> of
    // Ch-1.intern<.aktuelle_maschine>); "" when either cannot be read.
    [[nodiscard]] std::string machine_designation();
    // The panel's date format (Ch-1.param_client<.formatdatum>; 1 when it is empty or
    // cannot be read), as format_date() takes it.
    [[nodiscard]] int date_format();
    // The shift the picture shows when it starts (Ch-1.intern<.angewaehlteschicht>).
    void open_on_shift(int shift);
    // The machine the machine key leads to, when screen is the one it asks for
    // (1000 + 100 x machine + 9) on a panel of more than one machine
    // (parameter<.maschinenanzahl>): the next, after the last the first; 0 for any other
    // screen. Example: machine 3 of 3, screen 1309 -> 1.
    [[nodiscard]] int machine_after(int screen);
    // Shows machine (Ch-1.intern<.aktuelle_maschine>) on a new main picture.
    void show_machine(int machine);

    // The info panel's formulas shown with this shift's numbers put in (formula_numbers.h)
    // rather than in letters: the front end's switch, off at start, kept across hosts.
    [[nodiscard]] bool formula_numbers() const { return m_formula_numbers; }
    void show_formula_numbers(bool on) { m_formula_numbers = on; }

    // The previous shift beside the shown one, as the front end draws it over the
    // efficiency picture (null while that is not shown); follows the data at each call.
    const InsightState* insight();

    // The footer and the selector of the shown picture (nullptr when there is none).
    [[nodiscard]] Footer* footer_control() const;
    [[nodiscard]] ShiftSelect* selector() const;

private:
    // Ch-1.param_client<.arabisch> as the current language runs; true when it changed.
    bool follow_direction();
    // A picture width between 800 and 1280 other than those three is refused with one
    // message; the panel then runs at 1280, or at what fit_screen() chooses.
    void refuse_unknown_width();
    bool m_width_refused = false;
    bool m_formula_numbers = false;
    // After every settle: notes changes of the linked shift's sheet; logs `stale` (topic,
    // since) once it is older than the project allows, and `fresh` (topic) when it changes again.
    void watch_data();
    // Reports each fault of the project's files the pictures would pass over in silence,
    // once, in the error list (and logs it as `config-fault`).
    void check_configuration();
    void report_fault(int number, const std::string& place, const std::string& why);
    // Why the topic's sheet (found: its file is there) gives the pictures nothing to show
    // ("" when it gives data).
    [[nodiscard]] std::string data_fault(const std::string& topic, bool archived, bool found) const;
    // The broker source reads the sheets of the machine shown now.
    void follow_machine();

    ProjectConfig m_config;
    std::function<double()> m_clock;
    Freshness m_freshness;
    std::string m_watched_topic;
    std::vector<std::string> m_reported;  // the faults reported so far
    unsigned long m_watched_version = 0;
    std::string m_refused_machine;  // a data topic the broker source refused, logged once
    int m_followed_machine = 0;     // the machine whose topic the broker source was given
    StandIns m_stand_ins;
    // The selector's list, made when it opened; kept while it stays open on that folder.
    struct ArchiveList {
        std::string folder, machine;
        std::vector<ArchivedShift> shifts;
    };
    std::optional<ArchiveList> m_archive_list;
    std::unique_ptr<Insight> m_insight;  // made when first asked for
    Module m_module;
    std::unique_ptr<ShiftEndReports> m_reports;
    std::unique_ptr<MainPicture> m_host;  // last: destroyed before the services it uses
};

}  // namespace qel
