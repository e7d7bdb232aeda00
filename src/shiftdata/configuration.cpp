// The shared controls of both pictures and the configuration sequence of BildInit.
#include <cmath>

#include "shared/ini_table.h"
#include "shared/ini_values.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "shared/settings.h"
#include "shiftdata/shift_picture.h"

namespace qel {

namespace {
// The caller owns the holder because the returned reference may point into it, so convert the
// result before the same holder serves another read.
const Value& read_value(Module& m, const std::string& name, Variant& holder) {
    holder = m.variables().ReadVariable(name);
    return as_value(holder);
}
}  // namespace

void ShiftPicture::read_selected_shift(Procedure& p) {
    Variant holder;
    p.step([&] { GewaehlteSchicht = to_int16(read_value(module(), "Ch-1.intern<.angewaehlteschicht>", holder)); });
    // Stands outside the step so that it also runs after a failed read: a field still at its
    // initial 0 then becomes 1, as does a delivered 9.
    if (GewaehlteSchicht < 1 || GewaehlteSchicht > 8) GewaehlteSchicht = 1;
}

void set_font(Control& control, double size) {
    control.set("FontName", kPictureFont);
    control.set("FontSize", size);
    control.set("FontBold", true);
}

ShiftPicture::ShiftPicture(std::string kind, std::string name, Module& module, PictureVariant variant)
    : PictureControl(std::move(kind), std::move(name), module, variant.prefix), m_variant(variant) {
    m_ueberschrift = &add<LanguageLabel>("Überschrift");
    // Design twips, 15 to the pixel: 19200 is the full 1280 pixels of the design screen.
    m_ueberschrift->set_placement(0, 1560, 19200, 680);
    m_ueberschrift->set("TextKey", "@QEL_MainPicture.0");
    set_font(*m_ueberschrift, 26.25);

    m_datum = &add<Label>("DatumAnzeige");
    m_datum->set_placement(11250, 2505, 2625, 600);
    m_zeit = &add<Label>("ZeitAnzeige");
    m_zeit->set_placement(14685, 2505, 4290, 600);
    for (Label* l : {m_datum, m_zeit}) {
        set_font(*l, 20.25);
        l->set("Alignment", 2);
        l->set("ForeColor", 0xFFFFFF);
    }

    // The keys run from right to left. The step of 660 is the key width of 645 plus one pixel of
    // 15 twips, so key 1 lies at 9735 and key 8 at 9735 - 7 * 660 = 5115.
    for (int i = 1; i <= 8; ++i) {
        Key& key = add<Key>("SchichtTaste", i);
        key.set_placement(9735 - 660 * (i - 1), 2445, 645, 660);
        key.set("Caption", std::to_string(i));
        set_font(key, 20.25);
        // Captures i by value, since the loop variable is gone when a click arrives; the handler
        // takes a reference, hence the local copy.
        key.Click = [this, i] {
            int16_t index = static_cast<int16_t>(i);
            SchichtTaste_Click(index);
        };
        m_tasten[i] = &key;
    }
}

ShiftPicture::~ShiftPicture() = default;

// The pointers behind Fußzeile(), QELShiftSelect() and VWLanguage() are null until this has run,
// so the derived constructor must call it before anything uses those accessors.
void ShiftPicture::add_footer_and_selector() {
    m_fusszeile = &add<Footer>("Fußzeile");
    m_fusszeile->set_placement(0, 13740, 19200, 1620);
    m_fusszeile->TasteClick = [this](int16_t& taste) { Fußzeile_TasteClick(taste); };

    m_select = &add<ShiftSelect>("QELShiftSelect");
    m_select->set_placement(3000, 4500, 4500, 3000);
    m_select->set("Visible", false);
    m_select->Ergebnis = [this](std::string& ergebnis) { QELShiftSelect_Ergebnis(ergebnis); };

    m_language = &add<LanguageSelect>(module().services.texts, "VWLanguage");
}

LanguageLabel& ShiftPicture::Überschrift() const { return deref(m_ueberschrift); }
Label& ShiftPicture::DatumAnzeige() const { return deref(m_datum); }
Label& ShiftPicture::ZeitAnzeige() const { return deref(m_zeit); }
Key& ShiftPicture::SchichtTaste(int index) const { return deref(m_tasten[index]); }
Footer& ShiftPicture::Fußzeile() const { return deref(m_fusszeile); }
ShiftSelect& ShiftPicture::QELShiftSelect() const { return deref(m_select); }
LanguageSelect& ShiftPicture::VWLanguage() const { return deref(m_language); }

// The order matters: later steps use fields filled by earlier ones. A step that fails leaves its
// field at the previous value, and the steps after it still run with that.
void ShiftPicture::configure(Procedure& p, bool value) {
    Module& m = module();
    Variant holder;
    // Built at each call rather than once, so that it uses the machine number read further down;
    // machine 3 gives "M03".
    auto section = [&] { return "M0" + std::to_string(MaschinenNummer); };
    // 19200 x 15360 twips is 1280 x 1024 pixels at 15 twips each. On an 800 pixel screen FaktorX
    // is 0.625, which makes the width 12000.
    auto size_picture = [&] {
        p.step([&] { set("Height", 15360.0f * m.screen.FaktorY); });
        p.step([&] { set("Width", 19200.0f * m.screen.FaktorX); });
    };

    BildInitWert = value;
    p.step([&] { OcxName = HoleOCXNamen(m); });
    size_picture();
    p.step([&] { m.variables().WriteVariable("Ch-1.intern<.ocxname>", OcxName); });
    p.step([&] { m.variables().WriteVariable("Ch-1.param_client<.bildkennung>", Value(55)); });
    // Must precede the machine name, Topic and TypeAppendix, which are all looked up by this
    // number.
    p.step([&] { MaschinenNummer = to_int16(read_value(m, "Ch-1.intern<.aktuelle_maschine>", holder)); });
    p.step([&] {
        MaschinenName =
            to_text(read_value(m, "parameter<.maschinenbez_" + std::to_string(MaschinenNummer) + ">", holder));
    });
    p.step([&] { Topic = LoadIniString(m, section(), "Topic", kSettingsFile, false, true); });
    p.step([&] { DatumFormat = to_int16(read_value(m, "Ch-1.param_client<.formatdatum>", holder)); });
    p.step([&] { ArchivDatum = to_text(read_value(m, "tr1<.dateforarchive>", holder)); });
    p.step([&] {
        ArchivVerzeichnis = LoadIniString(m, "GENERAL", "ArchivDir", kSettingsFile, false, false);
        if (ArchivVerzeichnis.empty()) ArchivVerzeichnis = "d:\\Archiv\\QEL";
    });
    p.step([&] {
        // A missing entry reads as -1 and becomes 150, while 0 is kept and means that the archive
        // is off.
        ArchivMaxTage = archive_max_age_days([&](const char* section, const char* key, const char* file) {
            return LoadIniInteger(m, section, key, file, false, false);
        });
    });
    p.step([&] {
        TypAnhang = LoadIniString(m, section(), "TypeAppendix", kSettingsFile, false, false);
        if (TypAnhang.empty()) TypAnhang = "_";
    });
    configure_variant(p);
    // Bound to the field the variant chose, so the step below writes straight into it. If that
    // read fails, the flag's earlier value selects the colours.
    bool& flag = background_flag();
    p.step([&] { flag = to_flag(read_value(m, "Ch-1.param_client<.hinter_bde>", holder)); });
    Farben = colour_scheme(flag);
    share_colours();
    configure_shift(p);
    p.step([&] { HoleAufloesung(m, 1280); });
    // Repeated because HoleAufloesung has just renewed the factors; the first sizing used whatever
    // module.screen held before.
    size_picture();
}

void ShiftPicture::share_colours() {
    // The standard picture keeps the four row colours and its background to itself.
    ColourScheme& shared = module().colours;
    shared.UeberschriftFarbe = Farben.UeberschriftFarbe;
    shared.TextFarbe = Farben.TextFarbe;
    shared.HellFarbe = Farben.HellFarbe;
    shared.DunkelFarbe = Farben.DunkelFarbe;
    shared.TastenFarbe = Farben.TastenFarbe;
}

void ShiftPicture::place(Procedure& p, Control& control, float height, float left, float top, float width, bool font) {
    p.step([&] { PosObjekt(module(), control, height, left, top, width, font, 8, 1280, 15, 15, false); });
}

void ShiftPicture::place_header(Procedure& p) {
    const ScreenValues& s = module().screen;
    // Top and height add up to 13740 + 1620 = 15360, the full design height, so the footer ends at
    // the lower screen edge.
    place(p, Fußzeile(), 1620.0f * s.FaktorY, 0, 13740.0f * s.FaktorY, 19200.0f * s.FaktorX, false);
    place(p, Überschrift(), 0, 0, 0, 0, true);
    place(p, DatumAnzeige(), 0, 0, 0, 0, true);
    place(p, ZeitAnzeige(), 0, 0, 0, 0, true);
    // Key 1 first; the others follow it to the left, one pixel apart.
    place_first_shift_key(p);
    const float x = s.TwipsProPixelX;
    for (int i = 2; i <= 8; ++i) {
        // Reads the neighbour's position after it was placed, so the loop must ascend. With key 1
        // at left 6135 and width 390, key 2 is asked to go to 6135 - 390 - 15 = 5730.
        const Key& prev = SchichtTaste(i - 1);
        auto f = [](double v) { return static_cast<float>(v); };
        place(p, SchichtTaste(i), f(prev.height()), f(prev.left() - prev.width() - x), f(prev.top()), 0, true);
    }
}

void ShiftPicture::place_first_shift_key(Procedure& p) {
    // A fixed pixel place on each screen.
    const ScreenValues& s = module().screen;
    // Every width other than 800 takes the larger set, which equals the design place: 649 * 15 =
    // 9735 and 43 * 15 = 645.
    const bool small = s.Aufloesung == 800;
    const float x = s.TwipsProPixelX, y = s.TwipsProPixelY;
    place(p, SchichtTaste(1), (small ? 27 : 44) * y, (small ? 409 : 649) * x, (small ? 94 : 163) * y,
          (small ? 26 : 43) * x, true);
}

void ShiftPicture::colour_shift_keys(Procedure& p, int32_t background) {
    for (int i = 1; i <= 8; ++i) {
        p.step([&] { SchichtTaste(i).set("BackgroundColour", background); });
        p.step([&] { SchichtTaste(i).set("FaceColour", Farben.TastenFarbe); });
        p.step([&] { SchichtTaste(i).set("LightColour", Farben.HellFarbe); });
        p.step([&] { SchichtTaste(i).set("ShadowColour", Farben.DunkelFarbe); });
        p.step([&] { SchichtTaste(i).set("Redraw", true); });
    }
}

void ShiftPicture::archive_key_symbol(Procedure& p) {
    if (ArchivMaxTage == 0) return;
    p.step([&] { SchichtTaste(8).set("Caption", ""); });
    p.step([&] {
        // For the library name "QEL_MainPictureExt" and a 1280 screen the file is
        // "QEL_MainPictureExt\QEL_MainPictureExtMore_1280.gif".
        Picture symbol =
            LadeBild(module(), OcxName + "\\" + OcxName + "More_" + module().screen.AufloesungText + ".gif");
        SchichtTaste(8).set("Symbol", symbol ? Value(*symbol) : Value());
    });
    p.step([&] { SchichtTaste(8).set("Redraw", true); });
}

// Needs OcxName, MaschinenNummer and the screen's AufloesungText, so configure() has to run first.
void ShiftPicture::read_footer_keys(Procedure& p) {
    Module& m = module();
    // The file-open result is not needed: a missing file simply finds no entries.
    p.step([&] { (void)OpenIni(m, OcxName + "\\" + OcxName + ".ini", true, false); });
    for (int k = 1; k <= 9; ++k) {
        FussTaste& t = FussTasten[static_cast<size_t>(k - 1)];
        std::string key = "F" + std::to_string(k);
        p.step([&] { t.Aktiv = InputIniBoolean(m, "Machine" + std::to_string(MaschinenNummer), key, false); });
        // Only an active key has its picture looked up and its hook called; the hook runs even if
        // the picture step failed. An inactive key gets the blank picture of the current screen
        // width.
        if (t.Aktiv) {
            p.step([&] { t.Bild = InputIniString(m, "Footer", key, true); });
            footer_key_read(p, k);
        } else {
            t.Bild = "Standard\\empty_" + m.screen.AufloesungText + ".gif";
        }
    }
    // Reached even when single keys could not be read, because each read is a step of its own.
    p.step([&] { CloseIni(m); });
}

}  // namespace qel
