#include "runtime/panel_runtime.h"

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/host_paths.h"
#include "shared/procedure.h"
#include "shiftdata/picture.h"

namespace qel {

namespace {

// The first descendant of kind T, depth first in stacking order.
template <class T>
T* first_of(const Control& root) {
    for (const auto& child : root.children()) {
        if (auto* hit = dynamic_cast<T*>(child.get())) return hit;
        if (auto* deeper = first_of<T>(*child)) return deeper;
    }
    return nullptr;
}

}  // namespace

PanelRuntime::PanelRuntime(ProjectConfig config, MessageService* gui_messages)
    : m_config(std::move(config)), m_stand_ins(m_config, gui_messages), m_module(m_stand_ins.services()) {
    DriveMap& drives = process_drive_map();
    drives.clear_drives();
    drives.set_project(m_config.dir);
    for (const auto& [letter, folder] : m_config.drives) drives.map_drive(letter, folder);

    for (const auto& [name, value] : m_config.variables) variables().define(name, value);

    events().on_failure = [this](const std::string& what) { log().add("event-failure", {{"what", Value::text(what)}}); };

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
    if (!events().settle())
        log().add("settle-limit", {{"pending", Value::number(static_cast<double>(events().pending()))}});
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
    auto* key = dynamic_cast<Key*>(find(path));
    if (!key) return false;
    key->press();
    settle();
    return true;
}

Footer* PanelRuntime::footer_control() const {
    if (!m_host) return nullptr;
    if (auto* f = first_of<Footer>(m_host->chosen())) return f;
    return first_of<Footer>(*m_host);
}

ShiftSelect* PanelRuntime::selector() const {
    if (!m_host) return nullptr;
    if (auto* s = first_of<ShiftSelect>(m_host->chosen())) return s;
    return first_of<ShiftSelect>(*m_host);
}

void PanelRuntime::footer(int key) {
    Footer* bar = footer_control();
    if (!bar) return;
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
}

void PanelRuntime::select(const std::string& result) {
    ShiftSelect* s = selector();
    if (!s) return;
    std::string text = result;
    if (s->Ergebnis) s->Ergebnis(text);
    settle();
}

void PanelRuntime::language(int number) {
    texts().set_current(number);
    if (m_host) {
        int16_t n = static_cast<int16_t>(number);
        Header& header = m_host->header();
        if (header.SpracheGeandert) header.SpracheGeandert(n);
    }
    settle();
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
    int days = static_cast<int>(
        m_stand_ins.profile.GetPrivateProfileIntA("GENERAL", "ArchivMaxAgeInDays", -1, "C:\\WexolQEL\\WQel.ini"));
    if (days < 0) days = 150;
    return m_stand_ins.archive.List(folder, machine, suffix, days);
}

}  // namespace qel
