/*
 * Drives a shown picture by its shift keys, the archive selector and the footer keys, and checks
 * what the controls show and which data links are made. A shift key selects its shift and
 * subscribes a pair of links, header first and data second. With the archive enabled, key 8 opens
 * the selector instead, and the links are renewed when the selector reports a choice. The footer
 * takes its keys from a settings text, and in the efficiency picture a footer key can end the
 * links and change the screen. BildInit and then BildShow must have run before a key is pressed.
 */
#include <gtest/gtest.h>

#include "shiftdata/test_picture.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::EffiTestPicture;
using testing::FakeLinks;
using testing::PicturePanel;
using testing::TestPicture;

// Reads what the key control was told to show, not the picture's own idea of the selection, so a
// missed redraw is noticed.
bool pressed(const Key& k) { return to_flag(k.get("Pressed")); }
bool selectable(const Key& k) { return to_flag(k.get("Selectable")); }

// A standard or efficiency test picture shown on shift 1, archive enabled (150 days).
template <class P = TestPicture>
struct Shown {
    PicturePanel panel;
    FakeLinks links;
    // Declared last, so that it is destroyed first, while the panel and the links it was given
    // still exist.
    P picture{panel.module};
    explicit Shown(std::string settings = "") {
        // The factory has to be in place before BildShow, which already subscribes the first pair
        // of links.
        panel.module.services.links = &links;
        // An empty text leaves the panel's settings alone, so a test without arguments runs on the
        // defaults.
        if (!settings.empty()) panel.settings(settings);
        picture.BildInit(true);
        picture.BildShow(true);
    }
    // A failed ASSERT leaves this helper, not the test that called it, so the checks after the
    // press still run.
    void press(int i) { ASSERT_TRUE(picture.SchichtTaste(i).press()); }
    // Stands in for the operator's choice: an empty text cancels, one character is a shift number,
    // and a longer text is an archive date.
    void result(std::string r) { picture.QELShiftSelect().Ergebnis(r); }
    // A subscription makes two links, one for the header and one for the data, hence the division.
    // The pair made by BildShow counts as the first.
    [[nodiscard]] size_t subscriptions() const { return links.made.size() / 2; }
    const Value& footer(const char* member, int key) const { return picture.Fußzeile().get(member, key); }
};

TEST(ShiftKeys, KeysShowTheSelection) {
    Shown s;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pressed(s.picture.SchichtTaste(i)), i == 1);
        // A selected key cannot be pressed again, so the two properties are opposites here. Key 8
        // with the archive enabled is the exception, tested below.
        EXPECT_EQ(selectable(s.picture.SchichtTaste(i)), i != 1);
    }
    s.press(3);
    EXPECT_EQ(s.picture.GewaehlteSchicht, 3);
    EXPECT_EQ(s.picture.VorigeSchicht, 1);
    EXPECT_TRUE(pressed(s.picture.SchichtTaste(3)));
    EXPECT_FALSE(pressed(s.picture.SchichtTaste(1)));
    EXPECT_TRUE(selectable(s.picture.SchichtTaste(1)));
    // One pair from BildShow and one from the press. The last link made is the data link, so its
    // item carries the new topic MAC01_3d.
    EXPECT_EQ(s.subscriptions(), 2u);
    EXPECT_EQ(s.links.made.back()->item, "MAC01_3d!B13-B18,B10,F38-K38");
}

TEST(ShiftKeys, KeysLeftAloneAreNotRewritten) {
    Shown s;
    auto writes = [&](int i) { return s.picture.SchichtTaste(i).writes(); };
    // Counts are taken after the picture was shown, so they leave out the writes of the first
    // display. The local name pressed hides the helper function in this test.
    const long released = writes(1), pressed = writes(3), alone = writes(5);
    s.press(3);
    // These two asserts prove that the counter moves at all; otherwise the unchanged count of key
    // 5 would mean nothing.
    ASSERT_GT(writes(3), pressed) << "the pressed key is redrawn";
    ASSERT_GT(writes(1), released) << "and so is the key it releases";
    EXPECT_EQ(writes(5), alone);
}

TEST(ShiftKeys, PressingTheSelectedShiftDoesNothing) {
    Shown s;
    s.press(2);
    size_t made = s.links.made.size();
    size_t entries = s.panel.log.entries().size();
    EXPECT_FALSE(s.picture.SchichtTaste(2).press()) << "the selected key offers no press";
    int16_t index = 2;  // and a click that reaches the handler all the same changes nothing
    // Calls the handler directly and so passes by the key's own refusal. Were the click taken as a
    // change of shift, VorigeSchicht would become 2 instead of staying 1.
    s.picture.SchichtTaste_Click(index);
    EXPECT_EQ(s.links.made.size(), made);
    EXPECT_EQ(s.panel.log.entries().size(), entries);
    EXPECT_EQ(s.picture.VorigeSchicht, 1);
}

TEST(ShiftKeys, ArchiveKeyOpensTheSelectorAndHandsOverOnce) {
    Shown s;
    s.picture.ArchivDatum = "240613_2";
    ShiftSelect& sel = s.picture.QELShiftSelect();
    s.press(8);
    EXPECT_EQ(s.subscriptions(), 1u) << "the links stay until the selector reports";
    EXPECT_TRUE(sel.visible());
    EXPECT_TRUE(to_flag(sel.get("Active")));
    EXPECT_TRUE(to_flag(sel.get("Initialised")));
    EXPECT_EQ(to_text(sel.get("ArchiveDate")), "240613_2");
    EXPECT_EQ(to_int32(sel.get("MachineNumber")), 1);
    EXPECT_EQ(to_text(sel.get("TypeSuffix")), "_");
    EXPECT_EQ(to_text(sel.get("ArchiveFolder")), "d:\\Archiv\\QEL");
    EXPECT_EQ(to_int32(sel.get("DateFormat")), 1);
    EXPECT_EQ(to_text(sel.get("MachineName")), "Wrapper A");
    EXPECT_EQ(sel.top(), 4500);
    // 1280 * 15 is the picture's width of 19200, so the selector's left edge lies at (19200 -
    // 4500) / 2 = 7350.
    EXPECT_EQ(sel.left(), (1280 * 15 - 4500) / 2);
    EXPECT_TRUE(pressed(s.picture.SchichtTaste(8)));
    EXPECT_TRUE(selectable(s.picture.SchichtTaste(8))) << "it may be pressed again";

    // Pressed again: the selector shows again, the parameters are not handed over again.
    s.result("");
    // Serves as a marker: a second handover of the parameters would put "Wrapper A" back.
    sel.set("MachineName", "changed by the selector");
    // Makes the archive shift the selected one already. For another key such a press would do
    // nothing, but key 8 must still open the selector.
    s.picture.GewaehlteSchicht = 8;
    s.picture.ArchivDatum = "240612_1";
    s.press(8);
    EXPECT_TRUE(sel.visible());
    // The date is passed on at each opening because it may have changed since, while the machine
    // name is left as the selector holds it.
    EXPECT_EQ(to_text(sel.get("ArchiveDate")), "240612_1");
    EXPECT_EQ(to_text(sel.get("MachineName")), "changed by the selector");
    EXPECT_EQ(sel.left(), (1280 * 15 - 4500) / 2);
}

TEST(ShiftKeys, SelectorIsCentredAndScaledOnASmallScreen) {
    PicturePanel panel;
    panel.variables.define("parameter<.aufloesung>", Value(800));
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.BildShow(true);
    ASSERT_TRUE(picture.SchichtTaste(8).press());
    // The factor is cast first so that the product is formed in double; EXPECT_DOUBLE_EQ tolerates
    // no more than 4 units in the last place.
    EXPECT_DOUBLE_EQ(picture.QELShiftSelect().top(), 4500 * static_cast<double>(panel.module.screen.FaktorY));
    // The screen width shrinks but the 4500 does not: (12000 - 4500) / 2 = 3750.
    EXPECT_EQ(picture.QELShiftSelect().left(), (800 * 15 - 4500) / 2.0);
}

TEST(ShiftKeys, WithoutArchiveKey8IsAShiftLikeTheOthers) {
    PicturePanel panel;
    panel.wqel("[M01]\nTopic=MAC01\n[GENERAL]\nArchivMaxAgeInDays=0\n");
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.BildShow(true);
    // A date long enough to give an archive topic. The item below still ends in _8d, so the date
    // is ignored while the archive is disabled.
    picture.ArchivDatum = "ABCDEFGH";
    ASSERT_TRUE(picture.SchichtTaste(8).press());
    EXPECT_FALSE(picture.QELShiftSelect().visible());
    // No FakeLinks are set here, so the connections are read from the panel's log, as the link's
    // name followed by its item.
    EXPECT_EQ(panel.links_logged("connect").back(), "DatenQel MAC01_8d!B13-B18,B10,F38-K38");
    EXPECT_FALSE(selectable(picture.SchichtTaste(8)));
    EXPECT_FALSE(picture.SchichtTaste(8).press()) << "no longer selectable";
}

TEST(ShiftKeys, AnotherKeyClosesTheSelector) {
    Shown s;
    s.press(8);
    // Pressed while the selector is open and has reported nothing. The press itself must close the
    // selector and subscribe shift 2.
    s.press(2);
    EXPECT_FALSE(s.picture.QELShiftSelect().visible());
    EXPECT_FALSE(to_flag(s.picture.QELShiftSelect().get("Active")));
    EXPECT_EQ(s.links.made.back()->item, "MAC01_2d!B13-B18,B10,F38-K38");
}

TEST(Selector, Results) {
    struct Row {
        const char* name;
        std::string result;
        int16_t shift;
        std::string archive_date;
        const char* data_item;  // nullptr: no new subscription
    } rows[] = {
        {"Cancelled", "", 2, "", nullptr},
        {"OneCharacter", "3", 3, "3", "MAC01_3d!B13-B18,B10,F38-K38"},
        {"ArchiveDate", "ABCDEFGH", 8, "ABCDEFGH", "MAC01_F(dWrapper A_EFCDAB_GH)!B13-B18,B10,F38-K38"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Shown s;
        // Shift 2 comes first so that a cancel has something to return to; from the default shift
        // 1 it would look the same as a plain reset.
        s.press(2);
        s.press(8);
        // Taken after key 8 opened the selector, so that just the links caused by the result are
        // counted.
        size_t made = s.links.made.size();
        s.result(r.result);
        ShiftSelect& sel = s.picture.QELShiftSelect();
        EXPECT_FALSE(sel.visible());
        EXPECT_FALSE(to_flag(sel.get("Active")));
        EXPECT_EQ(s.picture.GewaehlteSchicht, r.shift);
        EXPECT_EQ(s.picture.ArchivDatum, r.archive_date);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(pressed(s.picture.SchichtTaste(i)), i == r.shift) << i;
        if (r.data_item) {
            ASSERT_EQ(s.links.made.size(), made + 2);
            // Distinct letters show where each character of the date goes: ABCDEFGH becomes
            // EFCDAB, an underscore and GH.
            EXPECT_EQ(s.links.made.back()->item, r.data_item);
            EXPECT_EQ(to_text(as_value(s.panel.var("tr1<.dateforarchive>"))), r.archive_date);
        } else {
            EXPECT_EQ(s.links.made.size(), made) << "the data of the shift shown before stay";
        }
    }
}

TEST(Selector, NonNumericSingleCharacterIsReported) {
    Shown s;
    s.press(8);
    s.result("x");
    EXPECT_EQ(s.picture.GewaehlteSchicht, 8);
    // One character is taken as a shift number and "x" cannot be converted. The shift stays 8 and
    // the failure is reported, yet the date field holds the text all the same.
    EXPECT_EQ(s.picture.ArchivDatum, "x");
    EXPECT_EQ(s.panel.reported(), std::vector<std::string>{"QELShiftSelect_Ergebnis"});
}

// Covers the cases of the footer: a picture name with blanks around it (F1), true in capitals
// (F2), a key switched off (F3), a key switched on without a picture (F5) and the machine key
// (F9).
const char* kFooterSettings =
    "[Machine1]\nF1=true\nF2=TRUE\nF3=false\nF5=true\nF9=true\n"
    "[Footer]\nF1=  Pictures\\F1.gif  \nF2=Pictures\\F2.gif\nF9=Pictures\\F9.gif\n"
    "[OnlineHelp]\nF1=Help for key 1\n";

TEST(Footer, KeysFromTheSettingsFile) {
    Shown s(kFooterSettings);
    // The records count from 0 and the footer keys from 1, so t[4] belongs to F5.
    const auto& t = s.picture.FussTasten;
    EXPECT_TRUE(t[0].Aktiv);
    EXPECT_EQ(t[0].Bild, "  Pictures\\F1.gif  ");
    EXPECT_EQ(to_text(s.footer("KeyHelp", 1)), "") << "help entries are the efficiency picture's";
    EXPECT_FALSE(t[2].Aktiv);
    EXPECT_EQ(t[2].Bild, "Standard\\empty_1280.gif");
    EXPECT_TRUE(t[4].Aktiv);
    EXPECT_EQ(t[4].Bild, "") << "active without a picture name";
    // Only F5 is complained about. F3 has no picture entry either, but it is switched off, so
    // nothing is missed.
    EXPECT_EQ(s.panel.message_texts(),
              std::vector<std::string>{"Section [Footer] or Entry 'F5' in file '" +
                                       (s.panel.project / "QEL_MainPictureExt" / "QEL_MainPictureExt.ini").string() +
                                       "' not found"});
    EXPECT_FALSE(t[9].Aktiv) << "record 9 is not filled";

    EXPECT_EQ(to_text(s.footer("KeyPicture", 1)), "Pictures\\F1.gif") << "blanks trimmed";
    EXPECT_TRUE(to_flag(s.footer("KeyEnabled", 1)));
    // The record above spells the folder with a capital and the footer with a small letter; string
    // comparison minds case, so both spellings are held.
    EXPECT_EQ(to_text(s.footer("KeyPicture", 3)), "standard\\empty_1280.gif");
    EXPECT_FALSE(to_flag(s.footer("KeyEnabled", 3)));
    EXPECT_EQ(to_text(s.footer("KeyPicture", 5)), "") << "an active key without a picture is left as it was";
    EXPECT_EQ(to_text(s.footer("KeyPicture", 9)), "") << "one machine: key 9 keeps what it showed";
    EXPECT_FALSE(to_flag(s.footer("KeyEnabled", 9)));
    EXPECT_EQ(to_text(s.footer("KeyPicture", 10)), "standard\\empty_1280.gif");
    EXPECT_EQ(to_text(s.footer("KeyPicture", 11)), "Standard\\F_Exit_1280.gif");
    EXPECT_TRUE(to_flag(s.footer("KeyEnabled", 11)));
    // The screen number is 1000 + 100 * machine + key, so machine 1 gives 1101 to 1111.
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(to_int32(s.footer("KeyScreen", k)), 1100 + k) << k;
    EXPECT_EQ(to_int32(s.footer("KeyScreen", 31)), 10000);
}

TEST(Footer, MachineKeyWithSeveralMachines) {
    PicturePanel panel;
    // Must be set before BildInit and BildShow. With a second machine key 9 becomes active, and
    // its picture is built from the machine's name, not from the F9 entry.
    panel.variables.define("parameter<.maschinenanzahl>", Value(2));
    panel.settings(kFooterSettings);
    TestPicture picture(panel.module);
    picture.BildInit(true);
    picture.BildShow(true);
    EXPECT_EQ(to_text(picture.Fußzeile().get("KeyPicture", 9)), "Standard\\Machinesymbol_Wrapper A_1280.gif");
    EXPECT_TRUE(to_flag(picture.Fußzeile().get("KeyEnabled", 9)));
}

TEST(Footer, EfficiencyKeysComeBackAndCarryHelp) {
    Shown<EffiTestPicture> s(kFooterSettings);
    EXPECT_EQ(s.picture.FussHilfen[0], "Help for key 1");
    EXPECT_EQ(to_text(s.footer("KeyHelp", 1)), "Help for key 1");
    // These keys carry 10000 where the standard picture gives keys 1 to 11 a number worked out
    // from the machine.
    for (int k : {1, 2, 3, 10, 11, 31}) EXPECT_EQ(to_int32(s.footer("KeyScreen", k)), 10000) << k;
}

TEST(Footer, StandardResetsKeyColours) {
    Shown s;
    s.picture.Fußzeile().set("KeyColour", 4, 0x0000FF);
    // Read after the colour was set by hand, so that this write is not counted.
    long writes = s.picture.Fußzeile().writes();
    s.picture.SchichtAuswahlAnzeigen();
    EXPECT_EQ(to_int32(s.footer("KeyColour", 4)), 0xC0C0C0);
    EXPECT_EQ(to_int32(s.footer("KeyColourShown", 4)), 0xC0C0C0);
    // 11 screens, pictures and enables of 11 keys, and the one colour: nothing more.
    EXPECT_EQ(s.picture.Fußzeile().writes() - writes, 11 * 3 + 1);
}

TEST(Footer, ScreenNumberOverflowIsReported) {
    Shown s;
    // The product 320 * 100 still fits, but 33000 plus the key exceeds 32767. Machine 317 is the
    // last for which keys 1 to 11 fit, with 32711 at most.
    s.picture.MaschinenNummer = 320;  // 1000 + 32000 + key leaves 16 bits
    s.picture.SchichtAuswahlAnzeigen();
    std::vector<std::string> reports = s.panel.reported();
    // One report per key shows that a failure does not end the loop over the keys.
    EXPECT_EQ(reports.size(), 11u);
    for (const std::string& r : reports) EXPECT_EQ(r, "D SchichtAuswahlAnzeigen");
}

TEST(Footer, StandardFooterKeyDoesNothingItself) {
    Shown s;
    int16_t key = 3;
    s.picture.Fußzeile().TasteClick(key);
    EXPECT_TRUE(s.panel.log.of_kind("open-picture").empty());
    EXPECT_TRUE(s.picture.SchichtLinkOffen);
}

TEST(Footer, EfficiencyLeavesForTheMachineScreen) {
    PicturePanel panel;
    panel.variables.define("Ch-1.intern<.aktuelle_maschine>", Value(2));
    panel.variables.define("parameter<.maschinenbez_2>", Value("Wrapper B"));
    panel.wqel("[M02]\nTopic=MAC02\n");
    EffiTestPicture picture(panel.module);
    picture.BildInit(true);
    picture.BildShow(true);
    // Two kinds of footer key follow one another: 21 calls the help and leaves the links open, 3
    // leaves the picture. The help has to come first, as its check needs the links still open.
    int16_t key = 21;
    picture.Fußzeile().TasteClick(key);
    EXPECT_EQ(picture.online_hilfe, 1);
    EXPECT_TRUE(picture.SchichtLinkOffen) << "the help leaves the picture in place";
    key = 3;
    picture.Fußzeile().TasteClick(key);
    EXPECT_TRUE(panel.module.BildBeendet);
    EXPECT_EQ(picture.windows_ended, 1);
    EXPECT_FALSE(picture.SchichtLinkOffen);
    ASSERT_EQ(panel.log.of_kind("open-picture").size(), 1u);
    // 1000 + 100 * 2 + 3, for machine 2 and key 3.
    EXPECT_EQ(to_int32(*panel.log.of_kind("open-picture")[0]->field("screen")), 1203);
    // The links ended before the screen change.
    const auto& entries = panel.log.entries();
    // Both start at 0, so a log without an open-picture entry fails the comparison below instead
    // of passing it.
    size_t open = 0, last_disconnect = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == "open-picture") open = i;
        if (entries[i].kind == "disconnect") last_disconnect = i;
    }
    EXPECT_LT(last_disconnect, open);
    // The runtime's own terminate afterwards ends nothing twice.
    picture.Terminate();
    // Two in all, one for the header link and one for the data link, both ended when key 3 was
    // pressed.
    EXPECT_EQ(panel.log.of_kind("disconnect").size(), 2u);
}

}  // namespace
}  // namespace qel
