#include "runtime/panel_runtime.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "demo/simulator.h"
#include "host/main_picture.h"
#include "panel/control.h"
#include "services/host_paths.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "shared/settings.h"
#include "shiftdata/picture.h"

namespace qel {

namespace {

constexpr const char* kPictureWidth = "parameter<.aufloesung>";
constexpr const char* kRightToLeft = "Ch-1.param_client<.arabisch>";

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
        if (close != std::string::npos && bar != std::string::npos) digits = topic.substr(bar + 1, close - bar - 1);
    } else if (topic.size() > 2 && topic.back() == 'd') {
        const size_t bar = topic.rfind('_');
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

}  // namespace

int picture_width_for(int width, int height) {
    for (int w : {1280, 1024})
        if (width >= w && height >= picture_height(w)) return w;
    return 800;
}

PanelRuntime::PanelRuntime(ProjectConfig config, FrontEnd* front_end)
    : m_config(std::move(config)), m_stand_ins(m_config, front_end), m_module(m_stand_ins.services()) {
    for (const auto& [name, value] : m_config.variables) variables().define(name, value);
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

    events().on_failure = [this](const std::string& what) {
        log().add("event-failure", {{"what", Value::text(what)}});
    };

    m_module.screen.TwipsProPixelX = static_cast<float>(m_config.twips_x);
    m_module.screen.TwipsProPixelY = static_cast<float>(m_config.twips_y);
}

PanelRuntime::~PanelRuntime() {
    if (m_host) terminate();
}

void PanelRuntime::start() {
    if (m_host) terminate();
    log().mark_start();
    m_host = std::make_unique<MainPicture>(m_module);
    m_host->Initialize();
    m_host->Show();
    settle();
}

void PanelRuntime::terminate() {
    if (!m_host) return;
    m_host->Terminate();
    m_host.reset();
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
    watch_data();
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
    // The machine's data topic, found as the library finds it.
    std::string topic;
    ignore_failures([&] {
        const int machine = to_int16(read_or_empty(variables(), "Ch-1.intern<.aktuelle_maschine>"));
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

std::string PanelRuntime::fit_screen(int width, int height) {
    if (fixed_in_project(m_config, kPictureWidth)) {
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
    if (archived) {
        m_freshness = {Freshness::State::Archived, shift_of_topic(topic, true), 0};
        m_watched_topic = topic;
        return;
    }
    // The store saw every change of the cells the links read; no need to read the file again.
    const unsigned long version = sheets().data_version(topic);
    const double now = m_clock ? m_clock() : 0;
    if (topic != m_watched_topic || version != m_watched_version) {
        m_watched_topic = topic;
        m_watched_version = version;
        m_freshness = {Freshness::State::Live, shift_of_topic(topic, false), now};
        if (was_stale) log().add("fresh", {{"topic", Value::text(topic)}});
        return;
    }
    if (!was_stale && (now - m_freshness.last_change) * 86400.0 > m_config.stale_after_seconds) {
        m_freshness.state = Freshness::State::Stale;
        log().add("stale", {{"topic", Value::text(topic)}, {"since", Value::date(m_freshness.last_change)}});
    }
}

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

void PanelRuntime::open_on_shift(int shift) { variables().define("Ch-1.intern<.angewaehlteschicht>", Value(shift)); }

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
    ignore_failures([&] {
        folder = to_text(s->get("ArchiveFolder"));
        machine = to_text(s->get("MachineName"));
        suffix = to_text(s->get("TypeSuffix"));
    });
    const int days = archive_max_age_days([&](const char* section, const char* key, const char* file) {
        return static_cast<int>(m_stand_ins.profile.GetPrivateProfileIntA(section, key, -1, file));
    });
    return m_stand_ins.archive.List(folder, machine, suffix, days);
}

}  // namespace qel
