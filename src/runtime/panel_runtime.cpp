#include "runtime/panel_runtime.h"

#include "efficiency/main_picture_effi.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "demo/simulator.h"
#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/insight.h"
#include "services/host_paths.h"
#include "services/literal.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "shared/settings.h"
#include "shiftdata/items.h"
#include "shiftdata/picture.h"
#include "shiftdata/shift_picture.h"

namespace qel {

namespace {

constexpr const char* kPictureWidth = "parameter<.aufloesung>";
constexpr const char* kRightToLeft = "Ch-1.param_client<.arabisch>";
// The operator's choice of language is kept in the file of the operator's presets.
constexpr const char* kPresetsFile = "c:\\WexolPresets.ini";
constexpr const char* kPanelSection = "QEL_Panel";
constexpr const char* kLanguageKey = "Language";

// A width without a design screen of its own is shown on the largest one's height.
int picture_height(int width) {
    const int height = screen_height_for(width);
    return height ? height : screen_height_for(1280);
}

// A variable's value; Empty when it is not defined, holds an array or cannot be read.
Value read_or_empty(VariableStore& variables, const std::string& name) {
    if (!variables.has(name)) return Value();
    try {
        const Variant v = variables.ReadVariable(name);
        return std::holds_alternative<Value>(v) ? std::get<Value>(v) : Value();
    } catch (const RuntimeError&) { return Value(); }
}

// Looks in the configuration, not in the variables: the constructor defines a default width there,
// so finding one would not show that the project set it.
bool fixed_in_project(const ProjectConfig& config, const std::string& name) {
    for (const auto& [variable, value] : config.variables)
        if (variable == name) return true;
    return false;
}

// The shift number at the end of an archived topic "<Topic>_F(d<Machine>_<YYMMDD>_<SS>)",
// or of a live one "<Topic>_<n>d"; 0 when the topic has none.
int shift_of_topic(const std::string& topic, bool archived) {
    std::string digits;
    if (archived) {
        const size_t close = topic.rfind(')');
        const size_t bar = topic.rfind('_', close);
        // In "X_F(d3_240614_02)" the last '_' before the ')' leaves "02", which gives shift 2.
        if (close != std::string::npos && bar != std::string::npos) digits = topic.substr(bar + 1, close - bar - 1);
    } else if (topic.size() > 2 && topic.back() == 'd') {
        const size_t bar = topic.rfind('_');
        // The count leaves out the '_' and the final 'd', so "X_3d" gives "3".
        if (bar != std::string::npos) digits = topic.substr(bar + 1, topic.size() - bar - 2);
    }
    if (digits.empty() || digits.size() > 2) return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// How long ago a file was written, in days of whole seconds (0 for one written in the
// future); negative when there is no such file.
double age_of(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return -1;
    const auto age = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now() - written);
    return age.count() > 0 ? static_cast<double>(age.count()) / 86400.0 : 0;
}

// How long before now a time of the system clock was, in days of whole seconds (0 for one
// in the future).
double days_before_now(std::chrono::system_clock::time_point when) {
    const auto age = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() - when);
    return age.count() > 0 ? static_cast<double>(age.count()) / 86400.0 : 0;
}

}  // namespace

int picture_width_for(int width, int height) {
    // Both sides must fit: 1366 x 768 is too low for 1280, which needs 1024 lines, and gets 1024.
    // Even a screen below 800 x 600 gets 800.
    for (int w : {1280, 1024})
        if (width >= w && height >= picture_height(w)) return w;
    return 800;
}

PanelRuntime::PanelRuntime(ProjectConfig config, FrontEnd* front_end)
    : m_config(std::move(config)), m_stand_ins(m_config, front_end), m_module(m_stand_ins.services()) {
    for (const auto& [name, value] : m_config.variables) variables().define(name, value);
    set_decimal_separator(m_config.decimal_separator);
    // A language chosen before the last restart, when Runtime.ini still offers it.
    const int kept =
        static_cast<int>(m_stand_ins.profile.GetPrivateProfileIntA(kPanelSection, kLanguageKey, 0, kPresetsFile));
    for (const auto& [number, name] : m_config.languages)
        if (number == kept && kept > 0) texts().set_current(kept);
    if (!variables().has(kPictureWidth)) variables().define(kPictureWidth, Value(1280));
    follow_direction();
    // The local clock moves in whole seconds; every settle reads it, so its calendar
    // conversion is made once a second.
    m_clock = [second = std::time_t(-1), serial = 0.0]() mutable {
        const std::time_t t = std::time(nullptr);
        if (t != second) {
            second = t;
            serial = local_serial(t);
        }
        return serial;
    };

    errors().set_clock([this] { return now(); });
    events().on_failure = [this](const std::string& what) {
        log().add("event-failure", {{"what", Value::text(what)}});
    };

    m_module.screen.TwipsProPixelX = static_cast<float>(m_config.twips_x);
    m_module.screen.TwipsProPixelY = static_cast<float>(m_config.twips_y);
}

// The body runs before the members are destroyed, so the picture's Terminate still finds the
// services alive.
PanelRuntime::~PanelRuntime() {
    if (m_host) terminate();
}

void PanelRuntime::start() {
    if (m_host) terminate();
    log().mark_start();
    refuse_unknown_width();
    m_host = std::make_unique<MainPicture>(m_module);
    m_host->Initialize();
    m_host->Show();
    settle();
    check_configuration();
}

void PanelRuntime::report_fault(int number, const std::string& place, const std::string& why) {
    const std::string text = place + ": " + why;
    for (const std::string& seen : m_reported)
        if (seen == text) return;
    m_reported.push_back(text);
    errors().add({static_cast<double>(number), text, "qel-panel", "qel-panel###project check", false});
    log().add("config-fault", {{"number", Value(number)}, {"text", Value::text(text)}});
}

void PanelRuntime::check_configuration() {
    const std::string library(kLibraryName);
    const std::filesystem::path settings = m_config.dir / library / (library + ".ini");
    const std::string settings_name = library + "/" + library + ".ini";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings, ec))
        report_fault(err::FileNotFound, settings_name, "file not found: no footer keys, no online help");
    for (const auto& [number, name] : m_config.languages) {
        const std::string file = "Texts/" + std::to_string(number) + ".txt";
        std::ifstream in(m_config.dir / file, std::ios::binary);
        if (!in) {
            if (number == texts().current())
                report_fault(err::FileNotFound, file, "file not found: texts show their keys");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (const int line = first_non_utf8_line(text.str()))
            report_fault(err::TypeMismatch, file + " line " + std::to_string(line), "not UTF-8 text");
    }
    char days[64] = {};
    m_stand_ins.profile.GetPrivateProfileStringA("GENERAL", "ArchivMaxAgeInDays", "", days, sizeof days, kSettingsFile);
    int whole = 0;
    if (days[0] && !parse_whole(trim(days), whole))
        report_fault(err::TypeMismatch, std::string(kSettingsFile) + " [GENERAL] ArchivMaxAgeInDays",
                     "\"" + std::string(days) + "\" is not a whole number of days");
    if (Footer* bar = footer_control())
        for (int key = 1; key <= 10; ++key) {
            std::string picture;
            bool enabled = false;
            ignore_failures([&] {
                picture = to_text(bar->get("KeyPicture", key));
                enabled = to_flag(bar->get("KeyEnabled", key));
            });
            if (!enabled || picture.empty()) continue;
            std::string file;
            ignore_failures([&] { file = paths().ResolvePath(picture); });
            if (!file.empty() && !std::filesystem::is_regular_file(file, ec))
                report_fault(err::FileNotFound, settings_name + " [Footer] F" + std::to_string(key),
                             "picture " + picture + " not found");
        }
}

void PanelRuntime::terminate() {
    if (!m_host) return;
    m_host->Terminate();
    m_host.reset();
    // Settling after the reset lets watch_data() see that no picture runs and clear the freshness
    // state.
    settle();
}

void PanelRuntime::deliver() {
    sheets().deliver();
    settle();
}

void PanelRuntime::refresh() {
    sheets().refresh();
    settle();
}

void PanelRuntime::settle() {
    if (m_stand_ins.broker) {
        follow_machine();
        sheets().refresh();  // what came from the broker since
    }
    if (!events().settle())
        log().add("settle-limit", {{"pending", Value::number(static_cast<double>(events().pending()))}});
    if (!selector_shown()) m_archive_list.reset();  // opened again, it lists afresh
    watch_data();
    if (m_reports) m_reports->look();
    if (m_stand_ins.broker) follow_machine();
}

void PanelRuntime::sync() {
    if (BrokerSheets* broker = m_stand_ins.broker) {
        follow_machine();
        if (!broker->sync(std::chrono::seconds(5)))
            log().add("sync-timeout", {{"reason", Value::text(broker->state().reason)}});
    }
    refresh();
}

void PanelRuntime::follow_machine() {
    int machine = 0;
    ignore_failures([&] { machine = to_int16(read_or_empty(variables(), "Ch-1.intern<.aktuelle_maschine>")); });
    // Every settle comes here: the settings are read once for each machine shown.
    if (machine == m_followed_machine) return;
    m_followed_machine = machine;
    // The machine's data topic, found as the library finds it.
    std::string topic;
    ignore_failures([&] {
        char buffer[256] = {};
        m_stand_ins.profile.GetPrivateProfileStringA(("M0" + std::to_string(machine)).c_str(), "Topic", "", buffer,
                                                     sizeof buffer, kSettingsFile);
        topic = buffer;
    });
    if (topic.empty() || topic == m_refused_machine) return;
    try {
        m_stand_ins.broker->show_machine(topic);
    } catch (const PlantLinkError& e) {
        m_refused_machine = topic;
        log().add("refused", {{"topic", Value::text(topic)}, {"reason", Value::text(e.what())}});
    }
}

void PanelRuntime::refuse_unknown_width() {
    int width = 0;
    ignore_failures([&] { width = to_int16(as_value(variables().ReadVariable(kPictureWidth))); });
    // The library takes a width outside 800..1280 as 1280; one between them without a
    // design screen of its own would look for pictures that do not exist.
    if (width < 800 || width > 1280 || screen_height_for(width) != 0) return;
    m_width_refused = true;
    m_stand_ins.messages.MsgBox(std::string(kPictureWidth) + "=" + std::to_string(width) +
                                " in Runtime.ini is not a picture width: allowed are 800, 1024 and 1280. The "
                                "panel runs at the largest of them that fits the screen.");
    variables().define(kPictureWidth, Value(1280));
}

std::string PanelRuntime::fit_screen(int width, int height) {
    refuse_unknown_width();
    if (fixed_in_project(m_config, kPictureWidth) && !m_width_refused) {
        int fixed = 0;
        ignore_failures([&] { fixed = to_int16(as_value(variables().ReadVariable(kPictureWidth))); });
        // The library takes anything outside 800..1280 as 1280.
        if (fixed < 800 || fixed > 1280) fixed = 1280;
        const int fixed_height = picture_height(fixed);
        if (fixed <= width && fixed_height <= height) return "";
        return "the picture is " + std::to_string(fixed) + " x " + std::to_string(fixed_height) + " pixels (" +
               kPictureWidth + " in Runtime.ini), larger than the screen's " + std::to_string(width) + " x " +
               std::to_string(height);
    }
    const Value chosen(picture_width_for(width, height));
    bool same = false;
    ignore_failures([&] { same = as_value(variables().ReadVariable(kPictureWidth)) == chosen; });
    variables().define(kPictureWidth, chosen);
    if (!same && m_host) start();
    return "";
}

bool PanelRuntime::follow_direction() {
    const bool rtl = texts().right_to_left();
    const bool defined = variables().has(kRightToLeft);
    bool now = false;
    if (defined) ignore_failures([&] { now = to_flag(as_value(variables().ReadVariable(kRightToLeft))); });
    // Returns true only when the variable is written. A value that cannot be read counts as left
    // to right.
    if (defined ? now == rtl : !rtl) return false;  // a project without it runs left to right
    variables().define(kRightToLeft, Value(rtl));
    return true;
}

void PanelRuntime::watch_data() {
    std::string topic;
    if (m_host) {
        const std::string_view item = sheets().first_item();
        topic = item.substr(0, item.find('!'));
    }
    if (topic.empty()) {
        m_freshness = {};
        m_watched_topic.clear();
        return;
    }
    const bool archived = topic.find("_F(") != std::string::npos;
    const bool was_stale = m_freshness.state == Freshness::State::Stale;
    // The store saw every change of the cells the links read; the file is looked at only then.
    const unsigned long version = sheets().data_version(topic);
    const double now = m_clock ? m_clock() : 0;
    const bool changed = topic != m_watched_topic || version != m_watched_version;
    if (changed) {
        m_watched_topic = topic;
        m_watched_version = version;
        // One look at the file: whether it is there, and the data's own time.
        double age = -1;
        if (const BrokerSheets* broker = m_stand_ins.broker) {
            const auto arrived = broker->arrived(topic);
            if (arrived != BrokerSheets::Clock::time_point{}) age = days_before_now(arrived);
        } else {
            ignore_failures([&] { age = age_of(sheets().sheet_path(topic)); });
        }
        m_freshness = {archived ? Freshness::State::Archived : Freshness::State::Live, shift_of_topic(topic, archived),
                       0, data_fault(topic, archived, age >= 0)};
        if (!m_freshness.cause.empty()) m_freshness.state = Freshness::State::NoData;
        // A folder with sheets but none of the topic's: a wrong topic (a shift's sheet not
        // there yet is none).
        const size_t shift_part = topic.rfind('_');
        if (!archived && m_freshness.cause.starts_with("No sheet") && shift_part != std::string::npos &&
            !folder_has_sheet(sheets().folder(), topic.substr(0, shift_part + 1)) &&
            folder_has_sheet(sheets().folder(), "")) {
            int machine = 0;
            ignore_failures([&] { machine = to_int16(read_or_empty(variables(), "Ch-1.intern<.aktuelle_maschine>")); });
            report_fault(err::FileNotFound, std::string(kSettingsFile) + " [M0" + std::to_string(machine) + "] Topic",
                         "no sheet of \"" + topic.substr(0, shift_part) + "\" in " + sheets().folder().string());
        }
        // A cell at fault is a fault of what writes the sheet.
        const size_t cell = m_freshness.cause.find(' ');
        if (m_freshness.cause.ends_with(": not a number") && cell != std::string::npos) {
            std::string file = topic + ".csv";
            ignore_failures([&] { file = sheets().sheet_path(topic).string(); });
            report_fault(err::TypeMismatch,
                         file + " cell " + m_freshness.cause.substr(cell + 1, m_freshness.cause.find(':') - cell - 1),
                         "not a number");
        }
        // The data's own time, told on the runtime's clock (the simulator's runs faster).
        if (m_freshness.state == Freshness::State::Live) m_freshness.last_change = now - age;
    }
    if (m_freshness.state != Freshness::State::Live && m_freshness.state != Freshness::State::Stale) return;
    const bool stale = (now - m_freshness.last_change) * 86400.0 > m_config.stale_after_seconds;
    if (stale && !was_stale) {
        m_freshness.state = Freshness::State::Stale;
        log().add("stale", {{"topic", Value::text(topic)}, {"since", Value::date(m_freshness.last_change)}});
    } else if (!stale && was_stale && changed) {
        log().add("fresh", {{"topic", Value::text(topic)}});
    }
}

std::string PanelRuntime::data_fault(const std::string& topic, bool archived, bool found) const {
    if (archived) {
        std::error_code ec;
        const std::filesystem::path& folder = m_stand_ins.sheets.archive_folder();
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return "Archive folder not found";
    }
    if (!found) return "No sheet " + topic;
    // The cells as the links got them: no second reading of the file.
    const std::shared_ptr<const Sheet> read = m_stand_ins.sheets.read_cells(topic);
    if (!read) return "";
    // Only the cells some link reads are there, so every text among them is one the
    // pictures take for a number, but for the shift's number.
    for (size_t r = 0; r < read->rows.size(); ++r)
        for (size_t c = 0; c < read->rows[r].size(); ++c) {
            const Value& v = read->rows[r][c];
            double number = 0;
            if (!v.is_text() || parse_number(v.raw_text(), number)) continue;
            const std::string name = cell_ref(static_cast<int>(c) + 1, static_cast<int>(r) + 1);
            if (name != kShiftNumberCell) return topic + " " + name + ": not a number";
        }
    return "";
}

DataStatus PanelRuntime::data_status() {
    const Freshness& f = m_freshness;
    auto text_or = [this](const char* key, const char* fallback, const std::string& value) {
        std::string t = texts().Text(key);
        if (t.empty() || t == key) t = fallback;
        const size_t at = t.find("%1");
        return at == std::string::npos ? t : t.replace(at, 2, value);
    };
    // The time of day says enough on the day itself.
    auto since_text = [this](double since) {
        std::string text = format_hms(since);
        if (std::floor(since) != std::floor(now()))
            text = format_date(civil_from_serial(std::floor(since)), date_format()) + "  " + text;
        return text;
    };
    // The broker's marks stand above what the shown sheet says, but for an archived shift.
    if (const BrokerSheets* broker = m_stand_ins.broker; broker && f.state != Freshness::State::Archived) {
        const BrokerSheets::State& s = broker->state();
        const double at = now();
        if (!s.connected) {
            const double since = at - days_before_now(s.connection_since);
            return {"disconnected", since,
                    text_or("Panel.Disconnected", "No connection to the plant broker since %1", since_text(since))};
        }
        if (s.machine_state == "offline") {
            const double since = at - days_before_now(s.machine_since);
            return {"offline", since, text_or("Panel.Offline", "Data source offline since %1", since_text(since))};
        }
    }
    switch (f.state) {
        case Freshness::State::Live: return {"live", f.last_change, ""};
        case Freshness::State::Stale:
            return {"stale", f.last_change, text_or("Panel.Stale", "No new data since %1", since_text(f.last_change))};
        case Freshness::State::Archived:
            return {"archived", 0, text_or("Panel.Archived", "Archived shift %1", std::to_string(f.shift))};
        case Freshness::State::NoData: return {"no-data", 0, f.cause};
        case Freshness::State::None: break;
    }
    return {"no-data", 0, ""};
}

MainPictureEffi* PanelRuntime::efficiency_picture() const {
    return m_host && m_host->effi_chosen() ? as<MainPictureEffi>(&m_host->chosen()) : nullptr;
}

// The first part must be the host's own name. Alone it gives the host; with "/a/b" after it, "a/b"
// is looked up below the host.
Control* PanelRuntime::find(std::string_view path) const {
    if (!m_host) return nullptr;
    size_t slash = path.find('/');
    std::string_view top = path.substr(0, slash);
    if (top != m_host->name()) return nullptr;
    if (slash == std::string_view::npos) return m_host.get();
    return m_host->find(path.substr(slash + 1));
}

bool PanelRuntime::click(std::string_view path) {
    auto* key = as<Key>(find(path));
    if (!key) return false;
    key->press();
    settle();
    return true;
}

bool PanelRuntime::click(const Control& key) {
    // Found by identity, never dereferenced first: a control of a tree that was built
    // anew since the view was taken is no longer there.
    Key* found = nullptr;
    if (m_host) {
        std::vector<Control*> todo{m_host.get()};
        while (!todo.empty() && !found) {
            Control* c = todo.back();
            todo.pop_back();
            if (c == &key) found = dynamic_cast<Key*>(c);
            for (const auto& child : c->children()) todo.push_back(child.get());
        }
    }
    if (!found) return false;
    found->press();
    settle();
    return true;
}

int PanelRuntime::picture_width() {
    const Value width = read_or_empty(variables(), kPictureWidth);
    if (width.is_empty()) return 1280;
    int w = 1280;
    ignore_failures([&] { w = to_int16(width); });
    return w;
}

bool PanelRuntime::right_to_left() {
    const Value rtl = read_or_empty(variables(), kRightToLeft);
    bool flag = texts().right_to_left();
    if (!rtl.is_empty()) ignore_failures([&] { flag = to_flag(rtl); });
    return flag;
}

std::string PanelRuntime::machine_designation() {
    std::string title;
    ignore_failures([&] {
        const Value number = read_or_empty(variables(), "Ch-1.intern<.aktuelle_maschine>");
        const int machine = to_int16(number);
        title = to_text(read_or_empty(variables(), "parameter<.maschinenbez_" + std::to_string(machine) + ">"));
    });
    return title;
}

int PanelRuntime::date_format() {
    const Value format = read_or_empty(variables(), "Ch-1.param_client<.formatdatum>");
    int f = 1;
    if (!format.is_empty()) ignore_failures([&] { f = to_int16(format); });
    return f;
}

const InsightState* PanelRuntime::insight() {
    if (!m_insight) m_insight = std::make_unique<Insight>();
    return m_insight->follow(*this);
}

void PanelRuntime::open_on_shift(int shift) { variables().define("Ch-1.intern<.angewaehlteschicht>", Value(shift)); }

int PanelRuntime::machine_after(int screen) {
    int machine = 0, count = 0;
    ignore_failures([&] {
        machine = to_int16(read_or_empty(variables(), "Ch-1.intern<.aktuelle_maschine>"));
        count = to_int16(read_or_empty(variables(), "parameter<.maschinenanzahl>"));
    });
    if (count < 2 || machine < 1 || screen != 1000 + 100 * machine + 9) return 0;
    return machine % count + 1;
}

void PanelRuntime::show_machine(int machine) {
    variables().define("Ch-1.intern<.aktuelle_maschine>", Value(machine));
    start();
}

Footer* PanelRuntime::footer_control() const {
    if (!m_host) return nullptr;
    if (auto* f = find_first<Footer>(m_host->chosen())) return f;
    return find_first<Footer>(*m_host);
}

ShiftSelect* PanelRuntime::selector() const {
    if (!m_host) return nullptr;
    if (auto* s = find_first<ShiftSelect>(m_host->chosen())) return s;
    return find_first<ShiftSelect>(*m_host);
}

bool PanelRuntime::footer_key_in_use(int key) const {
    Footer* bar = footer_control();
    return bar && bar->key_in_use(key);
}

bool PanelRuntime::footer(int key) {
    Footer* bar = footer_control();
    if (!bar || !footer_key_in_use(key)) return false;
    int16_t number = static_cast<int16_t>(key);
    if (bar->TasteClick) bar->TasteClick(number);
    // The footer's own screen link: the handler may have left the screen already
    // (the efficiency picture sets its keys to 10000 for that reason).
    Value screen;
    // If KeyScreen cannot be read or converted, no picture is opened, but the key still counts as
    // handled and the result is true.
    bool known = attempt([&] { screen = bar->get("KeyScreen", key); });
    if (known) {
        int16_t target = 0;
        if (attempt([&] { target = to_int16(screen); }) && target != 10000) paths().OpenPicture(target);
    }
    settle();
    return true;
}

bool PanelRuntime::selector_shown() const {
    ShiftSelect* s = selector();
    bool active = false;
    // active is assigned only after every read has succeeded, so a failure counts as not shown.
    if (s) ignore_failures([&] { active = s->visible() && to_flag(s->get("Active")); });
    return active;
}

bool PanelRuntime::select(const std::string& result) {
    if (!selector_shown()) return false;
    ShiftSelect* s = selector();
    std::string text = result;
    if (s->Ergebnis) s->Ergebnis(text);
    settle();
    return true;
}

void PanelRuntime::language(int number) {
    texts().set_current(number);
    m_stand_ins.profile.WritePrivateProfileStringA(kPanelSection, kLanguageKey, std::to_string(number).c_str(),
                                                   kPresetsFile);
    if (m_host) {
        int16_t n = static_cast<int16_t>(number);
        Header& header = m_host->header();
        if (header.SpracheGeandert) header.SpracheGeandert(n);
    }
    settle();
    // Header, picture and selector mirror together: the picture reads the direction
    // when it is built, so it is built anew, as when its screen opens again.
    if (follow_direction() && m_host) start();
}

std::vector<ArchivedShift> PanelRuntime::archived_shifts() {
    ShiftSelect* s = selector();
    if (!s) return {};
    std::string folder, machine, suffix;
    bool initialised = false;
    ignore_failures([&] {
        folder = to_text(s->get("ArchiveFolder"));
        machine = to_text(s->get("MachineName"));
        suffix = to_text(s->get("TypeSuffix"));
        initialised = to_flag(s->get("Initialised"));
    });
    // Before it first opens, what the picture gives it then (nothing while its archive is off).
    if (const auto* picture = dynamic_cast<const ShiftPicture*>(&m_host->chosen()); picture && !initialised) {
        if (picture->ArchivMaxTage == 0) return {};
        folder = picture->ArchivVerzeichnis;
        machine = picture->MaschinenName;
        suffix = picture->TypAnhang;
    }
    // The open list is drawn again every second for the clock: it is read once.
    if (m_archive_list && m_archive_list->folder == folder && m_archive_list->machine == machine)
        return m_archive_list->shifts;
    const int days = archive_max_age_days([&](const char* section, const char* key, const char* file) {
        return static_cast<int>(m_stand_ins.profile.GetPrivateProfileIntA(section, key, -1, file));
    });
    std::vector<ArchivedShift> shifts = m_stand_ins.archive.List(folder, machine, suffix, days);
    // Kept only while the selector shows it: a list made before it opened may be old then.
    if (selector_shown()) m_archive_list = ArchiveList{folder, machine, shifts};
    return shifts;
}

}  // namespace qel
