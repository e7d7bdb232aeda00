/*
 * Tests the services behind the panel one by one: variables, the event queue, the error display,
 * messages, texts, the archive listing, the project file, the trace and project paths. Several of
 * them write to an EventLog that is handed in, and the tests read its entries to see what a call
 * reported. Services that touch files work in a temporary folder. The clock, the GUI and the hooks
 * for failures and screen changes are passed in by the tests, so no window and no real date is
 * needed.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/archive.h"
#include "runtime/error_display.h"
#include "runtime/event_queue.h"
#include "runtime/host_paths.h"
#include "runtime/language.h"
#include "runtime/messages.h"
#include "runtime/project.h"
#include "runtime/project_paths.h"
#include "runtime/trace.h"
#include "runtime/variables.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Values enter in two ways: define sets one silently, and WriteVariable also logs it. Reading an
// unknown name throws instead of giving an empty value.
TEST(VariableStore, UnknownReadFailsAndWritesAreLogged) {
    EventLog log;
    VariableStore vars(log);
    vars.define("Ch-1.intern<.angewaehlteschicht>", Value::number(1));
    EXPECT_EQ(as_value(vars.ReadVariable("Ch-1.intern<.angewaehlteschicht>")), Value::number(1));
    EXPECT_THROW((void)vars.ReadVariable("nobody<.knows>"), RuntimeError);
    EXPECT_TRUE(log.entries().empty());  // define is not a write of the library

    // This name was never defined, so the write also has to create it.
    vars.WriteVariable("Ch-1.intern<.ocxname>", Value::text("QEL_MainPictureExt"));
    EXPECT_EQ(as_value(vars.ReadVariable("Ch-1.intern<.ocxname>")), Value::text("QEL_MainPictureExt"));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].kind, "var-write");
    EXPECT_EQ(*log.entries()[0].field("name"), Value::text("Ch-1.intern<.ocxname>"));
    EXPECT_EQ(*log.entries()[0].field("value"), Value::text("QEL_MainPictureExt"));
}

// A round covers only the events that were waiting when it began. Event 3 is posted while event 1
// runs, so process_pending stops after 1 and 2, and the next call runs 3.
TEST(EventQueue, EventsPostedWhileProcessingWaitForTheNextRound) {
    EventQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(3); });
    });
    q.post([&] { ran.push_back(2); });
    q.process_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(q.empty());
    q.DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The nested call takes over the rest of the outer round: 1 starts, DoEvents runs 2, and only then
// does the first event finish with 10. A handler that calls DoEvents must therefore expect other
// events to have run before its next line, and event 2 must not run a second time.
TEST(EventQueue, DoEventsInsideAnEventRunsWhatWasPending) {
    EventQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        q.DoEvents();  // a handler lets pending events run
        ran.push_back(10);
    });
    q.post([&] { ran.push_back(2); });
    q.settle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 10}));
}

// Each run posts one successor, so the queue never empties on its own. settle gives up after
// kSettleLimit runs, answers false and leaves the next event waiting.
TEST(EventQueue, SettleIsBoundedAgainstAFeedbackLoop) {
    EventQueue q;
    long runs = 0;
    // The lambda refers to loop and q by reference, so both have to outlive the events that the
    // queue holds.
    std::function<void()> loop = [&] {
        ++runs;
        q.post(loop);
    };
    q.post(loop);
    EXPECT_FALSE(q.settle());
    EXPECT_EQ(runs, static_cast<long>(EventQueue::kSettleLimit));
    EXPECT_FALSE(q.empty());
}

TEST(EventQueue, EventsRunOnceInPostingOrderWhateverTheirSize) {
    // Small events are held in place, large ones elsewhere; the queue keeps its slots in
    // a ring that grows while events wait. Running the first events early moves the
    // ring's start, so the later ones wrap around its end.
    struct Case {
        const char* name;
        int events;
        int run_after;  // the pending events run once after this many posts (0: never)
    };
    const Case cases[] = {
        {"a few", 3, 0},
        {"more than the first ring", 20, 0},
        {"wrapping", 12, 6},
        {"wrapping, then growing", 40, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueue q;
        std::vector<int> ran;
        // The array is all zeros, so adding large[0] leaves the recorded number at i while making
        // the event carry and read its 200 bytes.
        const std::array<char, 200> large{};  // too large to be held in place
        // Shared by the events of the second kind. Its use count later shows whether the queue
        // still holds any of them.
        auto keep = std::make_shared<int>(0);
        for (int i = 0; i < c.events; ++i) {
            // The kinds of event alternate with i: a large capture, a small one with a destructor
            // that matters, and a std::function. Moving any of them wrongly when the ring grows
            // would spoil the order, the values or the use count.
            if (i % 3 == 0) q.post([&ran, i, large] { ran.push_back(i + large[0]); });
            else if (i % 3 == 1) q.post([&ran, i, keep] { ran.push_back(i + *keep); });
            else q.post(std::function<void()>([&ran, i] { ran.push_back(i); }));
            if (i + 1 == c.run_after) q.process_pending();
        }
        q.post(std::function<void()>());  // an empty one is an event that does nothing
        // Pending are the posts not yet run plus the empty one. In the case "wrapping", 6 of 12
        // have run, so 12 - 6 + 1 = 7 wait.
        EXPECT_EQ(q.pending(), static_cast<size_t>(c.events - static_cast<int>(ran.size()) + 1));
        EXPECT_TRUE(q.settle());
        std::vector<int> expected(static_cast<size_t>(c.events));
        for (int i = 0; i < c.events; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(q.empty());
        // The queue is still alive at this point, so a count of 1 means that the captures went
        // when the events had run, not when the queue was destroyed.
        EXPECT_EQ(keep.use_count(), 1) << "a run event lets go of what it held";
    }
}

// The exception ends only its own event. Its description goes to on_failure, the next event runs,
// and settle still answers true because the queue came to rest.
TEST(EventQueue, AThrowingEventDoesNotStopTheQueue) {
    EventQueue q;
    std::string failure;
    q.on_failure = [&](const std::string& what) { failure = what; };
    bool later = false;
    q.post([] { raise(err::Overflow); });
    q.post([&] { later = true; });
    EXPECT_TRUE(q.settle());
    EXPECT_TRUE(later);
    EXPECT_EQ(failure, "Overflow");
}

// Displays come from a factory and share one list, so a report can start afresh on a later
// display. The flag first = true drops the earlier reports, and closing only marks the list as
// closed.
TEST(ErrorDisplay, FirstStartsAFreshListAndCloseMeClosesIt) {
    EventLog log;
    ErrorList list;
    auto make = error_display_factory(list, log);
    auto display = make();
    double number = 13;
    std::string description = "Type mismatch", source = "QEL_MainPictureExt";
    display->ErrMessage(number, description, source, "report 1", true);
    display->ErrMessage(number, description, source, "report 2", false);
    EXPECT_TRUE(list.open());
    ASSERT_EQ(list.reports().size(), 2u);
    display->CloseMe();
    EXPECT_FALSE(list.open());
    EXPECT_EQ(list.reports().size(), 2u);  // kept for a look after the close

    auto next = make();
    next->ErrMessage(number, description, source, "report 3", true);
    // Report 3 came with first = true, so it stands alone although two reports were kept before
    // it.
    ASSERT_EQ(list.reports().size(), 1u);
    EXPECT_EQ(list.reports()[0].report, "report 3");
    EXPECT_EQ(list.created(), 2);

    auto errors = log.of_kind("error");
    // The log keeps what the list drops: all three reports are there, in the order they were made.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(*errors[0]->field("number"), Value::number(13));
    EXPECT_EQ(*errors[0]->field("description"), Value::text("Type mismatch"));
    EXPECT_EQ(*errors[0]->field("source"), Value::text("QEL_MainPictureExt"));
    EXPECT_EQ(*errors[0]->field("report"), Value::text("report 1"));
    EXPECT_EQ(*errors[0]->field("first"), Value::boolean(true));
    EXPECT_EQ(*errors[1]->field("first"), Value::boolean(false));
    EXPECT_EQ(log.of_kind("error-close").size(), 1u);
}

// A report carries marks of the form ###U:...### ###B:...### ###F:...### in front of the procedure
// name, and the row shows only what follows the last mark. "###U:a### ###B:true###
// ###F:2###NeueSchicht" gives "NeueSchicht".
TEST(ErrorDisplay, RowsReadNumberTextAndProcedureNewestFirst) {
    EventLog log;
    ErrorList list;
    auto display = error_display_factory(list, log)();
    EXPECT_TRUE(error_rows(list).empty());
    double first = 13, second = 5;
    std::string mismatch = "Type mismatch", unknown = "Unknown variable 'x'", source = "QEL_MainPictureExt";
    display->ErrMessage(first, mismatch, source, "###U:### ###B:false### ###F:0###D BildInit", true);
    display->ErrMessage(second, unknown, source, "###U:a### ###B:true### ###F:2###NeueSchicht", false);
    std::string none;
    display->ErrMessage(first, none, source, "no marks at all", false);

    const std::vector<ErrorRow> rows = error_rows(list);
    ASSERT_EQ(rows.size(), 3u);
    // Rows run from the newest report to the oldest, so the third one made is rows[0]. Its empty
    // description stays an empty text.
    EXPECT_EQ(rows[0].text, "");
    EXPECT_EQ(rows[0].procedure, "no marks at all") << "a report without marks is shown whole";
    EXPECT_EQ(rows[1].number, 5);
    EXPECT_EQ(rows[1].text, "Unknown variable 'x'");
    EXPECT_EQ(rows[1].procedure, "NeueSchicht");
    EXPECT_EQ(rows[2].number, 13);
    EXPECT_EQ(rows[2].procedure, "D BildInit");

    display->CloseMe();
    EXPECT_TRUE(error_rows(list).empty()) << "a closed display lists nothing";
}

// Both services write to the same log, but only the second was given a GUI. Two messages are
// logged and one is shown.
TEST(LoggedMessages, RecordsAndForwardsToTheGui) {
    struct Gui : MessageService {
        std::vector<std::string> shown;
        void MsgBox(const std::string& text) override { shown.push_back(text); }
    } gui;
    EventLog log;
    LoggedMessages headless(log);
    headless.MsgBox("QEL Data Fault 'new shift'");
    LoggedMessages shown(log, &gui);
    shown.MsgBox("second");
    ASSERT_EQ(log.of_kind("message").size(), 2u);
    EXPECT_EQ(*log.entries()[0].field("text"), Value::text("QEL Data Fault 'new shift'"));
    EXPECT_EQ(gui.shown, std::vector<std::string>{"second"});
}

// Gives languages 1, 2 and 4 a texts file and leaves 3 and 5 without one, so that the tests can
// tell what comes from a file and what from the fallback.
class LanguageTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        // The byte order mark, the comment line and the "\r\n" endings must not leak into keys or
        // texts: Effi_Zeit has to read "Time" without a trailing "\r".
        write_file(dir.path() / "1.txt", "\xEF\xBB\xBF# English\r\nEffi_Zeit=Time\r\ndirection=ltr\r\n");
        // A repeated key, a line without a key and a line without an equals sign; loading has to
        // get past them.
        write_file(dir.path() / "2.txt", "Effi_Zeit=Zeit\nEffi_Zeit=zweite\n = no key\nno equals sign\n");
        write_file(dir.path() / "4.txt", "direction=rtl\n");
    }
};

// The @ in front of a key is optional and is not part of the fallback: "@Missing" comes back as
// "Missing".
TEST_F(LanguageTest, TextFallsBackToTheKey) {
    LanguageStore texts(dir.path(), 1, {{1, "English"}, {2, "Deutsch"}, {3, "العربية"}});
    struct Row {
        int language;
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {1, "@Effi_Zeit", "Time"},
        {1, "Effi_Zeit", "Time"},
        {2, "@Effi_Zeit", "Zeit"},  // the first of equal keys
        {2, "@Missing", "Missing"},
        {3, "@Effi_Zeit", "Effi_Zeit"},  // no texts file
        {1, "", ""},
        {1, "@", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.language) + " " + row.key);
        texts.set_current(row.language);
        EXPECT_EQ(texts.Text(row.key), row.text);
    }
}

TEST_F(LanguageTest, RightToLeft) {
    LanguageStore texts(dir.path(), 1, {{1, "English"}, {3, "العربية"}, {4, "Custom"}, {5, "arabic"}});
    struct Row {
        int language;
        bool rtl;
    };
    // The direction can come from the direction entry of the texts file or from the language's
    // name. Language 4 is right to left by its file despite the name Custom, 3 and 5 by name
    // alone, in Arabic script or in lower case. Language 6 is unknown and counts as left to right.
    const Row rows[] = {{1, false}, {3, true}, {4, true}, {5, true}, {6, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        texts.set_current(row.language);
        EXPECT_EQ(texts.right_to_left(), row.rtl);
    }
}

// File names carry the date as year, month, day, while the result puts the day first and appends
// the shift: 240614_03 becomes 14062403.
TEST(ArchiveListing, ShiftsOfTheMachineWithinTheAgeNewestFirst) {
    TempDir dir;
    for (const char* name : {"MAC01_F(dWrapper A_240614_01).csv", "MAC01_F(dWrapper A_240614_03).csv",
                             "MAC01_F(dWrapper A_240610_02).csv", "MAC01_F(dWrapper A_240401_01).csv",  // too old
                             "MAC01_F(dOther_240614_01).csv",                                           // other machine
                             "MAC01_F(dWrapper A_241399_01).csv",                                       // no such day
                             "MAC01_1d.csv", "notes.txt"})
        write_file(dir.path() / name, "");
    double today = serial_from_civil(2024, 6, 15);
    DriveMap drives;
    // Today is handed in as a function, so the ages do not depend on the day the test runs. Seen
    // from 15 June, the files of 14 June are 1 day old, that of 10 June is 5 and that of 1 April
    // is 75.
    ArchiveListing archive({dir.path()}, drives, [today] { return today; });

    auto shifts = archive.List("", "Wrapper A", "_", 30);
    std::vector<std::string> results;
    for (const auto& s : shifts) results.push_back(s.result);
    // Within one day the higher shift comes first, so shift 3 stands before shift 1.
    EXPECT_EQ(results, (std::vector<std::string>{"14062403", "14062401", "10062402"}));
    ASSERT_FALSE(shifts.empty());
    EXPECT_EQ(shifts[0].date, serial_from_civil(2024, 6, 14));
    EXPECT_EQ(shifts[0].shift, 3);

    struct Row {
        int max_days;
        size_t shifts;
    };
    // The limit is inclusive: 5 days still take in 10 June, 4 days leave only the two shifts of 14
    // June. Zero and negative limits list nothing.
    const Row ages[] = {{5, 3}, {4, 2}, {1, 2}, {0, 0} /* archive off */, {-1, 0}};
    for (const auto& row : ages) {
        SCOPED_TRACE(row.max_days);
        EXPECT_EQ(archive.List("", "Wrapper A", "_", row.max_days).size(), row.shifts);
    }
}

TEST(Project, ReadsRuntimeIni) {
    TempDir dir;
    // The text mixes spellings on purpose of the checks below: a key in lower case with blanks
    // around the equals sign, a lower-case drive letter, and both a relative and an absolute
    // folder.
    write_file(dir.path() / "Runtime.ini",
               "; panel settings\n[Screen]\nTwipsPerPixelX=12\ntwipsperpixely = 15\n"
               "[Drives]\nc=drive_c\nD=/abs/d\n[DataCollection]\nSheets=data\\sheets\nArchive=arch\n"
               "[Languages]\nCurrent=2\n1=English\n2=Deutsch\n3=العربية\n"
               "[Variables]\nCh-1.intern<.aktuelle_maschine>=1\nparameter<.maschinenbez_1>=\"Wrapper A\"\n"
               "tr1<.chartstring>=[16720, 69, 0]\n[Trace]\nFile=trace.log\n");
    ProjectConfig c = load_project(dir.path());
    EXPECT_EQ(c.twips_x, 12);
    EXPECT_EQ(c.twips_y, 15);
    ASSERT_EQ(c.drives.size(), 2u);
    EXPECT_EQ(c.drives[0].first, 'C');
    // Relative folders are joined to the project folder, while an absolute one such as /abs/d is
    // kept as it stands.
    EXPECT_EQ(c.drives[0].second, c.dir / "drive_c");
    EXPECT_EQ(c.drives[1].second, std::filesystem::path("/abs/d"));
    EXPECT_EQ(c.archive, c.dir / "arch");
    EXPECT_EQ(c.language, 2);
    ASSERT_EQ(c.languages.size(), 3u);
    EXPECT_EQ(c.languages[2].second, "العربية");
    // Variables keep the order of the file, and their values are read as literals: a quoted text
    // loses its quotes and a bracketed list becomes an array.
    ASSERT_EQ(c.variables.size(), 3u);
    EXPECT_EQ(c.variables[0].first, "Ch-1.intern<.aktuelle_maschine>");
    EXPECT_EQ(as_value(c.variables[1].second), Value::text("Wrapper A"));
    EXPECT_EQ(as_array(c.variables[2].second).columns(), 3);
    EXPECT_EQ(c.trace_file, c.dir / "trace.log");
}

// Each row names a part the message must contain, so that the reader of an error can find the
// place: x=abc is the second line of its text, hence "Runtime.ini:2". 2147483648 is one above the
// largest int.
TEST(Project, FailsClearly) {
    struct Row {
        const char* why;
        std::string text;
        const char* message_part;
    };
    const Row rows[] = {
        {"bad variable value", "[Variables]\nx=abc\n", "Runtime.ini:2"},
        {"drive name", "[Drives]\nCD=x\n", "one letter"},
        {"twips", "[Screen]\nTwipsPerPixelX=zero\n", "TwipsPerPixelX"},
        {"no '='", "[Screen]\nTwipsPerPixelX\n", "key=value"},
        // Numbers an int cannot hold are refused, not converted.
        {"current language too large", "[Languages]\nCurrent=1e10\n", "Current must be a whole number"},
        {"current language just too large", "[Languages]\nCurrent=2147483648\n", "Current"},
        {"language key too large", "[Languages]\n1e300=Deutsch\n", "language key"},
        {"language key too small", "[Languages]\n-1e300=Deutsch\n", "language key"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            (void)parse_project("/p", row.text);
            // Reached only when the bad text was taken. ADD_FAILURE records this and does not
            // throw, so the handler below is not entered.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.message_part), std::string::npos) << e.what();
        }
    }
    TempDir dir;
    EXPECT_THROW((void)load_project(dir.path() / "missing"), std::runtime_error);
    EXPECT_THROW((void)load_project(dir.path()), std::runtime_error);  // no Runtime.ini
}

// Each line ends in exactly one "\r\n" in the file, whether it arrived with "\r\n" or "\n", and
// the log gets it without an ending. The logs folder does not exist beforehand, so the trace has
// to create it.
TEST(FileTraceLog, AppendsAndLogsTheLine) {
    TempDir dir;
    EventLog log;
    FileTraceLog trace(dir.path() / "logs" / "trace.log", log);
    trace.Write("first\r\n");
    trace.Write("second\n");
    EXPECT_EQ(read_file(dir.path() / "logs" / "trace.log"), "first\r\nsecond\r\n");
    ASSERT_EQ(log.of_kind("trace").size(), 2u);
    EXPECT_EQ(*log.entries()[0].field("line"), Value::text("first"));
}

TEST(ProjectPaths, ResolvesInTheProjectAndLogsScreenChanges) {
    TempDir dir;
    write_file(dir.path() / "Parameter" / "Program.ini", "");
    EventLog log;
    ProjectPaths paths(dir.path(), log);
    // The name is given with a backslash and in lower case, and it must still find the file as it
    // is spelled on disk.
    EXPECT_EQ(std::filesystem::path(paths.ResolvePath("parameter\\program.ini")),
              dir.path() / "Parameter" / "Program.ini");
    // A path that climbs out of the project folder is refused with an exception, not resolved.
    EXPECT_THROW((void)paths.ResolvePath("..\\outside.ini"), RuntimeError);

    int16_t opened = 0;
    // OpenPicture does two things with one call: it passes the screen number to this hook and
    // records it in the log.
    paths.on_open_picture = [&](int16_t screen) { opened = screen; };
    paths.OpenPicture(1203);
    EXPECT_EQ(opened, 1203);
    ASSERT_EQ(log.of_kind("open-picture").size(), 1u);
    EXPECT_EQ(*log.entries()[0].field("screen"), Value::number(1203));
}

}  // namespace
}  // namespace qel
