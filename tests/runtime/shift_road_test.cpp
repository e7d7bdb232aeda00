// One whole road of the standard picture on the panel runtime: start, first data,
// a shift change, an archived shift, a cancelled choice, terminate.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "host/main_picture.h"
#include "runtime/panel_runtime.h"
#include "standard/main_picture_norm.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::caption;
using testing::write_file;

// Ends in a slash so that control names can be appended directly.
constexpr const char* kNorm = "MainPicture/QEL_MainPictureExtNorm/";

// Builds a small project on disk with two live shifts and one archived shift. SetUp loads the
// runtime but does not start it, so each test decides what is on disk at the start. The folder is
// declared before the runtime and therefore outlives it.
class ShiftRoad : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::filesystem::path project = dir.path();
    std::unique_ptr<PanelRuntime> rt;

    void SetUp() override {
        // Drive C is mapped to the project's folder "c", which is why WQel.ini is written below
        // it.
        write_file(project / "Runtime.ini",
                   "[Drives]\nC=c\n[DataCollection]\nSheets=Sheets\n[Variables]\n"
                   "parameter<.aufloesung>=1280\nCh-1.param_client<.arabisch>=false\n"
                   "Ch-1.param_client<.hinter_bde>=false\nCh-1.intern<.aktuelle_maschine>=1\n"
                   "parameter<.maschinenbez_1>=\"Wrapper A\"\nCh-1.param_client<.formatdatum>=1\n"
                   "tr1<.dateforarchive>=\"\"\nCh-1.intern<.angewaehlteschicht>=1\nparameter<.maschinenanzahl>=1\n");
        write_file(project / "c" / "WexolQEL" / "WQel.ini", "[M01]\nTopic=MAC01\n[GENERAL]\nArchivMaxAgeInDays=150\n");
        write_file(project / "Parameter" / "Program.ini", "[Machine1]\nQELMainPictureStatus=0\n");
        const std::string lib = "QEL_MainPictureExt/QEL_MainPictureExt";
        write_file(project / (lib + "More_1280.gif"), testing::kGif);
        write_file(project / (lib + "Norm_F_1280.bmp"), testing::kBmp);
        write_file(project / (lib + ".ini"), "[Machine1]\nF1=true\n[Footer]\nF1=Pictures\\Line.gif\n");
        std::filesystem::create_directories(project / "Sheets");
        rt = std::make_unique<PanelRuntime>(load_project(project));
        // The sheets go through the runtime's own store before start, so the first delivery
        // already finds them. The last four numbers are the cells B10, F38, B13 and B15; the two
        // F38 and B10 pairs decide the bar widths checked later.
        shift_sheet("MAC01_1d", 14, 1000, 500, 0.5, 0.25);
        shift_sheet("MAC01_2d", 14, 800, 800, 0.25, 0.25);
        shift_sheet("MAC01_F(dWrapper A_240613_02)", 13, 900, 300, 0.5, 0.125);
    }

    // Fills the cells that the two links subscribe. Times are fractions of a day: 0.25 is 06:00
    // and 14.0 / 24 is 14:00, the same for each sheet. The cells not given as arguments are set to
    // 0, not left empty.
    void shift_sheet(const std::string& topic, int day, double b10, double f38, double b13, double b15) {
        SheetStore& s = rt->sheets();
        s.set_cell(topic, "B7", Value::date(testing::date_of(2024, 6, day)));
        s.set_cell(topic, "B8", Value::date(0.25));
        s.set_cell(topic, "C8", Value::date(14.0 / 24));
        s.set_cell(topic, "B10", Value(b10));
        s.set_cell(topic, "B13", Value(b13));
        s.set_cell(topic, "B15", Value(b15));
        s.set_cell(topic, "F38", Value(f38));
        for (const char* c : {"B14", "B16", "B17", "B18", "G38", "H38", "I38", "J38", "K38"})
            s.set_cell(topic, c, Value(0));
    }

    // Throws for an unknown name instead of returning null, so a misspelt control fails the test
    // with its name in the message.
    Control& at(const std::string& name) const {
        std::string path = kNorm + name;
        // Without a name the trailing slash is dropped, so at("") finds the picture and not a
        // nameless child.
        if (name.empty()) path.pop_back();  // the picture itself
        Control* c = rt->find(path);
        if (!c) throw std::runtime_error("no control " + name);
        return *c;
    }
    std::string text(const std::string& name) const { return caption(at(name)); }
    // Sums the write counters of the whole control tree; an unchanged sum means that nothing was
    // repainted. It dereferences the host, so it can be used only between start and terminate.
    long writes() const {
        std::function<long(const Control&)> sum = [&](const Control& c) {
            long n = c.writes();
            for (const auto& child : c.children()) n += sum(*child);
            return n;
        };
        return sum(*rt->host());
    }
    // Writes to the fields that show the shift's data: date, time, counters and bars.
    long value_writes() const {
        // Narrower than writes(): opening and cancelling the selector also changes keys and
        // visibility, which would hide whether the data fields were touched.
        long n = at("DatumAnzeige").writes() + at("ZeitAnzeige").writes();
        for (int i = 1; i <= 7; ++i)
            n += at("ProdZähler(" + std::to_string(i) + ")").writes() +
                 at("ProdBalken(" + std::to_string(i) + ")").writes();
        for (int i = 1; i <= 6; ++i)
            n += at("ZeitZähler(" + std::to_string(i) + ")").writes() +
                 at("ZeitBalken(" + std::to_string(i) + ")").writes();
        return n;
    }
    // `connect` / `disconnect` entries from index `from` on, as "kind link item".
    std::vector<std::string> link_events(size_t from) const {
        // Callers note the log's size before an action and pass it as the start, so only the
        // entries of that action are compared.
        std::vector<std::string> out;
        const auto& e = rt->log().entries();
        for (size_t i = from; i < e.size(); ++i)
            if (e[i].kind == "connect" || e[i].kind == "disconnect")
                out.push_back(e[i].kind + " " + to_text(*e[i].field("link")) + " " + to_text(*e[i].field("item")));
        return out;
    }
    std::string var(const std::string& name) const { return to_text(as_value(rt->variables().ReadVariable(name))); }
};

// One continuous road: every stage starts from the state the stage before it left, so stages
// cannot be reordered or dropped on their own.
TEST_F(ShiftRoad, StartDataShiftChangeArchiveCancelTerminate) {
    // Start: the standard picture shows itself and subscribes shift 1; nothing is there yet.
    rt->start();
    ASSERT_NE(rt->host(), nullptr);
    EXPECT_TRUE(at("").visible());
    EXPECT_FALSE(rt->find("MainPicture/QEL_MainPictureExtEffi")->visible());
    // Two links with different jobs: SchichtQel carries the date and the times of the shift,
    // DatenQel the counters and durations.
    EXPECT_EQ(link_events(0), (std::vector<std::string>{"connect SchichtQel MAC01_1d!B7,B8-C8",
                                                        "connect DatenQel MAC01_1d!B13-B18,B10,F38-K38"}));
    EXPECT_EQ(var("Ch-1.intern<.ocxname>"), "QEL_MainPictureExt");
    EXPECT_EQ(var("Ch-1.param_client<.bildkennung>"), "55");
    EXPECT_EQ(to_text(at("Fußzeile").get("KeyPicture", 1)), "Pictures\\Line.gif");

    // First data (start already ran the pending first delivery).
    EXPECT_EQ(text("DatumAnzeige"), "14.06.2024");
    EXPECT_EQ(text("ZeitAnzeige"), "06:00:00-14:00:00");
    EXPECT_EQ(text("ProdZähler(1)"), "1000");
    EXPECT_EQ(text("ProdZähler(2)"), "500");
    // The bar is scaled against the first counter: 500 of 1000 is half of the full width of 8610,
    // hence 4305. The time bar gives the same, 0.25 of 0.5 days.
    EXPECT_EQ(at("ProdBalken(2)").width(), 4305);
    EXPECT_EQ(text("ZeitZähler(1)"), "12:00:00");
    EXPECT_EQ(text("ZeitZähler(2)"), "06:00:00");
    EXPECT_EQ(at("ZeitBalken(2)").width(), 4305);
    EXPECT_FALSE(at("ProdZähler(5)").visible()) << "optional rows without values stay hidden";
    EXPECT_TRUE(at("ProdBalken(2)").visible());

    // The same data again repaints nothing.
    long before = writes();
    // deliver posts the same cells again; the picture has to compare before it writes.
    rt->deliver();
    EXPECT_EQ(writes(), before);

    // Shift change: the old links end first, the picture shows "none", then shift 2.
    size_t mark = rt->log().entries().size();
    // Each link is moved on its own, disconnect and then connect, SchichtQel before DatenQel.
    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(2)"));
    EXPECT_EQ(link_events(mark), (std::vector<std::string>{"disconnect SchichtQel MAC01_1d!B7,B8-C8",
                                                           "connect SchichtQel MAC01_2d!B7,B8-C8",
                                                           "disconnect DatenQel MAC01_1d!B13-B18,B10,F38-K38",
                                                           "connect DatenQel MAC01_2d!B13-B18,B10,F38-K38"}));
    EXPECT_EQ(var("Ch-1.intern<.angewaehlteschicht>"), "2");
    EXPECT_EQ(text("ProdZähler(1)"), "800");
    // 800 of 800 fills the bar to its full width.
    EXPECT_EQ(at("ProdBalken(2)").width(), 8610);
    EXPECT_EQ(text("ZeitZähler(1)"), "06:00:00");
    EXPECT_TRUE(to_flag(at("SchichtTaste(2)").get("Pressed")));
    EXPECT_FALSE(to_flag(at("SchichtTaste(1)").get("Pressed")));

    // An archived shift: the archive key opens the selector, its result subscribes the archive.
    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(8)"));
    EXPECT_TRUE(at("QELShiftSelect").visible());
    EXPECT_EQ(text("ProdZähler(1)"), "800") << "shift 2 stays until the choice";
    mark = rt->log().entries().size();
    // The result is the day as ddmmyy followed by the shift: 13062402 is 13 June 2024, shift 02,
    // which turns into 240613_02 in the sheet's name.
    rt->select("13062402");
    EXPECT_FALSE(at("QELShiftSelect").visible());
    EXPECT_EQ(link_events(mark).at(1), "connect SchichtQel MAC01_F(dWrapper A_240613_02)!B7,B8-C8");
    EXPECT_EQ(var("tr1<.dateforarchive>"), "13062402");
    // The selected shift becomes 8, the index of the archive key, and not the archived shift's own
    // number 2.
    EXPECT_EQ(var("Ch-1.intern<.angewaehlteschicht>"), "8");
    EXPECT_EQ(text("DatumAnzeige"), "13.06.2024");
    EXPECT_EQ(text("ProdZähler(1)"), "900");
    // 0.125 of a day, from B15 of the archived sheet.
    EXPECT_EQ(text("ZeitZähler(2)"), "03:00:00");

    // A cancelled choice from shift 1 returns to it and keeps its data.
    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(1)"));
    EXPECT_EQ(text("ProdZähler(1)"), "1000");
    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(8)"));
    mark = rt->log().entries().size();
    // Counted after the selector has opened, so only writes caused by the cancel can make a
    // difference.
    before = value_writes();
    // An empty result stands for a cancelled choice.
    rt->select("");
    EXPECT_TRUE(link_events(mark).empty()) << "nothing new is subscribed";
    EXPECT_EQ(value_writes(), before) << "the data shown stay as they were, no \"none\" in between";
    EXPECT_TRUE(to_flag(at("SchichtTaste(1)").get("Pressed")));
    EXPECT_FALSE(to_flag(at("SchichtTaste(8)").get("Pressed")));
    EXPECT_EQ(text("ProdZähler(1)"), "1000");
    EXPECT_EQ(text("DatumAnzeige"), "14.06.2024");
    // A delivery after the cancel still shows shift 1, so its links were left connected.
    rt->deliver();
    EXPECT_EQ(text("ProdZähler(1)"), "1000");

    // Terminate: both links end, once; no error was reported along the road.
    mark = rt->log().entries().size();
    // The host is gone afterwards, so the rest is checked through the log, which belongs to the
    // runtime. The log was never cleared, so the three empty kinds hold for the whole road.
    rt->terminate();
    EXPECT_EQ(rt->host(), nullptr);
    EXPECT_EQ(link_events(mark), (std::vector<std::string>{"disconnect SchichtQel MAC01_1d!B7,B8-C8",
                                                           "disconnect DatenQel MAC01_1d!B13-B18,B10,F38-K38"}));
    EXPECT_TRUE(rt->log().of_kind("error").empty());
    EXPECT_TRUE(rt->log().of_kind("message").empty());
    EXPECT_TRUE(rt->log().of_kind("error-close").empty());
}

// An archived sheet's name for today by the local clock, so that it is never too old.
std::string archived_today(int shift) {
    // The project lists archived shifts for 150 days at most, so a fixed date would drop out of
    // the list in time. The day is written as yymmdd, and the "_0" in front allows only one-digit
    // shifts.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%y%m%d", &local);
    return std::string("MAC01_F(dWrapper A_") + day + "_0" + std::to_string(shift) + ").csv";
}

// The selector's list is read when it opens and when its folder changes, not for every
// view while it stays open (the open list is drawn every second for the clock).
TEST_F(ShiftRoad, TheArchiveListIsReadWhenTheSelectorOpens) {
    // Empty files are enough, since the list is made from the names. The second file lies on the
    // mapped drive C, outside the folder read at first.
    write_file(project / "Sheets" / archived_today(1), "");
    write_file(project / "c" / "Other" / archived_today(3), "");
    rt->start();
    auto listed = [this] { return rt->archived_shifts().size(); };

    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(8)"));
    ASSERT_TRUE(rt->selector_shown());
    // Only today's shift 1 counts: the sheet of June 2024 from SetUp is past the age limit, and
    // the one in Other is not looked at yet.
    EXPECT_EQ(listed(), 1u);
    write_file(project / "Sheets" / archived_today(2), "");
    // Even a refresh, which looks for changed sheets, must leave the open list alone.
    rt->refresh();
    EXPECT_EQ(listed(), 1u) << "the open list is not read again for each view";

    // The selector has to be closed first; the next click then counts as a new opening.
    rt->select("");
    ASSERT_TRUE(rt->click(std::string(kNorm) + "SchichtTaste(8)"));
    EXPECT_EQ(listed(), 2u) << "opened again, it is read afresh";

    rt->selector()->set("ArchiveFolder", "C:\\Other");
    // Two sheets from Sheets and one from Other: the chosen folder adds to the list and does not
    // replace the first one.
    EXPECT_EQ(listed(), 3u) << "another folder is read at once";
}

}  // namespace
}  // namespace qel
