// The production chart address for window part 4, and the online help.
#include <utility>

#include "efficiency/chart_address.h"
#include "efficiency/main_picture_effi.h"
#include "shared/ports.h"
#include "window/window.h"

namespace qel {

std::string MainPictureEffi::AdresseFuerProdukctioChart(int16_t&) {
    Module& m = module();
    Procedure p(m, "E AdresseFuerProdukctioChart");
    // A chart string that cannot be read is reported once and decodes to nothing.
    Array2D nothing(1, 1);
    nothing.at(0, 0) = 0;
    Variant chart = nothing;
    p.step([&] { chart = m.variables().ReadVariable(std::string(kChartStringVariable)); });
    // The view's size always comes from window part 4, whichever part asks, and only
    // when the machine is found.
    return qel::AdresseFuerProdukctioChart(p, chart, m_chart.fields(), [&](int16_t& width, int16_t& height) {
        width = to_int16(Window(4).get_member("WebWidth"));
        height = to_int16(Window(4).get_member("WebHeight"));
    });
}

void MainPictureEffi::chart_follows(Procedure& p, const std::function<void()>& change) {
    if (!m_chart.available()) {
        change();
        return;
    }
    auto view = [&] { return std::pair(m_column.member16(4, "WebWidth"), m_column.member16(4, "WebHeight")); };
    std::pair<int16_t, int16_t> before;
    p.step([&] { before = view(); });
    change();
    if (m_chart.address().empty()) return;
    p.step([&] {
        if (view() == before) return;
        int16_t fenster = 4;
        m_chart.set_address(AdresseFuerProdukctioChart(fenster));
        if (!m_chart.address().empty()) Window(4).let("NeueSchicht", Value(m_chart.address()));
    });
}

void MainPictureEffi::OnlineHilfe() {
    Module& m = module();
    Procedure p(m, "OnlineHilfe");
    p.step([&] { Fußzeile().set("KeyPressed", 21, true); });
    p.step([&] {
        if (!m.services.create_help) raise(err::ObjectNotSet);
        m_hilfe = m.services.create_help();
    });
    p.step([&] { deref(m_hilfe.get()).Objekt(*this); });
    int16_t position = 0;
    std::string folder;
    p.step([&] { deref(m_hilfe.get()).Init(position, folder, m.screen.Aufloesung); });
    const std::string file = folder + "\\OnlineHelp.txt";
    // Without a help folder the description would land in the drive's root.
    auto check_folder = [&] {
        if (folder.empty()) raise(err::BadFileName);
    };
    p.step([&] {
        check_folder();
        Footer& footer = Fußzeile();
        std::unique_ptr<LineWriter> out = module().files().OpenAppend(file);
        footer.HelpRequest(to_int16(footer.top()), to_int16(footer.left()), position,
                           [&](const std::string& line) { out->WriteLine(line); });
        out->Close();
    });
    for (int i = 1; i <= 5; ++i) {
        p.step([&] {
            if (!Window(i).visible() || InfoHinterPic().visible()) return;
            check_folder();
            request_window_help(Window(i), position, file);
        });
    }
    p.step([&] { deref(m_hilfe.get()).Start(position, folder); });
    p.step([&] { deref(m_hilfe.get()).Schluss(folder); });
    m_hilfe.reset();
    p.step([&] { Fußzeile().set("KeyPressed", 21, false); });
}

void MainPictureEffi::request_window_help(MemberHost& window, int16_t& position, const std::string& file) {
    // The running section number goes in and comes back through the window's member;
    // the window writes its sections at its own index, top and left.
    window.let("HilfePosition", position);
    window.let("HilfeAngefordert", file);
    position = to_int16(window.get_member("HilfePosition"));
}

}  // namespace qel
