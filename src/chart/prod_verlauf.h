// ProdVerlauf: the production chart view inside window part 4. It shows the page of
// the address it is given in the platform's browser, keeps the page only when its
// title is the chart's, and otherwise shows a failure text with the address in the
// browser's place. One trace line per navigation. An empty address only clears the
// view (browser and failure text hidden), as every address does for an ended picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "panel/control.h"
#include "shared/member_control.h"
#include "shared/ports.h"

namespace qel {

// The browser as placed in the tree: its placement, visibility and the address it
// was sent to (`Url`). The page itself is shown by the Browser engine behind it.
class BrowserControl : public Control {
public:
    explicit BrowserControl(std::string name = "WebBrowser");
};

// The title a chart page carries (compared in upper case), and its background.
inline constexpr std::string_view kChartTitle = "WEXOL LINE CONTROL";
inline constexpr int32_t kChartBackground = 0xB9B9B9;

class ProdVerlauf : public MemberControl {
public:
    // The engine comes from the module's browser factory; without one every step that
    // uses the browser fails with 91 and is reported.
    explicit ProdVerlauf(Module& module, std::string name = "ProdVerlauf");
    ~ProdVerlauf() override;

    [[nodiscard]] BrowserControl& WebBrowser() const { return *m_web; }
    [[nodiscard]] Label& LabelFehler() const { return *m_label; }
    [[nodiscard]] LanguageSelect& VWLanguage() const { return *m_language; }

    // The browser's navigation-complete event, with the address the page completed at.
    void WebBrowser_NavigateComplete2(const std::string& url);
    // Run when the runtime destroys the control, and by the `Terminate` member.
    void UserControl_Terminate();
    // Lays the browser and the failure text out over the control's size as it is now,
    // with WebWidth and WebHeight; before Init nothing is laid out. True when the
    // browser's size changed: a page asked for before has the old size in its address.
    bool fit_browser(Procedure& p);

private:
    void let_terminate(Procedure& p, const Value& v);
    void let_neue_schicht(Procedure& p, const Value& v);
    void let_back_color(Procedure& p, const Value& v);
    void let_init(Procedure& p, const Value& v);
    [[nodiscard]] Browser& browser() const { return deref(m_browser.get()); }

    // The members, in the order of the control's interface; the fields start as zero,
    // false or empty.
    using P = ProdVerlauf;
    MemberAction m_terminate{*this, "Terminate", "P Terminate Let Prod", "", &P::let_terminate};
    MemberField<std::string> m_neue_schicht{*this, "NeueSchicht", "P NeueSchicht Let", "", &P::let_neue_schicht};
    MemberField<int32_t> m_back_color{*this, "BackColor", "P BackColorLet", "P BackColorGet", &P::let_back_color};
    MemberField<bool> m_init{*this, "Init", "P Let Init", "P Get Init", &P::let_init};
    MemberField<int16_t> m_web_height{*this, "WebHeight", "", "P Get WebHeight"};
    MemberField<int16_t> m_web_width{*this, "WebWidth", "", "P Get WebWidth"};

    BrowserControl* m_web = nullptr;
    Label* m_label = nullptr;
    LanguageSelect* m_language = nullptr;
    std::unique_ptr<Browser> m_browser;
    std::string m_address;
    TraceLog* m_trace = nullptr;
    std::shared_ptr<BrowserDocument> m_document;
    bool m_document_held = false;
};

}  // namespace qel
