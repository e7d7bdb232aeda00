// The choice of shift: shift keys, the archive selector, the footer set-up and
// the footer keys.
#include "base/text.h"
#include "shared/procedure.h"
#include "shiftdata/shift_picture.h"

namespace qel {

namespace {
constexpr int32_t kLightGrey = 0xC0C0C0;
}

// An ordinary shift is subscribed at once through NeueSchicht. The archive key only opens the
// selector and returns; QELShiftSelect_Ergebnis completes or undoes the choice later.
void ShiftPicture::SchichtTaste_Click(int16_t& Index) {
    Module& m = module();
    Procedure p(m, "SchichtTaste_Click");
    const bool archive = ArchivMaxTage != 0;
    // The archive key may be pressed again to pick another archived shift.
    if (Index == GewaehlteSchicht && !(Index == 8 && archive)) return;
    // Saved before the change so that a cancelled archive choice can go back: from shift 3 to key
    // 8 and cancel leads to 3 again.
    VorigeSchicht = GewaehlteSchicht;
    GewaehlteSchicht = Index;
    if (GewaehlteSchicht == 8 && archive) {
        p.step([&] { SchichtAuswahlAnzeigen(); });
        p.step([&] { QELShiftSelect().set("ArchiveDate", ArchivDatum); });
        bool initialised = false;
        p.step([&] { initialised = to_flag(QELShiftSelect().get("Initialised")); });
        // This block must run only once per selector, because Top is scaled from its own current
        // value. With a factor of 0.75, 4500 becomes 3375; a second pass would move it on to 2531.
        if (!initialised) {
            p.step([&] { QELShiftSelect().set("MachineNumber", MaschinenNummer); });
            p.step([&] { QELShiftSelect().set("TypeSuffix", TypAnhang); });
            p.step([&] { QELShiftSelect().set("ArchiveFolder", ArchivVerzeichnis); });
            p.step([&] { QELShiftSelect().set("DateFormat", DatumFormat); });
            p.step([&] { QELShiftSelect().set("MachineName", MaschinenName); });
            p.step([&] { QELShiftSelect().set("Initialised", true); });
            p.step([&] { QELShiftSelect().set("Top", QELShiftSelect().top() * m.screen.FaktorY); });
            p.step([&] {
                // Centred on the screen.
                ShiftSelect& s = QELShiftSelect();
                // With 1280 pixels of 15 twips and a selector 4500 wide, Left is (19200 - 4500) /
                // 2 = 7350.
                s.set("Left", (m.screen.Aufloesung * m.screen.TwipsProPixelX - s.width()) / 2);
            });
        }
        p.step([&] { QELShiftSelect().set("Visible", true); });
        p.step([&] { QELShiftSelect().set("Active", true); });
        // The links stay: the previous shift is shown until the selector reports.
        return;
    }
    // The selector may still be open from an earlier press of the archive key, so it is closed
    // before the ordinary shift is subscribed.
    p.step([&] {
        if (to_flag(QELShiftSelect().get("Active"))) QELShiftSelect().set("Active", false);
    });
    p.step([&] {
        if (QELShiftSelect().visible()) QELShiftSelect().set("Visible", false);
    });
    // NeueSchicht refreshes the shift keys and footer itself, so this path needs no call of
    // SchichtAuswahlAnzeigen.
    p.step([&] { NeueSchicht(); });
}

// The length of the result decides: empty means cancelled, one character is a shift number,
// anything longer is an archive date, for which the selected shift stays as it is.
void ShiftPicture::QELShiftSelect_Ergebnis(std::string& Ergebnis) {
    Procedure p(module(), "QELShiftSelect_Ergebnis");
    p.step([&] { QELShiftSelect().set("Visible", false); });
    p.step([&] { QELShiftSelect().set("Active", false); });
    if (!Ergebnis.empty()) {
        if (utf8_length(Ergebnis) == 1) p.step([&] { GewaehlteSchicht = to_int16(Value(Ergebnis)); });
        // A single digit is stored here too. It does no harm to the topic, since shift_topic takes
        // the archive sheet only from two characters on: "8" leads to the current sheet of shift
        // 8.
        ArchivDatum = Ergebnis;
        p.step([&] { SchichtAuswahlAnzeigen(); });
        p.step([&] { NeueSchicht(); });
    } else {
        // A cancelled choice returns to the shift shown before; its data stay.
        ArchivDatum = "";
        GewaehlteSchicht = VorigeSchicht;
        p.step([&] { SchichtAuswahlAnzeigen(); });
    }
}

void ShiftPicture::SchichtAuswahlAnzeigen() {
    Module& m = module();
    Procedure p(m, variant().prefix, "SchichtAuswahlAnzeigen");
    for (int i = 1; i <= 8; ++i) {
        p.step([&] {
            Key& key = SchichtTaste(i);
            bool pressed = to_flag(key.get("Pressed"));
            // Only keys whose pressed state changes are written and redrawn, so repeated calls
            // leave the others alone. The pressed key is locked against another click, except key
            // 8 while the archive is enabled.
            if (i == GewaehlteSchicht && !pressed) {
                key.set("Pressed", true);
                key.set("Selectable", i == 8 && ArchivMaxTage != 0);
                key.set("Redraw", true);
            } else if (i != GewaehlteSchicht && pressed) {
                key.set("Pressed", false);
                key.set("Selectable", true);
                key.set("Redraw", true);
            }
        });
    }

    const std::string& aufl = m.screen.AufloesungText;
    for (int i = 1; i <= 10; ++i) {
        const FussTaste& t = FussTasten[static_cast<size_t>(i - 1)];
        if (t.Aktiv) {
            std::string text(trim(t.Bild));
            // An active key without a picture name keeps the picture and enabled state it had;
            // only its screen number is set below.
            if (!text.empty()) {
                if (i != 9) {
                    footer_key_shown(p, i);
                    p.step([&] { Fußzeile().set("KeyPicture", i, text); });
                    p.step([&] { Fußzeile().set("KeyEnabled", i, true); });
                } else {
                    p.step([&] {
                        // The machine key only where there are machines to change to.
                        Variant count = m.variables().ReadVariable("parameter<.maschinenanzahl>");
                        // With one machine or none, key 9 is not touched here and keeps its
                        // earlier state.
                        if (to_double(as_value(count)) > 1) {
                            Fußzeile().set("KeyPicture", 9,
                                           "Standard\\Machinesymbol_" + MaschinenName + "_" + aufl + ".gif");
                            Fußzeile().set("KeyEnabled", 9, true);
                        }
                    });
                }
            }
        } else {
            p.step([&] { Fußzeile().set("KeyPicture", i, "standard\\empty_" + aufl + ".gif"); });
            p.step([&] { Fußzeile().set("KeyEnabled", i, false); });
        }
        // Set for inactive keys as well. With the default footer_screen, key 5 of machine 2 gets
        // 1000 + 200 + 5 = 1205.
        p.step([&] { Fußzeile().set("KeyScreen", i, footer_screen(i)); });
    }

    // The exit key has no record in FussTasten, so it is enabled on every machine whatever the
    // settings file holds.
    p.step([&] { Fußzeile().set("KeyPicture", 11, "Standard\\F_Exit_" + aufl + ".gif"); });
    p.step([&] { Fußzeile().set("KeyEnabled", 11, true); });
    p.step([&] { Fußzeile().set("KeyScreen", 11, footer_screen(11)); });
    footer_done(p);
}

// The standard picture's footer leaves for the machine's screens itself.
int16_t ShiftPicture::footer_screen(int key) const { return to_int16(1000.0 + 100.0 * MaschinenNummer + key); }

void ShiftPicture::footer_done(Procedure& p) {
    for (int i = 1; i <= 8; ++i) {
        p.step([&] {
            // The colour is compared first, so a key that is already light grey is not written
            // again.
            if (to_int32(Fußzeile().get("KeyColourShown", i)) != kLightGrey) Fußzeile().set("KeyColour", i, kLightGrey);
        });
    }
}

}  // namespace qel
