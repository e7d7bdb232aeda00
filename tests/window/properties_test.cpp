/*
 * Drives a window through its named properties and checks what they do to the controls, the stored
 * values and the error reports, before and after the window is built. The main test is a table: a
 * fresh panel is prepared, the act runs, and the check gets the panel together with the number of
 * writes the act caused. Order matters, because several properties only store their value until
 * build has run, and reading Init changes which mode counts as applied. The later tests cover
 * modes, fonts, row limits, shutdown and access by name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/error_of.h"
#include "window/window_fixture.h"

namespace qel {
namespace {

using testing::caption;
using testing::flag;
using testing::shown;
using testing::WindowPanel;

// A percent window with three rows of data; built or not.
struct Case {
    const char* name;
    bool built;
    std::function<void(Window&)> act;
    // Runs after the write count is taken, so it may call let again without upsetting the number
    // it was given.
    std::function<void(WindowPanel&, long writes)> check;  // writes: what the act wrote
};

// The reference time of 100 lets the times 10, 20 and 30 be read directly as percentages.
// Configuring comes before build, so that the first layout already has three rows.
void prepare(WindowPanel& t, bool built) {
    t.configure(3, 2, 1, true, 2, 3);
    t.window.let("MaxWertZeit", 100);
    for (int r = 1; r <= 3; ++r) t.row(3, r) = {"Alarms.Wrapper A." + std::to_string(r), 10 * r, double(r)};
    if (built) t.build();
}

TEST(WindowProperties, EffectBeforeAndAfterInit) {
    const Case cases[] = {
        {"AnzahlZeilen unchanged does nothing", true, [](Window& w) { w.let("AnzahlZeilen", 3); },
         [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"AnzahlZeilen before Init is only stored", false, [](Window& w) { w.let("AnzahlZeilen", 5); },
         [](WindowPanel& t, long writes) {
             EXPECT_EQ(writes, 1) << "the stored value alone";
             EXPECT_EQ(to_int16(t.window.get_member("AnzahlZeilen")), 5);
         }},
        {"AnzahlZeilen after Init lays the window out", true, [](Window& w) { w.let("AnzahlZeilen", 5); },
         [](WindowPanel& t, long) { EXPECT_EQ(t.window.height(), 480 + 4 * 405 + 405 + 45); }},
        {"TasteEnabled unchanged does nothing", true, [](Window& w) { w.let("TasteEnabled", false); },
         [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"TasteEnabled changed redraws the arrow key", true, [](Window& w) { w.let("TasteEnabled", true); },
         [](WindowPanel& t, long writes) {
             // The count covers the whole panel, so writes on the window and on its keys add up
             // here.
             EXPECT_EQ(writes, 3) << "the stored flag, the arrow key's Symbol and Redraw";
             EXPECT_TRUE(to_flag(t.window.get_member("TasteEnabled")));
         }},
        {"PlusEnabled changed makes the plus key operable", true, [](Window& w) { w.let("PlusEnabled", true); },
         [](WindowPanel& t, long writes) {
             EXPECT_EQ(writes, 3) << "the stored flag, Operable and Redraw";
             EXPECT_TRUE(flag(t.window.TastePlus(), "Operable"));
         }},
        {"MinusEnabled unchanged does nothing", true, [](Window& w) { w.let("MinusEnabled", false); },
         [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"AnzeigeStatus before Init is only stored", false, [](Window& w) { w.let("AnzeigeStatus", 1); },
         [](WindowPanel& t, long writes) {
             EXPECT_EQ(writes, 1) << "the stored value alone";
             EXPECT_EQ(to_int16(t.window.get_member("AnzeigeStatus")), 1);
         }},
        {"AnzeigeStatus after Init unchanged does nothing", true, [](Window& w) { w.let("AnzeigeStatus", 2); },
         [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"AnzeigeStatus after Init changed collapses", true, [](Window& w) { w.let("AnzeigeStatus", 1); },
         [](WindowPanel& t, long) { EXPECT_EQ(t.window.height(), 435); }},
        {"NeueDaten before Init draws nothing", false, [](Window& w) { w.let("NeueDaten", true); },
         [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"NeueDaten false after Init fills the rows", true, [](Window& w) { w.let("NeueDaten", false); },
         [](WindowPanel& t, long) {
             EXPECT_EQ(caption(t.window.Wert1(2)), "00:00:20");
             EXPECT_TRUE(shown(t.window.BeschText(3)));
         }},
        {"NoneAnzeigen false blanks the rows", true,
         [](Window& w) {
             // Draws the rows first; on captions that were still empty the blanking would prove
             // nothing.
             w.let("NeueDaten", true);
             w.let("NoneAnzeigen", false);
         },
         [](WindowPanel& t, long) {
             for (int r = 1; r <= 3; ++r) {
                 EXPECT_EQ(caption(t.window.BeschText(r)), "");
                 EXPECT_EQ(caption(t.window.Wert1(r)), "");
                 EXPECT_EQ(caption(t.window.Wert2(r)), "");
                 EXPECT_FALSE(shown(t.window.Wert1Shape(r)));
                 EXPECT_TRUE(shown(t.window.BeschText(r))) << "row visibility is left alone";
             }
             EXPECT_EQ(caption(t.window.ÜberText()), "QEL_MainPicture.Effi.130");
             // The data has not changed since the first fill, yet the captions must be written
             // again: blanking must not leave the window believing that its rows are up to date.
             t.window.let("NeueDaten", true);
             EXPECT_EQ(caption(t.window.Wert1(1)), "00:00:10") << "the next fill writes the rows again";
         }},
        {"ModusGeändert on a new window in number mode changes nothing", true,
         [](Window& w) { w.let("ModusGeändert", true); }, [](WindowPanel&, long writes) { EXPECT_EQ(writes, 0); }},
        {"reading Init makes the next ModusGeändert apply the mode", true,
         [](Window& w) {
             // Once the window is built, reading Init has a side effect: it sets the applied mode
             // to -1, which matches neither mode, so the next ModusGeändert takes effect even
             // though the mode itself is still 0.
             EXPECT_TRUE(to_flag(w.get_member("Init")));
             EXPECT_EQ(w.AngewandterModus(), -1);
             w.let("ModusGeändert", true);
         },
         [](WindowPanel& t, long) {
             EXPECT_TRUE(flag(t.window.NummerTaste(), "Pressed"));
             EXPECT_FALSE(flag(t.window.NummerTaste(), "Selectable"));
             EXPECT_FALSE(flag(t.window.ProzentTaste(), "Pressed"));
             EXPECT_EQ(caption(t.window.Wert1(1)), "00:00:10") << "the values were drawn";
             EXPECT_EQ(t.window.AngewandterModus(), 0);
         }},
        {"reading Init before building leaves the mode", false,
         [](Window& w) { EXPECT_FALSE(to_flag(w.get_member("Init"))); },
         [](WindowPanel& t, long) { EXPECT_EQ(t.window.AngewandterModus(), 0); }},
        {"NeueSchicht before Init reaches the chart view", false,
         [](Window& w) {
             std::string address = "http://chart/1";
             w.let("NeueSchicht", address);
         },
         [](WindowPanel& t, long) {
             // The address is read from the chart view itself, which shows that the window passes
             // it on without waiting for build.
             EXPECT_EQ(to_text(t.window.ProdVerlauf().stored("NeueSchicht")), "http://chart/1");
         }},
        {"MaxZeilen is only stored", true, [](Window& w) { w.let("MaxZeilen", 7); },
         [](WindowPanel& t, long writes) {
             EXPECT_EQ(writes, 1) << "the stored value alone";
             EXPECT_EQ(to_int16(t.window.get_member("MaxZeilen")), 7);
         }},
        {"Init false after building only stores", true, [](Window& w) { w.let("Init", false); },
         [](WindowPanel& t, long writes) {
             EXPECT_EQ(writes, 1) << "the stored flag alone";
             EXPECT_FALSE(to_flag(t.window.get_member("Init")));
             // Storing false does not undo the build, so a new row count still lays the window out
             // at once. For two rows that is 480 to the first row, 405 down to the second, 405 for
             // the second itself and 45 below it, 1335 in all.
             t.window.let("AnzahlZeilen", 2);
             EXPECT_EQ(t.window.height(), 480 + 405 + 405 + 45) << "still built";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPanel t;
        prepare(t, c.built);
        // Taken after prepare, so that the writes of configuring and building stay out of the
        // act's count.
        const long before = t.writes();
        c.act(t.window);
        c.check(t, t.writes() - before);
        // The message is built only when the check fails, so front is never called on an empty
        // list.
        EXPECT_TRUE(t.reported().empty()) << t.reported().front();
    }
}

TEST(WindowProperties, PercentModeLatchesThePercentKey) {
    WindowPanel t;
    prepare(t, true);
    // The mode is a field of the module, and changing it alone tells the window nothing;
    // ModusGeändert does.
    t.module.ProzentModus = 1;
    t.window.let("ModusGeändert", true);
    EXPECT_TRUE(flag(t.window.ProzentTaste(), "Pressed"));
    EXPECT_FALSE(flag(t.window.ProzentTaste(), "Selectable"));
    EXPECT_FALSE(flag(t.window.NummerTaste(), "Pressed"));
    // 100 * 10 / 100, the time of row 1 against MaxWertZeit.
    EXPECT_EQ(caption(t.window.Wert1(1)), "10.0");
    // The same mode again: no key changes and no redraw.
    const long writes = t.writes();
    // The new time would make a redraw visible: with the old one, an unwanted redraw would produce
    // the same texts and go unnoticed.
    t.row(3, 1).Zeit = 50;
    t.window.let("ModusGeändert", true);
    EXPECT_EQ(t.writes(), writes);
    // A window without percentages ignores the mode.
    WindowPanel plain;
    plain.configure(1, 1, 0, false, 2, 3);
    plain.build();
    plain.module.ProzentModus = 1;
    const long plain_writes = plain.writes();
    plain.window.let("ModusGeändert", true);
    EXPECT_EQ(plain.writes(), plain_writes);
}

TEST(WindowProperties, FontsAndTitle) {
    WindowPanel t;
    prepare(t, true);
    const Font title{"Arial", 12, false};
    t.window.let("ÜberFont", font_value(title));
    EXPECT_EQ(to_text(t.window.ÜberText().get("FontName")), "Arial");
    EXPECT_EQ(caption(t.window.ÜberText()), "QEL_MainPicture.Effi.130");
    t.window.let("TextFont", font_value(Font{"Arial", 10, true}));
    // The font reaches row 10 as well, though only three rows are in use.
    EXPECT_EQ(to_double(t.window.Wert2(10).get("FontSize")), 10);
    // Setting the font also looks the descriptions up again, which is why a wrong data part can
    // make a font assignment report errors below.
    EXPECT_EQ(caption(t.window.BeschText(2)), "Alarms.Wrapper A.2");
    EXPECT_TRUE(t.reported().empty());

    // A data part outside the table: fonts still set, captions kept, one report per row.
    t.window.let("DatenTeil", 0);
    t.window.let("TextFont", font_value(Font{"Tahoma", 9, false}));
    EXPECT_EQ(to_text(t.window.BeschText(2).get("FontName")), "Tahoma");
    EXPECT_EQ(caption(t.window.BeschText(2)), "Alarms.Wrapper A.2");
    // Ten equal reports mean that a failing row does not stop the ones after it; the list was
    // empty before.
    EXPECT_EQ(t.reported(), std::vector<std::string>(10, "W Let TextFont"));
    // A title key beyond 16 bits: reported, caption kept, font set.
    t.window.let("DatenTeil", 4000);
    t.window.let("ÜberFont", font_value(Font{"Courier", 9, false}));
    EXPECT_EQ(to_text(t.window.ÜberText().get("FontName")), "Courier");
    EXPECT_EQ(caption(t.window.ÜberText()), "QEL_MainPicture.Effi.130");
    EXPECT_EQ(t.reported().back(), "W Let ÜberFont");
}

TEST(WindowProperties, HeightsOfAWindowWithoutRows) {
    WindowPanel t;
    t.build();  // AnzahlZeilen 0: the expanded height cannot be taken
    // A failing Get does not raise. It returns 0 and leaves a report, so the value alone does not
    // tell a caller that it failed.
    EXPECT_EQ(to_int16(t.window.get_member("MaxHoehe")), 0);
    EXPECT_EQ(t.reported().back(), "W Get MaxHoehe");
    EXPECT_EQ(t.window.height(), 435) << "keeps its design height";
}

// The rows are numbered 1 to 10 as the window declares them; another number fails with 9.
TEST(WindowProperties, RowsOutsideOneToTenFailWithNine) {
    WindowPanel t;
    Window& w = t.window;
    const std::function<Control&(int)> rows[] = {
        [&](int r) -> Control& { return w.BeschText(r); },
        [&](int r) -> Control& { return w.Wert1(r); },
        [&](int r) -> Control& { return w.Wert1Shape(r); },
        [&](int r) -> Control& { return w.Wert2(r); },
    };
    for (const auto& row : rows) {
        for (int r : {1, 10}) EXPECT_EQ(row(r).index(), r);
        for (int r : {0, 11, -1, 32767}) {
            SCOPED_TRACE(r);
            try {
                (void)row(r);
                // ADD_FAILURE records the failure without throwing, so the loop goes on to the
                // next number. An exception of an unrelated type would pass the catch and fail the
                // test.
                ADD_FAILURE() << "no failure";
            } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::Subscript); }
        }
    }
    // A row count beyond the rows: the layout reports and the window keeps its rows.
    t.configure(3, 1, 1, false, 2, 11);
    t.build();
    EXPECT_FALSE(t.reported().empty());
    EXPECT_EQ(to_int16(t.window.get_member("MaxHoehe")), 0);
    EXPECT_EQ(t.reported().back(), "W Get MaxHoehe");
}

TEST(WindowProperties, TerminateEndsTheChartAndClosesTheErrorDisplay) {
    WindowPanel t;
    t.build();  // reports once (no rows), which opens the error display
    // Without a recorded error the checks below would pass by themselves, so the test stops here
    // if build reported nothing.
    ASSERT_GT(t.module.errors.FehlerAnzahl, 0);
    bool v = false;
    t.window.let("Terminate", v);
    EXPECT_EQ(t.module.errors.FehlerAnzahl, 0);
    t.window.Terminate();  // again when the container destroys it: nothing to close
    EXPECT_EQ(t.module.errors.FehlerAnzahl, 0);
}

// A chart view whose page is always still loading: ending it must stop the page.
struct LoadingBrowsers : BrowserFactory {
    struct Loading : Browser {
        // Points to a flag in the factory, because the browser is handed over to its caller and
        // may be destroyed before the test looks at the result.
        bool* stopped = nullptr;
        bool Busy() override { return true; }
        void Stop() override { *stopped = true; }
        void Navigate(const std::string&) override {}
        std::shared_ptr<BrowserDocument> Document() override { raise(err::ObjectNotSet); }
    };
    bool stopped = false;
    std::unique_ptr<Browser> CreateBrowser(const Control&) override {
        auto b = std::make_unique<Loading>();
        b->stopped = &stopped;
        return b;
    }
};

TEST(WindowProperties, TerminateEndsTheChartView) {
    testing::PicturePanel panel;
    // Declared before the window so that it outlives it: stopping the page writes to a flag in
    // here, and that may happen as late as the window's destruction.
    LoadingBrowsers browsers;
    panel.module.services.browsers = &browsers;
    // The window is neither configured nor built, so stopping the page must not depend on Init.
    Window w(panel.module, "Window", 4);
    bool v = false;
    w.let("Terminate", v);
    EXPECT_TRUE(browsers.stopped);
}

// The container reaches every property by name, as late binding did.
TEST(WindowProperties, MembersAreReachedByName) {
    WindowPanel t;
    prepare(t, true);
    Window& w = t.window;
    for (const char* name : {"MaxZeilen", "DatenTeil", "AnzeigeStatus", "AnzahlZeilen", "SpaltenStatus1",
                             "SpaltenStatus2", "MaxWertNummer", "MaxWertZeit"}) {
        SCOPED_TRACE(name);
        w.let(name, Value(2));
        EXPECT_EQ(to_int32(w.get_member(name)), 2);
    }
    for (const char* name : {"TasteEnabled", "PlusEnabled", "MinusEnabled", "MitProzent", "Init"}) {
        SCOPED_TRACE(name);
        w.let(name, Value(true));
        EXPECT_TRUE(to_flag(w.get_member(name)));
    }
    for (const char* name : {"MaxHoehe", "ZeilenHöhe", "WebHeight", "WebWidth"}) {
        SCOPED_TRACE(name);
        (void)w.get_member(name);
        // An unknown or one-way member raises to the caller, whereas a bad value for a known one
        // ends as a report and the call returns.
        EXPECT_EQ(testing::error_of([&] { w.let(name, Value(1)); }), err::NoSuchMember) << "read only";
    }
    for (const char* name :
         {"NeueSchicht", "NeueDaten", "ÜberFont", "TextFont", "ModusGeändert", "NoneAnzeigen", "Terminate"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::error_of([&] { (void)w.get_member(name); }), err::NoSuchMember) << "set only";
    }
    EXPECT_EQ(testing::error_of([&] { w.let("Gibtsnicht", Value(1)); }), err::NoSuchMember);

    EXPECT_EQ(to_int16(w.get_member("ZeilenHöhe")), 405);
    w.let("ÜberFont", font_value(Font{"Arial", 12, true}));
    EXPECT_EQ(to_double(w.ÜberText().get("FontSize")), 12);
    EXPECT_TRUE(to_flag(w.ÜberText().get("FontBold")));
    w.let("NeueSchicht", Value("http://chart/2"));
    EXPECT_EQ(to_text(w.ProdVerlauf().stored("NeueSchicht")), "http://chart/2");

    // Clears what the earlier Lets may have reported, since the comparison below wants exactly one
    // entry.
    t.panel.forget_reports();
    w.let("AnzahlZeilen", Value(40000));
    EXPECT_EQ(t.panel.reported(), std::vector<std::string>{"W Let AnzahlZeilen"}) << "16-bit conversion";
    // The rejected value leaves the 2 from the first loop in place.
    EXPECT_EQ(to_int16(w.get_member("AnzahlZeilen")), 2);
}

}  // namespace
}  // namespace qel
