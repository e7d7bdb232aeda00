/*
 * Shows a page in the browser control and decides, once loading completes, whether the page or a
 * failure text becomes visible. Setting Init lays the controls out and picks up the trace log;
 * setting NeueSchicht stores the address, stops a running load, hides both controls and navigates.
 * The completion event then compares its address with the stored m_address, so that field links
 * the request to its answer. Termination and destruction both let go of the page document and
 * close the error display.
 */
#include "chart/prod_verlauf.h"

#include <ctime>

#include "base/text.h"
#include "shared/error_report.h"
#include "shared/module.h"

namespace qel {

namespace {

// The local date and time in the platform's plain text form ("2024-06-14 06:00:00").
std::string now_text() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, so June 2024 arrives as 124 and 5.
    const double day = serial_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // The time is a fraction of a day: 06:00:00 is 21600 seconds, which adds 0.25 to the day's
    // serial number.
    return to_text(Value::date(day + seconds / 86400.0));
}

// A blank after every ";" lets a wrapping label break a long address.
std::string spaced(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == ';') out += ' ';
    }
    return out;
}

}  // namespace

BrowserControl::BrowserControl(std::string name) : Control("Browser", std::move(name)) { declare("Url", ""); }

ProdVerlauf::ProdVerlauf(Module& module, std::string name) : MemberControl("ProdVerlauf", std::move(name), module) {
    declare("BackColor", 0);
    m_web = &add<BrowserControl>();
    m_label = &add<Label>("LabelFehler");
    m_label->set("Visible", false);
    m_language = &add<LanguageSelect>(module.services.texts);

    if (BrowserFactory* factory = module.services.browsers) {
        ignore_failures([&] { m_browser = factory->CreateBrowser(*m_web); });
        if (m_browser)
            m_browser->NavigateComplete2 = [this](const std::string& url) { WebBrowser_NavigateComplete2(url); };
    }
}

ProdVerlauf::~ProdVerlauf() {
    // Destroyed with its window part: loading stops and the document goes, but no
    // pending events run while the tree around it is being taken down.
    ignore_failures([&] {
        // The pointer is tested directly because browser() dereferences it, and there may be no
        // engine.
        if (m_browser && m_browser->Busy()) m_browser->Stop();
    });
    m_document.reset();
    FehlerAnzeigeSchliessen(module());
    // The engine shows its page at the browser control; it goes before the children do.
    m_browser.reset();
}

void ProdVerlauf::let_terminate(Procedure&, const Value&) { UserControl_Terminate(); }

void ProdVerlauf::let_back_color(Procedure&, const Value& v) {
    const int32_t colour = to_int32(v);
    if (colour == m_back_color()) return;
    m_back_color.store(colour);
    set("BackColor", colour);
}

void ProdVerlauf::let_init(Procedure& p, const Value& v) {
    const bool flag = to_flag(v);
    // The flag is stored before the layout because fit_browser returns at once while it is false.
    m_init.store(flag);
    if (!flag) return;
    Module& mod = module();
    p.step([&] { m_trace = &mod.trace(); });
    fit_browser(p);
}

bool ProdVerlauf::fit_browser(Procedure& p) {
    if (!m_init()) return false;
    const ScreenValues& screen = module().screen;
    const double width_before = m_web->width(), height_before = m_web->height();
    int16_t margin = 0;
    // With 15 twips to a pixel the margin is 60 at a resolution of 800 and 90 otherwise.
    p.step([&] { margin = to_int16((screen.Aufloesung == 800 ? 4.0 : 6.0) * screen.TwipsProPixelX); });
    p.step([&] {
        m_web->set("Left", margin);
        m_web->set("Top", margin);
    });
    p.step([&] {
        m_web->set("Width", width() - 2.0 * margin);
        m_web->set("Height", height() - 2.0 * margin);
    });
    // The size in pixels, less 4: a browser 9000 twips high at 15 twips to a pixel gives 596.
    p.step([&] { m_web_height.store(to_int16(m_web->height() / screen.TwipsProPixelY - 4.0)); });
    p.step([&] { m_web_width.store(to_int16(m_web->width() / screen.TwipsProPixelX - 4.0)); });
    // The label copies the browser's placement, so this step has to follow the ones that set it.
    p.step([&] { m_label->set_placement(m_web->left(), m_web->top(), m_web->width(), m_web->height()); });
    return m_web->width() != width_before || m_web->height() != height_before;
}

void ProdVerlauf::let_neue_schicht(Procedure& p, const Value& v) {
    Module& mod = module();
    // The address is replaced before pending events run, so a completion arriving meanwhile is
    // compared with the new address.
    p.step([&] {
        m_address = to_text(v);
        m_neue_schicht.store(m_address);
    });
    p.step([&] {
        if (browser().Busy()) {
            browser().Stop();
            mod.events().DoEvents();
        }
    });
    p.step([&] { mod.events().DoEvents(); });
    p.step([&] {
        m_web->change("Visible", false);
        m_label->change("Visible", false);
    });
    p.step([&] { mod.events().DoEvents(); });
    // An ended picture, or no address (a machine the chart does not name): the view stays clear.
    if (mod.BildBeendet || m_address.empty()) return;
    p.step([&] {
        if (m_trace) m_trace->Write(now_text() + " Visu - QEL_MainPicture - Navigate:" + m_address + "\r\n");
    });
    p.step([&] {
        m_web->set("Url", m_address);
        browser().Navigate(m_address);
    });
}

// The completed address need only contain the requested one, ignoring case, so one with extra
// parameters at its end still matches.
void ProdVerlauf::WebBrowser_NavigateComplete2(const std::string& url) {
    Procedure p(module(), "WebBrowser_NavigateComplete2");
    // A frame or another page completed, or a late page after the view was cleared.
    if (m_address.empty() || to_upper(url).find(to_upper(m_address)) == std::string::npos) return;
    p.step([&] {
        module().events().DoEvents();
        m_document = browser().Document();
        m_document_held = true;
    });
    // Starts false, so only a title that was read and equals the whole of kChartTitle in upper
    // case selects the chart.
    bool is_chart = false;
    p.step([&] { is_chart = to_upper(deref(m_document.get()).Title()) == kChartTitle; });
    if (is_chart) {
        p.step([&] { m_document->SetBackground(kChartBackground); });
        p.step([&] { m_web->change("Visible", true); });
        p.step([&] { m_label->change("Visible", false); });
        p.step([&] { module().events().DoEvents(); });
        return;
    }
    p.step([&] {
        const std::string text = spaced("URL:" + url);
        m_label->change("Caption", m_language->LanguageText("QEL_ProductionChart.1") + "\r\n\r\n" + text);
    });
    p.step([&] { m_label->change("Visible", true); });
}

void ProdVerlauf::UserControl_Terminate() {
    ignore_failures([&] {
        if (browser().Busy()) {
            browser().Stop();
            module().events().DoEvents();
        }
    });
    // The flag makes a repeated call skip the release.
    if (m_document_held) {
        m_document.reset();
        m_document_held = false;
    }
    FehlerAnzeigeSchliessen(module());
}

}  // namespace qel
