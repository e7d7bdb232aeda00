/*
 * Checks a window's keys and its help output from the container's side. The key tests hang
 * recording or acting handlers on the window's events, work the keys, and compare what was heard
 * or what changed. The help tests give a start section number and then a file name, and compare
 * the number that comes back, the bytes on drive C and the error reports. In each test the window
 * is configured and built before its keys or help are used.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "window/window_fixture.h"

namespace qel {
namespace {

using testing::WindowPanel;
namespace fs = std::filesystem;

// What the container heard, in order of arrival, one text per event with its arguments, so a
// single comparison covers order, count and values.
struct Heard {
    std::vector<std::string> events;
};

// The handlers keep a reference to heard, so it must still exist whenever the window raises one of
// these events.
void listen(Window& w, Heard& heard) {
    w.TasteClick = [&] { heard.events.push_back("TasteClick"); };
    w.PlusMinusClick = [&](bool& plus, bool& minus) {
        // std::to_string writes a bool as 1 or 0, so the plus key reads "PlusMinusClick 1 0".
        heard.events.push_back("PlusMinusClick " + std::to_string(plus) + " " + std::to_string(minus));
    };
    w.AnzeigeModus = [&](int16_t& modus) { heard.events.push_back("AnzeigeModus " + std::to_string(modus)); };
}

TEST(WindowKeys, EachKeyRaisesItsEvent) {
    for (bool mit : {true, false}) {
        SCOPED_TRACE(mit ? "with percentages" : "without");
        WindowPanel t;
        t.configure(3, 2, 1, mit, 2, 3);
        t.build();
        Heard heard;
        listen(t.window, heard);
        // The five handlers are called directly and in the order of the expected list. With
        // percentages the two header keys give modes 0 and 1; without them the same two calls must
        // leave just one event, mode 1.
        t.window.TasteKleinGross_Click();
        t.window.TastePlus_Click();
        t.window.TasteMinus_Click();
        t.window.NummerTaste_Click();
        t.window.ProzentTaste_Click();
        std::vector<std::string> expected = {"TasteClick", "PlusMinusClick 1 0", "PlusMinusClick 0 1"};
        if (mit) expected.push_back("AnzeigeModus 0");
        expected.push_back("AnzeigeModus 1");
        EXPECT_EQ(heard.events, expected);
    }
}

TEST(WindowKeys, ThePressedKeyCallsItsHandlerAndTheContainerMaySetProperties) {
    WindowPanel t;
    t.configure(2, 1, 0, false, 2, 3);
    t.window.let("PlusEnabled", true);
    t.build();
    // The container answers synchronously, before the key handler returns.
    t.window.PlusMinusClick = [&](bool& plus, bool&) {
        // The row count goes from the configured 3 to 4 while the key handler is still running, so
        // the window is laid out again inside its own event.
        if (plus) t.window.let("AnzahlZeilen", to_int16(t.window.get_member("AnzahlZeilen")) + 1);
    };
    // This goes through the key itself instead of calling its handler. ASSERT stops here if the
    // press is refused, since the checks below depend on the container having answered.
    ASSERT_TRUE(t.window.TastePlus().press());
    EXPECT_EQ(to_int16(t.window.get_member("AnzahlZeilen")), 4);
    // Row 4 starts at 480 + 3 * 405 = 1695; its height of 405 and the 45 below it give 2145.
    EXPECT_EQ(t.window.height(), 480 + 3 * 405 + 405 + 45);
    // A failure in the container's handler is the container's; here it reaches the key's report.
    t.window.TasteClick = [] { raise(err::InvalidCall); };
    t.window.TasteKleinGross_Click();
    // The raised error must not leave the call above. The whole list is compared, so the plus
    // press before it must have left no report either.
    EXPECT_EQ(t.reported(), std::vector<std::string>{"W TasteKleinGross_Click"});
}

// Binary mode keeps the CRLFs for the comparison. A file that cannot be opened reads as "", so a
// missing help file shows up as a mismatch.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last line gets its CRLF too, so the expected text ends as a file of complete lines does.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const std::string& l : ls) out += l + "\r\n";
    return out;
}

// Asks for the window's help sections as the container does: the running section
// number goes in and comes back through HilfePosition; the window writes at its own
// index, top and left.
int16_t request_help(Window& w, int16_t position, const std::string& file) {
    // The position must be set first: setting HilfeAngefordert writes the sections at once,
    // numbered from it.
    w.let("HilfePosition", position);
    w.let("HilfeAngefordert", file);
    return to_int16(w.get_member("HilfePosition"));
}

TEST(WindowHelp, WindowOneWritesFiveSections) {
    WindowPanel t;
    t.configure(1, 1, 0, false, 2, 4);
    t.build();
    const fs::path file = t.panel.drive_c / "help.txt";
    t.window.set_placement(8175, 3570, t.window.width(), t.window.height());
    // Sections 1 to 5 are written, so the next free number is 6.
    EXPECT_EQ(request_help(t.window, 1, "C:\\help.txt"), 6);
    // The cast to int keeps std::to_string from adding decimals to the length.
    const std::string h = std::to_string(static_cast<int>(t.window.height()));
    // Child indexes are the window's index times ten plus the child's number: 10 for the title,
    // then 13, 12 and 11 for the minus, plus and size keys. Their Left and Top count from the
    // window's corner, not the screen's, so the size key stands at 0 although the window is at
    // 8175.
    EXPECT_EQ(read_all(file), lines({"[1]",
                                     "Name=WindowPart",
                                     "Index=1",
                                     "Height=" + h,
                                     "Left=8175",
                                     "Top=3570",
                                     "Width=10830",
                                     "[2]",
                                     "Name=WindowPartText",
                                     "Index=10",
                                     "Height=405",
                                     "Left=1485",
                                     "Top=30",
                                     "Alignment=7",
                                     "Width=6135",
                                     "ContainerName=WindowPart",
                                     "ContainerIndex=1",
                                     "Tag=QEL_MainPicture.Effi.110",
                                     "[3]",
                                     "Name=WindowPartPart",
                                     "Index=13",
                                     "Height=435",
                                     "Left=990",
                                     "Top=0",
                                     "Width=480",
                                     "ContainerName=WindowPart",
                                     "ContainerIndex=1",
                                     "Tag=QEL_MainPicture.Effi.207",
                                     "[4]",
                                     "Name=WindowPartPart",
                                     "Index=12",
                                     "Height=435",
                                     "Left=495",
                                     "Top=0",
                                     "Width=480",
                                     "ContainerName=WindowPart",
                                     "ContainerIndex=1",
                                     "Tag=QEL_MainPicture.Effi.206",
                                     "[5]",
                                     "Name=WindowPartPart",
                                     "Index=11",
                                     "Height=435",
                                     "Left=0",
                                     "Top=0",
                                     "Width=480",
                                     "ContainerName=WindowPart",
                                     "ContainerIndex=1",
                                     "Tag=QEL_MainPicture.Effi.205"}));
    // The streamed front() is evaluated only when the check fails, and then the list has an entry;
    // on an empty list it would be undefined.
    EXPECT_TRUE(t.reported().empty()) << t.reported().front();
}

TEST(WindowHelp, AnotherWindowAppendsToAnExistingFile) {
    WindowPanel t(1024, 3);
    t.configure(3, 2, 1, true, 1, 3);
    t.build();
    t.window.set("Width", 8664.5);  // a length with a fraction keeps it
    const fs::path file = t.panel.drive_c / "help.txt";
    // The earlier section must survive unchanged in front of the new ones, which continue its
    // numbering at 7.
    testing::write_file(file, "[6]\r\nName=Footer\r\n");
    t.window.set_placement(6540, 4000, t.window.width(), t.window.height());
    // Window 3 writes itself and its title but no key sections, so 7 advances by two to 9.
    EXPECT_EQ(request_help(t.window, 7, "C:\\help.txt"), 9);
    EXPECT_EQ(read_all(file), lines({"[6]",
                                     "Name=Footer",
                                     "[7]",
                                     "Name=WindowPart",
                                     "Index=3",
                                     "Height=315",  // the key strip at 1024
                                     "Left=6540",
                                     "Top=4000",
                                     "Width=8664.5",
                                     "[8]",
                                     "Name=WindowPartText",
                                     "Index=30",
                                     "Height=300",
                                     "Left=1170",
                                     "Top=15",
                                     "Alignment=7",
                                     "Width=4920",
                                     "ContainerName=WindowPart",
                                     "ContainerIndex=3",
                                     "Tag=QEL_MainPicture.Effi.130"}));
}

TEST(WindowHelp, SectionNumbersAdvanceWhateverWasWritten) {
    struct Case {
        const char* name;
        int16_t position;
        const char* file;
        int16_t next;
        size_t reports;
    } cases[] = {
        // One report for the opening, one per line (2 headers + 6 + 10 lines) and one for the closing.
        {"a file that cannot be opened", 3, "C:\\missing\\help.txt", 5, 1 + 18 + 1},
        {"the section number at the end of its range", 32767, "C:\\help.txt", 32767, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh panel for each case starts with no reports and an empty drive C, so the counts
        // do not add up across cases.
        WindowPanel t(1280, 2);
        t.configure(2, 1, 0, false, 2, 3);
        t.build();
        // Window 2 has two sections, so 3 becomes 5 even though nothing could be written. 32767 is
        // the largest int16_t and has no successor, so it comes back unchanged.
        EXPECT_EQ(request_help(t.window, c.position, c.file), c.next);
        // Checks the number of reports and that each one names the same procedure.
        EXPECT_EQ(t.reported(), std::vector<std::string>(c.reports, "Let HilfeAngefordert"));
        EXPECT_FALSE(fs::exists(t.panel.drive_c / "missing")) << "no folder is made";
    }
}

}  // namespace
}  // namespace qel
