// Both demo pictures at the three picture widths, left to right and right to left: no
// shown control covers another unless it is meant to lie over the rest, and every
// control's edges fall on whole pixels.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "demo/simulator.h"
#include "panel/control.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "services/private_profile.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Lays out both demo pictures in each Look and searches the result for overlaps and broken pixel
// edges. The test copies the project, sets the picture in its ini file, starts a runtime on it and
// walks the control tree into a flat list of visible, clipped rectangles. That list is checked
// twice: edge by edge, then pair by pair. Pairs in kIntended and pairs of a container and its
// content are let through.
struct Look {
    int status;  // QELMainPictureStatus: 0 the standard picture, 1 the efficiency picture
    int width;
    bool arabic;
    bool info = false;  // the efficiency picture's info panel opened
};

// Serves as the test's name suffix and as part of the folder name, so it has to differ for each
// Look and hold only letters and digits: {1, 800, false, true} gives Effi800Info.
std::string name_of(const Look& look) {
    return std::string(look.status ? "Effi" : "Norm") + std::to_string(look.width) + (look.arabic ? "Arabic" : "") +
           (look.info ? "Info" : "");
}

void PrintTo(const Look& look, std::ostream* os) { *os << name_of(look); }

// The process number and the Look's name keep copies of tests running side by side apart.
fs::path demo_copy(const Look& look) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path from = fs::path(source ? source : ".") / "examples" / "demo-project";
    const fs::path to =
        fs::temp_directory_path() / ("qel-qt-overlap-" + name_of(look) + "-" + std::to_string(getpid()));
    // A folder left under the same name would make the copy below fail, as it is not told to
    // overwrite.
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    // Written before the project is loaded, since the configuration is read from this copy.
    WritePrivateProfileStringA("Machine1", "QELMainPictureStatus", std::to_string(look.status).c_str(),
                               (to / "Parameter" / "Program.ini").string().c_str(), DriveMap{});
    return to;
}

// Pairs that are meant to overlap, by the paths of both controls below the picture.
struct Intended {
    const char* first;
    const char* second;
    // For the reader only; the match uses the two patterns.
    const char* why;
};
// The patterns are matched against whole paths: "Header" lets the title bar itself through, not a
// control inside it. A new entry silences its pair in every Look, so keep patterns narrow.
const Intended kIntended[] = {
    {"Header", "QEL_MainPictureExt(Effi|Norm)", "the title bar lies over the picture's top"},
    {R"(QEL_MainPictureExtEffi/InfoHinterPic.*)", R"(QEL_MainPictureExtEffi/Window.*)",
     "the info panel, while open, lies over the window column"},
    {R"(.*Window\(\d+\)/NummerTaste)", R"(.*Window\(\d+\)/ProzentTaste)",
     "a part without percentages: its plain count header spans both key places"},
    {R"(.*Window\(\d+\)/Wert1Shape\(\d+\))", R"(.*Window\(\d+\)/Wert1\(\d+\))",
     "a value's bar stands in the blank margin under its digits, above the next value's"},
};

// The pair comes in tree order, which need not be the order of the table, so both ways round are
// tried.
bool intended(const std::string& a, const std::string& b) {
    for (const Intended& i : kIntended) {
        const std::regex first(i.first), second(i.second);
        if ((std::regex_match(a, first) && std::regex_match(b, second)) ||
            (std::regex_match(b, first) && std::regex_match(a, second)))
            return true;
    }
    return false;
}

std::string path_of(const Control& c) {
    std::string path = c.name();
    // Stops before the topmost control, whose name is left out:
    // QEL_MainPictureExtEffi/InfoTaste(10), without MainPicture in front.
    for (const Control* p = c.parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Starts at c itself, so a control also contains itself.
bool contains(const Control& above, const Control& c) {
    for (const Control* p = &c; p; p = p->parent())
        if (p == &above) return true;
    return false;
}

class Overlap : public testing::TestWithParam<Look> {};

TEST_P(Overlap, NoShownControlCoversAnotherAndEveryEdgeIsOnAWholePixel) {
    const Look look = GetParam();
    PanelRuntime rt(load_project(demo_copy(look)));
    Simulator(rt.config(), 45457.0 + 11.0 / 24).step(1);
    // The width is defined before start(), the language switched after it, and the info key is
    // clicked last, on the refreshed picture.
    rt.variables().define("parameter<.aufloesung>", Value(look.width));
    rt.start();
    if (look.arabic) rt.language(3);
    rt.refresh();
    if (look.info) { ASSERT_TRUE(rt.click("MainPicture/QEL_MainPictureExtEffi/InfoTaste(10)")); }

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    ASSERT_NE(view.root, nullptr);
    struct Shown {
        const Control* control;
        std::string path;
        QRectF rect;
    };
    std::vector<Shown> shown;
    for_each_control(*view.root, [&](const Control& c) {
        // Skipping leaves out what the hidden control holds as well, whatever its children's own
        // visibility says.
        if (!c.visible()) return Walk::Skip;
        // What shows of a control is what its containers leave of it.
        QRectF r = renderer.rect_of(view, c);
        // A control 100 wide at 180 in a holder that ends at 200 counts with 20 pixels. The root
        // itself is not used for clipping.
        for (const Control* holder = c.parent(); holder && holder != view.root; holder = holder->parent())
            r &= renderer.rect_of(view, *holder);
        if (r.width() > 0 && r.height() > 0) shown.push_back({&c, path_of(c), r});
        return Walk::Continue;
    });
    // Guards against a pass over an empty or nearly empty picture.
    ASSERT_GT(shown.size(), 50u);

    // A bar's length follows its figure; its other edges are the layout's.
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    for (const Shown& s : shown)
        EXPECT_TRUE(whole(s.rect.left()) && whole(s.rect.top()) && (is<Shape>(*s.control) || whole(s.rect.right())) &&
                    whole(s.rect.bottom()))
            << s.path << " lies at " << s.rect.left() << ", " << s.rect.top() << ", " << s.rect.width() << " x "
            << s.rect.height();

    // j starts behind i, so each pair is looked at once.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Shown &a = shown[i], &b = shown[j];
            // Content lies over its container by nature.
            if (contains(*a.control, *b.control) || contains(*b.control, *a.control)) continue;
            const QRectF common = a.rect.intersected(b.rect);
            // Neighbours that share an edge have a common area of no width or height; the small
            // limit also absorbs rounding. The costly pattern match comes last, for real overlaps
            // only.
            if (common.width() < 1e-6 || common.height() < 1e-6 || intended(a.path, b.path)) continue;
            // Does not end the test, so one run lists each unintended overlap.
            ADD_FAILURE() << a.path << " and " << b.path << " overlap by " << common.width() << " x " << common.height()
                          << " at " << common.left() << ", " << common.top();
        }
}

// Two pictures by three widths by two directions make 12, and the opened info panel adds 3, left
// to right only.
std::vector<Look> looks() {
    std::vector<Look> all;
    for (int status : {0, 1})
        for (int width : {800, 1024, 1280})
            for (bool arabic : {false, true}) all.push_back({status, width, arabic});
    for (int width : {800, 1024, 1280}) all.push_back({1, width, false, true});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Pictures, Overlap, testing::ValuesIn(looks()),
                         [](const testing::TestParamInfo<Look>& info) { return name_of(info.param); });

}  // namespace
}  // namespace qel
