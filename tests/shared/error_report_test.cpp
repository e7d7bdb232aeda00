/*
 * Checks how runtime errors become reports: a display is created when the first report needs it,
 * later reports reuse it until it is closed, and a step that raises is reported under its
 * procedure's name while the following steps still run. A test hands its DisplayRecord to
 * recording_services, builds a Module from the result, reports directly or through a Procedure,
 * and then reads the record. The record is declared before the Module because the factory and the
 * displays keep references to it. The picture-loading test uses a Panel instead and expects
 * messages, not reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/module.h"
#include "shared/procedure.h"
#include "support/panel.h"

namespace qel {
namespace {

struct Call {
    // Number of the display that received the report, counted from 1, so a test can tell a reused
    // display from a new one.
    int object;
    double number;
    std::string report;
    bool first;
};

// An error display that records what it is handed, numbering its objects.
struct DisplayRecord {
    std::vector<Call> calls;
    int created = 0;
    int closed = 0;
    bool fail_creation = false;
};

class RecordingDisplay : public ErrorMessageService {
public:
    RecordingDisplay(DisplayRecord& r, int id) : m_r(r), m_id(id) {}
    void ErrMessage(double& number, std::string&, std::string&, const std::string& report, bool first) override {
        m_r.calls.push_back({m_id, number, report, first});
    }
    void CloseMe() override { ++m_r.closed; }

private:
    DisplayRecord& m_r;
    int m_id;
};

Services recording_services(DisplayRecord& r) {
    Services s;
    s.create_error_display = [&r]() -> std::unique_ptr<ErrorMessageService> {
        // Raising comes before ++r.created, so a failed attempt uses up no number and the first
        // display that does get made is still object 1.
        if (r.fail_creation) raise(err::ObjectNotSet);
        return std::make_unique<RecordingDisplay>(r, ++r.created);
    };
    return s;
}

TEST(FehlerMeldung, FirstReportCreatesTheDisplayAndACloseStartsAnew) {
    DisplayRecord r;
    Module m(recording_services(r));
    FehlerMeldung(m, 13, "Type mismatch", "QEL_MainPictureExt", "D BildInit");
    // This report goes to the display made for the previous one: created stays 1, the count
    // reaches 2 and the first flag is false.
    FehlerMeldung(m, 6, "Overflow", "QEL_MainPictureExt", "D WerteAnzeigen");
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.created, 1);
    EXPECT_TRUE(r.calls[0].first);
    EXPECT_FALSE(r.calls[1].first);
    EXPECT_EQ(r.calls[0].report, "###U:### ###B:false### ###F:0###D BildInit");
    EXPECT_EQ(m.errors.FehlerAnzahl, 2);

    // Closing calls CloseMe once and sets the count back to 0; the next report then creates object
    // 2 and is marked as first again.
    FehlerAnzeigeSchliessen(m);
    EXPECT_EQ(r.closed, 1);
    EXPECT_EQ(m.errors.FehlerAnzahl, 0);
    FehlerAnzeigeSchliessen(m);  // nothing reported since: the display is not touched
    EXPECT_EQ(r.closed, 1);

    FehlerMeldung(m, 5, "x", "y", "E BildShow");
    EXPECT_EQ(r.created, 2);
    EXPECT_EQ(r.calls.back().object, 2);
    EXPECT_TRUE(r.calls.back().first);
}

TEST(FehlerMeldung, DisplayThatCannotBeCreatedIsRetriedOnTheNextReport) {
    DisplayRecord r;
    r.fail_creation = true;
    Module m(recording_services(r));
    FehlerMeldung(m, 5, "x", "y", "A");
    // The failed creation does not raise to the caller and leaves the count at 0. Report B
    // therefore still counts as the first one, and the record holds B alone.
    EXPECT_EQ(m.errors.FehlerAnzahl, 0);
    r.fail_creation = false;
    FehlerMeldung(m, 5, "x", "y", "B");
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_TRUE(r.calls[0].first);
}

TEST(Procedure, FailingStepIsReportedUnderTheProcedureNameAndTheNextStepRuns) {
    DisplayRecord r;
    Module m(recording_services(r));
    std::vector<int> ran;
    Procedure p(m, "D BildInit");
    p.step([&] { ran.push_back(1); });
    // 40000 is above 32767, the largest int16_t, so the conversion raises Overflow before
    // push_back(2). The rest of this step is lost, but the next step starts.
    p.step([&] {
        (void)to_int16(Value(40000));
        ran.push_back(2);
    });
    p.step([&] { (void)m.variables(); });  // no variable service: 91
    p.step([&] { ran.push_back(4); });
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].number, err::Overflow);
    EXPECT_EQ(r.calls[1].number, err::ObjectNotSet);
    EXPECT_NE(r.calls[1].report.find("###D BildInit"), std::string::npos);
}

TEST(Procedure, EveryFormOfTheNameReportsTheWholeName) {
    DisplayRecord r;
    Module m(recording_services(r));
    auto made = [](std::string tail) { return "E " + tail; };
    struct Row {
        const char* form;
        std::function<std::unique_ptr<Procedure>()> make;
        const char* reported;
    };
    const Row rows[] = {
        {"literal", [&] { return std::make_unique<Procedure>(m, "D WerteAnzeigen"); }, "D WerteAnzeigen"},
        // The text it was made from is gone before the procedure reports: it is copied.
        {"made text", [&] { return std::make_unique<Procedure>(m, made("Fußzeile_TasteClick")); },
         "E Fußzeile_TasteClick"},
        {"prefix and literal", [&] { return std::make_unique<Procedure>(m, "D ", "SchichtQel_OnNewData"); },
         "D SchichtQel_OnNewData"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        // The rows share one record, so it is emptied here to make calls[0] the report of the
        // current row.
        r.calls.clear();
        const std::unique_ptr<Procedure> p = row.make();
        EXPECT_EQ(p->name(), row.reported);
        p->step([] { raise(err::TypeMismatch); });
        ASSERT_EQ(r.calls.size(), 1u);
        // Takes what follows the last '#': a text ending in "###D WerteAnzeigen" leaves "D
        // WerteAnzeigen". This works as long as no name in the table contains a '#'.
        EXPECT_EQ(r.calls[0].report.substr(r.calls[0].report.rfind('#') + 1), row.reported);
    }
}

TEST(Procedure, QuietAndTerminateFormsReportNothing) {
    DisplayRecord r;
    Module m(recording_services(r));
    // attempt turns a raise into false and a normal return into true, while ignore_failures drops
    // the error. Neither goes through the error display, so the record stays empty.
    EXPECT_FALSE(attempt([&] { raise(err::Subscript); }));
    EXPECT_TRUE(attempt([] {}));
    ignore_failures([&] { raise(err::TypeMismatch); });
    EXPECT_TRUE(r.calls.empty());
}

TEST(LadeBild, PictureOrMessageWithTheFullPathAndNoReport) {
    testing::Panel panel;
    testing::write_file(panel.project / "QEL" / "Uhr1024.gif", "GIF89a....");
    // The extension says bitmap but the content is plain text, so this file exists and must still
    // fail with the same message as a missing one.
    testing::write_file(panel.project / "QEL" / "Text1024.bmp", "not a picture");
    struct Row {
        const char* name;
        std::string file;
        bool loaded;
    } rows[] = {
        {"picture file", "QEL\\Uhr1024.gif", true},
        {"missing file", "QEL\\Nummer1024.bmp", false},
        {"file that is no picture", "QEL\\Text1024.bmp", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        panel.forget_messages();
        // The expected text is built from the resolver's own answer, because the project lies in a
        // temporary folder whose host path is not known beforehand.
        const std::string path = panel.paths.ResolvePath(r.file);
        Picture picture = LadeBild(panel.module, r.file);
        EXPECT_EQ(picture.has_value(), r.loaded);
        if (r.loaded) {
            EXPECT_EQ(*picture, path);
            EXPECT_TRUE(panel.message_texts().empty());
        } else {
            EXPECT_EQ(panel.message_texts(), std::vector<std::string>{"Picture '" + path + "' can not be loaded !"});
        }
    }
    // Both kinds of load failure end inside LadeBild as an empty Picture and one message, so
    // nothing reaches the error display.
    EXPECT_TRUE(panel.reports().empty());
}

}  // namespace
}  // namespace qel
