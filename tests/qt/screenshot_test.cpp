// The demo project rendered at the three screen sizes: the things an operator looks
// at are where the layout puts them and drawn in their colours. Set QEL_SNAPSHOT_DIR
// to keep the pictures for a look.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "base/value.h"
#include "pixels.h"
#include "qt/overlay_painter.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "services/private_profile.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Gives each caller its own writable copy of the demo project in the temp folder. The name keeps
// tests apart and the process id keeps parallel runs apart, so a name must not be used twice in
// one process while its copy is still in use. Without QEL_SOURCE_DIR the demo is looked for below
// the working directory.
fs::path demo_copy(const std::string& name) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path from = fs::path(source ? source : ".") / "examples" / "demo-project";
    const fs::path to = fs::temp_directory_path() / ("qel-qt-" + name + "-" + std::to_string(getpid()));
    // Process ids come round again, and fs::copy throws on a file that already exists, so a
    // leftover folder of the same name has to go first. Removing a folder that is not there is no
    // error.
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    // Without sheets the panel starts with no shift data, which the no-data test relies on, and
    // with an empty archive, so the selector tests can count on the files they write themselves.
    for (const char* folder : {"D/Sheets", "D/Archiv/QEL"})
        for (const auto& e : fs::directory_iterator(to / folder))
            if (e.path().extension() == ".csv") fs::remove(e.path());
    // These checks are of the standard picture, whichever picture the demo shows.
    WritePrivateProfileStringA("Machine1", "QELMainPictureStatus", "0",
                               (to / "Parameter" / "Program.ini").string().c_str(), DriveMap{});
    return to;
}

// Shift 1 of 14 June: 8 hours, 1000 packs of which 900 good and 60 rejects.
void fill_shift(PanelRuntime& rt) {
    SheetStore& s = rt.sheets();
    // The sheet whose absence the no-data test reads from data_status() as "No sheet MAC01_1d".
    const std::string t = "MAC01_1d";
    s.set_cell(t, "B7", Value::date(serial_from_civil(2024, 6, 14)));
    // Times are fractions of a day: 0.25 is 06:00 and 14.0 / 24 is 14:00, which gives the 8 hours
    // set in B13.
    s.set_cell(t, "B8", 0.25);
    s.set_cell(t, "C8", 14.0 / 24);
    s.set_cell(t, "B13", 8.0 / 24);  // shift time: the base of the time bars
    s.set_cell(t, "B14", 0.5 / 24);
    s.set_cell(t, "B15", 6.0 / 24);  // run time: three quarters
    s.set_cell(t, "B16", 1.0 / 24);
    s.set_cell(t, "B17", 0.5 / 24);
    s.set_cell(t, "B18", 0.25 / 24);
    s.set_cell(t, "B10", 1000);  // the base of the production bars
    s.set_cell(t, "F38", 900);
    // The four cells after this one split the rejects up: 12 + 25 + 18 + 5 = 60. Change them
    // together.
    s.set_cell(t, "G38", 60);
    s.set_cell(t, "H38", 12);
    s.set_cell(t, "I38", 25);
    s.set_cell(t, "J38", 18);
    s.set_cell(t, "K38", 5);
    // Comes after the last cell, because callers render straight after fill_shift and expect the
    // picture to show the whole shift.
    rt.deliver();
}

// The demo at a picture width, started, with shift 1 filled in.
std::unique_ptr<PanelRuntime> started_demo(const std::string& name, int width) {
    auto rt = std::make_unique<PanelRuntime>(load_project(demo_copy(name)));
    // Defined before start(), so that the width is already known when the panel starts. Each test
    // that wants a certain picture size depends on this order.
    rt->variables().define("parameter<.aufloesung>", Value(width));
    rt->start();
    fill_shift(*rt);
    return rt;
}

// One run of the standard picture: the size asked for and the one rectangle that is checked to the
// pixel.
struct Size {
    int width, height;
    QRect shift_key_1;  // pixels, as the standard layout places it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Size.
// Without it a failing run would print the parameter as raw bytes.
void PrintTo(const Size& size, std::ostream* os) { *os << size.width << " x " << size.height; }

// Holds no state and only binds the parameter type; each run starts its own demo.
class Screenshot : public testing::TestWithParam<Size> {};

// Renders one image and then asks the renderer, with a view of the same runtime state, where each
// control lies. The colour checks thus follow the layout, and only shift key 1 is tied to fixed
// pixels, so a layout that moves as a whole is still noticed.
TEST_P(Screenshot, DemoStandardPictureShowsKeysCountersAndBars) {
    const Size size = GetParam();
    const std::unique_ptr<PanelRuntime> panel = started_demo(std::to_string(size.width), size.width);
    PanelRuntime& rt = *panel;

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    const QImage image = render_panel(rt);
    if (const char* dir = std::getenv("QEL_SNAPSHOT_DIR"))
        image.save(QString::fromStdString((fs::path(dir) / ("demo-" + std::to_string(size.width) + ".png")).string()));
    // Stops here on a wrong size, as the pixel reads below would otherwise look at the wrong
    // places or outside the image.
    ASSERT_EQ(image.size(), QSize(size.width, size.height));

    const std::string norm = "MainPicture/QEL_MainPictureExtNorm/";
    // ASSERT_NE returns void and cannot be used in a lambda that returns a value. A missing
    // control is therefore reported by name and an empty rectangle handed on, instead of a null
    // pointer being followed.
    auto rect = [&](const std::string& name) {
        Control* c = rt.find(norm + name);
        EXPECT_NE(c, nullptr) << name;
        return c ? renderer.rect_of(view, *c).toRect() : QRect();
    };
    const QColor background(0, 128, 128);  // teal scheme

    // Shift keys: key 1 where the layout puts it, latched down (shift 1 is shown),
    // key 2 raised beside it; both in the scheme's key colour.
    const QRect key1 = rect("SchichtTaste(1)");
    EXPECT_EQ(key1, size.shift_key_1);
    const QRect key2 = rect("SchichtTaste(2)");
    // The keys are numbered from right to left, so key 2 ends before key 1 begins.
    EXPECT_LT(key2.right(), key1.left());
    // Samples the lower left part of the key, so that something drawn in its middle does not
    // decide the colour. For the key at 649, 163 with 43 x 44 pixels the centre is 670, 184 and
    // the sample is taken at 660, 195.
    const QColor face1(image.pixel(key1.center() + QPoint(-key1.width() / 4, key1.height() / 4)));
    const QColor face2(image.pixel(key2.center() + QPoint(-key2.width() / 4, key2.height() / 4)));
    // The raised face must match exactly. For the latched key only a darker green than 0xB0 is
    // asked, so its exact shade may change without breaking this check.
    EXPECT_EQ(face2, QColor(0, 0xB0, 0xB0));
    EXPECT_LT(face1.green(), face2.green()) << "the selected shift's key is latched down";

    // Counters show their values in their row colours.
    EXPECT_GT(count_near(image, rect("ProdZähler(1)"), QColor(0, 255, 255)), 15) << "total packs in blue";
    EXPECT_GT(count_near(image, rect("ProdZähler(2)"), QColor(0, 255, 0)), 15) << "good packs in green";
    EXPECT_GT(count_near(image, rect("ZeitZähler(2)"), QColor(0, 255, 0)), 15) << "run time in green";
    EXPECT_GT(count_not(image, rect("Überschrift"), background), 30) << "title";
    EXPECT_GT(count_not(image, rect("DatumAnzeige"), background), 30) << "shift date";

    // Bars: the good packs' bar is 90 % of the base's, the run time's three quarters.
    const QRect base = rect("ProdBalken(1)");
    const QRect good = rect("ProdBalken(2)");
    // The share comes from fill_shift: F38 / B10 = 900 / 1000. The rectangles are rounded to whole
    // pixels, hence the 2 pixels of tolerance.
    EXPECT_NEAR(good.width(), base.width() * 0.9, 2);
    EXPECT_EQ(QColor(image.pixel(good.center())), QColor(0, 255, 0));
    // Just past its end the bar's colour must stop; otherwise a bar painted over the full width
    // would pass on its rectangle alone.
    EXPECT_NE(QColor(image.pixel(good.right() + 4, good.center().y())), QColor(0, 255, 0));
    const QRect run = rect("ZeitBalken(2)");
    // B15 / B13 = 6 hours / 8 hours = 0.75.
    EXPECT_NEAR(run.width(), rect("ZeitBalken(1)").width() * 0.75, 2);
    EXPECT_EQ(QColor(image.pixel(run.center())), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(rect("ProdBalken(3)").center())), QColor(255, 0x50, 0x50)) << "rejects in red";

    // The footer shows its exit key's picture; the header is on top.
    const QRect footer = rect("Fußzeile");
    // The footer is taken as twelve equal slots, and this is the eleventh. Multiplying before
    // dividing keeps the rounding small: a footer 800 wide gives 8000 / 12 = 666, where 800 / 12 *
    // 10 would give 660.
    const QRect exit_slot(footer.left() + footer.width() * 10 / 12, footer.top(), footer.width() / 12, footer.height());
    EXPECT_GT(count_near(image, exit_slot, QColor(0xC8, 0x1E, 0x1E), 10), 20) << "the exit key's arrow";
    // Looks at the top twelfth of the image, 50 of 600 lines in the smallest size. The wide
    // tolerance also counts the softened edges of white lettering.
    EXPECT_GT(count_near(image, QRect(0, 0, size.width, size.height / 12), QColor(255, 255, 255), 60), 30) << "header";
}

// The two larger sizes expect key 1 at the same pixels, while 800 x 600 has a place of its own.
// The width alone names each run, so it must be unique in this list; GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Sizes, Screenshot,
                         testing::Values(Size{800, 600, QRect(409, 94, 26, 27)},
                                         Size{1024, 768, QRect(649, 163, 43, 44)},
                                         Size{1280, 1024, QRect(649, 163, 43, 44)}),
                         [](const testing::TestParamInfo<Size>& info) { return std::to_string(info.param.width); });

// The selector tests look at the list of archived sheets and not into them, so one nearly empty
// line is enough content.
void write_archived_sheet(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is written out before a
    // test opens the selector.
    std::ofstream(file) << ",\n";
}

// Does nothing unless the variable is set. The result of save() is not looked at, so a picture
// that cannot be written does not fail a test.
void save_for_a_look(const QImage& image, const std::string& name) {
    if (const char* dir = std::getenv("QEL_SNAPSHOT_DIR"))
        image.save(QString::fromStdString((fs::path(dir) / (name + ".png")).string()));
}

// Rows of the box that hold something dark (text) and the height of the tallest glyph run.
struct Ink {
    int rows_with_text = 0;
    // In pixels, from the first to the last dark line of a row; 0 while no row holds text.
    int tallest = 0;
};

// Takes every row to be g.row_height tall, so it only fits lists whose reports each take one line.
// Where reports wrap, g.heights has to be used instead.
Ink ink_in_rows(const QImage& image, const OverlayGeometry& g, int rows) {
    Ink ink;
    for (int i = 0; i < rows; ++i) {
        // Drawn in by 8 pixels at the sides and 1 at the top and bottom, so that lines along the
        // box or between rows are not taken for text.
        const QRect row(static_cast<int>(g.error_box.left()) + 8,
                        static_cast<int>(g.error_title.bottom() + i * g.row_height) + 1,
                        static_cast<int>(g.error_box.width()) - 16, static_cast<int>(g.row_height) - 2);
        int top = -1, bottom = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (count_near(image, QRect(row.left(), y, row.width(), 1), QColor(30, 30, 30), 70) > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top >= 0) {
            ++ink.rows_with_text;
            ink.tallest = std::max(ink.tallest, bottom - top + 1);
        }
    }
    return ink;
}

// While the shown shift has no data, the header's mark says why; with data it goes.
TEST(ScreenshotOverlay, TheHeaderSaysWhyTheShiftHasNoData) {
    // Started by hand and not with started_demo, which would fill in the shift at once.
    auto rt = std::make_unique<PanelRuntime>(load_project(demo_copy("no-data")));
    rt->variables().define("parameter<.aufloesung>", Value(1280));
    rt->start();
    PanelRenderer renderer;
    // Worked out while the mark is up and kept, so that the last check can look at the same place
    // after the mark has gone.
    const OverlayGeometry g = overlay_geometry(renderer, panel_view(*rt), 0);
    ASSERT_FALSE(g.mark.isEmpty());
    const QColor red(200, 40, 40);
    const QImage none = render_panel(*rt);
    save_for_a_look(none, "no-data-1280");
    EXPECT_EQ(rt->data_status().text, "No sheet MAC01_1d");
    EXPECT_GT(count_near(none, g.mark.toAlignedRect(), red, 20), 400) << "the mark";
    EXPECT_GT(count_near(none, g.mark.toAlignedRect(), Qt::white, 60), 40) << "its text";
    fill_shift(*rt);
    // Not one red pixel may remain where more than 400 were counted before.
    EXPECT_EQ(count_near(render_panel(*rt), g.mark.toAlignedRect(), red, 20), 0);
}

// Two different reports must give two rows. The geometry is worked out with the same count of
// rows, so its rectangles fit the list in the image.
TEST(ScreenshotOverlay, ErrorListShowsOneReadableRowPerReportBetweenHeaderAndFooter) {
    const std::unique_ptr<PanelRuntime> panel = started_demo("errors", 1024);
    PanelRuntime& rt = *panel;
    rt.errors().add({13, "Type mismatch", "QEL_MainPictureExt", "###U:### ###B:false### ###F:0###D BildInit", true});
    rt.errors().add({5, "Unknown variable 'parameter<.maschinenbez_0>'", "QEL_MainPictureExt",
                     "###U:### ###B:false### ###F:1###NeueSchicht", false});
    const QImage image = render_panel(rt);
    save_for_a_look(image, "errors-1024");

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    const OverlayGeometry g = overlay_geometry(renderer, view, 2);
    ASSERT_FALSE(g.header.isEmpty());
    ASSERT_FALSE(g.footer.isEmpty());
    EXPECT_GE(g.error_box.top(), g.header.bottom()) << "the box leaves the header free";
    EXPECT_LE(g.error_box.bottom(), g.footer.top()) << "and the footer";
    EXPECT_EQ(g.rows, 2);

    const QRect box = g.error_box.toRect();
    EXPECT_GT(count_near(image, box, QColor(250, 250, 245), 8), box.width() * box.height() / 3) << "a light box";
    EXPECT_GT(count_near(image, renderer.header_errors_rect(g.header, false).toRect(), QColor(190, 30, 30), 10), 200)
        << "the header's badge stays";
    const Ink ink = ink_in_rows(image, g, g.rows);
    EXPECT_EQ(ink.rows_with_text, 2) << "one row per report";
    EXPECT_GE(ink.tallest, 12) << "panel-sized type";
    EXPECT_GT(count_near(image, g.error_close.toRect(), QColor(0xC0, 0xC0, 0xC0), 8), 500) << "the close key";

    // Closed by the library, the list is gone.
    rt.errors().close();
    const QImage closed = render_panel(rt);
    // The same rectangle as before now shows the picture beneath. A few light pixels are allowed
    // there, but far fewer than the third of the box required while the list was open.
    EXPECT_LT(count_near(closed, box, QColor(250, 250, 245), 8), box.width() * box.height() / 20);
}

// A long report wraps into a taller row instead of being cut; more rows than fit go on
// pages, with a key to the next one.
TEST(ScreenshotOverlay, ErrorListWrapsLongReportsAndPagesTheRest) {
    const std::unique_ptr<PanelRuntime> panel = started_demo("errors-long", 1024);
    PanelRuntime& rt = *panel;
    const std::string procedure = "E AdresseFuerProdukctioChart";
    std::string text = "Type mismatch: the variable 'Ch-1.param_client<.adresse_produktionschart>' holds a text";
    for (int i = 0; i < 4; ++i) text += " where a list of integers was expected";
    // Thirty different numbers, 100 to 129, so that no two of these reports are alike, while the
    // three long ones that follow are identical and share one row.
    for (int i = 0; i < 30; ++i)
        rt.errors().add(
            {static_cast<double>(100 + i), "Overflow", "QEL_MainPictureExt", "###F:0###D BildShow", i == 0});
    for (int i = 0; i < 3; ++i) rt.errors().add({13, text, "QEL_MainPictureExt", "###F:0###" + procedure, false});
    const QImage image = render_panel(rt);
    save_for_a_look(image, "errors-long-1024");

    PanelRenderer renderer;
    const std::vector<ErrorRow> rows = error_rows(rt.errors());
    const OverlayGeometry g = overlay_geometry(renderer, panel_view(rt), rows);
    ASSERT_EQ(g.heights.size(), rows.size());
    // The long reports were added last and are expected in front with a count of 3, so the rows
    // run from newest to oldest.
    EXPECT_EQ(rows.front().count, 3);
    EXPECT_GT(g.heights.front(), g.row_height * 1.5) << "the long one wraps";
    EXPECT_EQ(g.heights.back(), g.row_height) << "a short report takes one line";
    ASSERT_GT(g.pages.size(), 1u);
    EXPECT_LE(g.error_box.bottom(), g.footer.top());
    // g.pages holds the index of the first row of each page, and the last page ends with the list.
    // With 31 rows and pages starting at 0, 12 and 25, for example, the third page would hold rows
    // 25 to 30.
    for (size_t page = 0; page < g.pages.size(); ++page) {
        const int end = page + 1 < g.pages.size() ? g.pages[page + 1] : static_cast<int>(rows.size());
        double height = 0;
        for (int i = g.pages[page]; i < end; ++i) height += g.heights[static_cast<size_t>(i)];
        // Each page's rows, added up from their own heights, must end above the close key; the 1
        // allows for rounding.
        EXPECT_LE(g.error_title.bottom() + height, g.error_close.top() + 1) << "page " << page << " fits its box";
    }
    // In whole numbers 34 * 768 / 1024 is 25 pixels.
    EXPECT_GE(g.error_page.height(), 34 * 768 / 1024) << "a key a finger can hit";
    EXPECT_GT(count_near(image, g.error_page.toRect(), QColor(0xC0, 0xC0, 0xC0), 8), 500) << "the page key";
}

// The place a failing value came from is part of the row's text: a long one wraps the
// row as a long text would.
TEST(ScreenshotOverlay, ErrorRowShowsWhereTheValueCameFrom) {
    const std::unique_ptr<PanelRuntime> panel = started_demo("errors-where", 1024);
    PanelRuntime& rt = *panel;
    std::string where = "QEL_MainPictureExt\\QEL_MainPictureExt.ini [";
    // Twelve times 11 letters make a run of 132 without a space, so the row cannot rely on a gap
    // between words to wrap.
    for (int i = 0; i < 12; ++i) where += "SectionName";
    where += "] Key";
    ErrorReport placed{13, "Type mismatch", "QEL_MainPictureExt", "###F:0###D BildInit", true};
    // Only this report gets a place; the next has the same number and text but none, so the place
    // alone accounts for the taller row.
    placed.where = where;
    rt.errors().add(placed);
    rt.errors().add({13, "Type mismatch", "QEL_MainPictureExt", "###F:0###D BildShow", false});
    save_for_a_look(render_panel(rt), "errors-where-1024");

    PanelRenderer renderer;
    const std::vector<ErrorRow> rows = error_rows(rt.errors());
    const OverlayGeometry g = overlay_geometry(renderer, panel_view(rt), rows);
    ASSERT_EQ(g.heights.size(), 2u);
    // The report added first is the last row, which is why the tall row is looked for at the back
    // and the plain one at the front.
    EXPECT_EQ(rows.back().where, where);
    EXPECT_GT(g.heights.back(), g.row_height * 1.5) << "the place is shown, never cut";
    EXPECT_EQ(g.heights.front(), g.row_height) << "a row without a place as before";
}

// Whether something was drawn in the left or the right half of a control's rectangle.
int drawn(const QImage& image, QRect r, bool right_half, const QColor& background) {
    // The rectangle is a copy, so the caller's stays whole. An odd width loses its last column:
    // 301 pixels give two halves of 150.
    r.setWidth(r.width() / 2);
    if (right_half) r.translate(r.width(), 0);
    return count_not(image, r, background);
}

// One runtime is looked at twice with only the language changed in between, so any difference
// between the two results comes from the switch.
TEST(ScreenshotOverlay, ArabicMirrorsHeaderAndPictureTogether) {
    const std::unique_ptr<PanelRuntime> panel = started_demo("arabic", 1280);
    PanelRuntime& rt = *panel;
    PanelRenderer renderer;
    const QColor teal(0, 128, 128);
    const QColor language_box(40, 70, 120);

    // Takes the view and the geometry anew on each call, because both depend on the reading
    // direction. Rectangles kept from the first look would be the wrong ones after the switch.
    auto look = [&](const std::string& name) {
        const QImage image = render_panel(rt);
        save_for_a_look(image, name);
        const PanelView view = panel_view(rt);
        const OverlayGeometry g = overlay_geometry(renderer, view, 0);
        const QRect header = g.header.toRect();
        const QRect left(header.left(), header.top(), header.width() / 3, header.height());
        // Only the outer thirds of the header are compared. With a header 1280 wide each is 426
        // pixels, and the part between them is not measured.
        const QRect right(header.right() - header.width() / 3, header.top(), header.width() / 3, header.height());
        const Control* title = rt.find("MainPicture/QEL_MainPictureExtNorm/Überschrift");
        EXPECT_NE(title, nullptr);
        const QRect t = title ? renderer.rect_of(view, *title).toRect() : QRect();
        struct Seen {
            int language_left, language_right, title_left, title_right;
        };
        return Seen{count_near(image, left, language_box, 6), count_near(image, right, language_box, 6),
                    drawn(image, t, false, teal), drawn(image, t, true, teal)};
    };

    const auto english = look("english-1280");
    EXPECT_GT(english.language_right, 500);
    EXPECT_EQ(english.language_left, 0);
    // A factor and not zero, as a long title may run past the middle of its rectangle.
    EXPECT_GT(english.title_left, english.title_right * 4) << "the picture's title starts at the left";

    rt.language(3);
    const auto arabic = look("arabic-1280");
    EXPECT_GT(arabic.language_left, 500) << "the header's language key moved to the left";
    EXPECT_EQ(arabic.language_right, 0);
    EXPECT_GT(arabic.title_right, arabic.title_left * 4) << "the picture's title starts at the right";
}

TEST(ScreenshotOverlay, ALongArchiveListPagesInsideTheBoxAboveTheFooter) {
    const std::unique_ptr<PanelRuntime> panel = started_demo("selector", 800);
    PanelRuntime& rt = *panel;
    const fs::path archive = rt.config().archive;
    // Twenty days of three shifts make 60 files. The days count back from yesterday, so the
    // entries are recent whenever the test runs. The second shift of 14 June 2024 would end in
    // 240614_02.
    for (int day = 1; day <= 20; ++day)
        for (int shift = 1; shift <= 3; ++shift)
            write_archived_sheet(archive / ("MAC01_F(dWrapper A_" +
                                            QDate::currentDate().addDays(-day).toString("yyMMdd").toStdString() + "_0" +
                                            std::to_string(shift) + ").csv"));
    // The path leads through the standard picture, which demo_copy has switched on.
    ASSERT_TRUE(rt.click("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)"));
    ASSERT_TRUE(rt.selector_shown());

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    ASSERT_GE(view.archived.size(), 60u);
    // The number of rows that fit on one page, not the number of entries; paging is only tested if
    // it stays below the entries listed.
    const int rows = renderer.selector_rows(view);
    EXPECT_GT(rows, 5);
    EXPECT_LT(rows, static_cast<int>(view.archived.size())) << "the list pages";
    const QRectF footer = overlay_geometry(renderer, view, 0).footer;
    const Control* selector = rt.selector();
    for (Hit::Kind part : {Hit::Kind::SelectorCancel, Hit::Kind::SelectorDown}) {
        const QRectF r = renderer.hit_rect(view, Hit{part, selector, 0});
        EXPECT_FALSE(r.isEmpty());
        EXPECT_LE(r.bottom(), footer.top()) << "the box never covers the footer";
    }
    // A press on the footer while the list is open is a press beside the list.
    EXPECT_EQ(renderer.hit_test(view, footer.center()).kind, Hit::Kind::SelectorOutside);
    save_for_a_look(render_panel(rt), "selector-800");
}

// The selector mirrors with the header and the picture: right to left, its paging keys
// stand on the left of the rows and each row's text starts at the right.
TEST(ScreenshotOverlay, TheArchiveSelectorMirrorsRightToLeft) {
    // Each direction gets its own copy and its own runtime, and the same checks run with the sides
    // exchanged.
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const std::unique_ptr<PanelRuntime> panel = started_demo(arabic ? "selector-rtl" : "selector-ltr", 1024);
        PanelRuntime& rt = *panel;
        const fs::path archive = rt.config().archive;
        for (int day = 1; day <= 20; ++day)
            write_archived_sheet(archive /
                                 ("MAC01_F(dWrapper A_" +
                                  QDate::currentDate().addDays(-day).toString("yyMMdd").toStdString() + "_01).csv"));
        // Switched before the click, so the selector is opened in the reading direction under
        // test.
        if (arabic) rt.language(3);
        ASSERT_TRUE(rt.click("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)"));
        ASSERT_TRUE(rt.selector_shown());
        const QImage image = render_panel(rt);
        save_for_a_look(image, arabic ? "selector-arabic-1024" : "selector-1024");

        PanelRenderer renderer;
        const PanelView view = panel_view(rt);
        ASSERT_EQ(view.right_to_left, arabic);
        const Control* selector = rt.selector();
        // The first row serves as the measure for the rest: its sides bound the strips, its height
        // stands for the width of a paging key, and times selector_rows() it gives the height of
        // the page.
        const QRect row = renderer.hit_rect(view, Hit{Hit::Kind::SelectorShift, selector, 0}).toRect();
        ASSERT_FALSE(row.isEmpty());
        // The paging keys' face (the down key can page) in a strip beside the rows.
        const QColor key_face(190, 196, 206);
        const int keys_width = row.height();
        const int rows_height = renderer.selector_rows(view) * row.height();
        // Ends one pixel before the row begins, as the right strip starts one pixel after it ends,
        // so the rows' own colours are not counted. A row 30 high gives strips 34 wide.
        const QRect left_strip(row.left() - keys_width - 4, row.top(), keys_width + 4, rows_height);
        const QRect right_strip(row.right() + 1, row.top(), keys_width + 4, rows_height);
        const int keys_left = count_near(image, left_strip, key_face, 6);
        const int keys_right = count_near(image, right_strip, key_face, 6);
        EXPECT_GT(arabic ? keys_left : keys_right, 100) << "the paging keys at the rows' end";
        // Zero on the other side shows that the keys have moved and are not drawn twice.
        EXPECT_EQ(arabic ? keys_right : keys_left, 0);
        // The first row's text: dark ink in its starting third.
        const QRect start_third(row.left(), row.top(), row.width() / 3, row.height());
        const QRect end_third(row.right() - row.width() / 3, row.top(), row.width() / 3, row.height());
        const int ink_left = count_near(image, start_third, QColor(0, 0, 0), 60);
        const int ink_right = count_near(image, end_third, QColor(0, 0, 0), 60);
        EXPECT_GT(arabic ? ink_right : ink_left, 20) << "the row's text starts at its reading side";
        // A long entry may reach into the far third, so its ink only has to be outweighed three to
        // one.
        EXPECT_GT(arabic ? ink_right : ink_left, 3 * (arabic ? ink_left : ink_right));
    }
}

}  // namespace
}  // namespace qel
