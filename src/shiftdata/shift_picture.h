// ShiftPicture: what both main pictures share. The configuration sequence that
// opens their BildInit, the subscription to the selected shift through the two
// data links, the shift header, and the choice of shift by the shift keys and
// the archive selector. The variants differ in their report prefix
// (PictureVariant) and in the hooks below, whose defaults are the standard
// picture's; the efficiency picture overrides them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/indexed.h"
#include "panel/control.h"
#include "shared/module.h"
#include "shiftdata/picture.h"

namespace qel {

class Procedure;
class ShiftDataLink;

struct PictureVariant {
    std::string_view prefix;  // of every procedure name: "D " or "E "
};
inline constexpr PictureVariant kStandardVariant{"D "};
inline constexpr PictureVariant kEfficiencyVariant{"E "};

// One footer key as the library's settings file describes it (record k - 1 for key k).
struct FussTaste {
    std::string Bild;    // picture file of the key, relative to the HMI project
    bool Aktiv = false;  // the key is used on this machine
};

class ShiftPicture : public PictureControl {
public:
    // Creates the shared child controls at their design places; the derived
    // picture adds its own and then calls add_footer_and_selector(), so that
    // footer and selector lie above them.
    ShiftPicture(std::string kind, std::string name, Module& module, PictureVariant variant);
    ~ShiftPicture() override;

    // Its prefix begins the names of the picture's procedures:
    // Procedure p(module(), variant().prefix, "NeueSchicht") is "D NeueSchicht" or "E NeueSchicht".
    [[nodiscard]] const PictureVariant& variant() const { return m_variant; }

    // ---- Shift data subscription ----
    void NeueSchicht();
    void SchichtQel_OnNewData();
    // Shows "none" in every field whose fault flag is set, or in all with alle.
    virtual void FehlerAnzeigen(bool& alle) = 0;
    // The terminate handler: ends both links (once, however often it runs) and
    // closes the error display.
    void Terminate() override;

    // ---- Shift selection ----
    void SchichtTaste_Click(int16_t& Index);
    void QELShiftSelect_Ergebnis(std::string& Ergebnis);
    void SchichtAuswahlAnzeigen();
    // The standard picture's footer changes screens by the numbers it was given.
    virtual void Fußzeile_TasteClick(int16_t& /*Taste*/) {}

    // ---- Child controls ----
    [[nodiscard]] LanguageLabel& Überschrift() const;
    [[nodiscard]] Label& DatumAnzeige() const;
    [[nodiscard]] Label& ZeitAnzeige() const;
    [[nodiscard]] Key& SchichtTaste(int index) const;  // 1..8
    [[nodiscard]] Footer& Fußzeile() const;
    [[nodiscard]] ShiftSelect& QELShiftSelect() const;
    [[nodiscard]] LanguageSelect& VWLanguage() const;
    // The links while they exist (nullptr otherwise).
    [[nodiscard]] ShiftDataLink* SchichtQel() const { return m_schicht_qel.get(); }
    [[nodiscard]] ShiftDataLink* DatenQel() const { return m_daten_qel.get(); }

    // ---- Context, filled by the configuration sequence ----
    bool BildInitWert = false;
    bool BildShowWert = false;
    std::string OcxName;
    int16_t MaschinenNummer = 0;
    std::string MaschinenName;
    std::string Topic;
    std::string ArchivVerzeichnis;
    int16_t ArchivMaxTage = 0;
    std::string TypAnhang;
    int16_t DatumFormat = 0;
    std::string ArchivDatum;
    int16_t GewaehlteSchicht = 0;
    bool BildHinterBde = false;  // standard picture (the efficiency picture uses module.HinterBde)
    // The scheme this picture applies; share_colours() passes it on to module.colours.
    ColourScheme Farben;

protected:
    // ---- Subscription state ----
    bool SchichtLinkOffen = false;
    bool DatenLinkOffen = false;
    bool DatumFehler = false;
    bool ZeitFehler = false;
    Value SchichtDatum, SchichtBeginn, SchichtEnde;  // cells of the last good shift header

    // ---- Shift selection state ----
    int16_t VorigeSchicht = 0;
    std::array<FussTaste, 10> FussTasten{};

    // Steps 1 to 17 of BildInit's configuration, reported under p's name.
    void configure(Procedure& p, bool value);
    // GewaehlteSchicht from "Ch-1.intern<.angewaehlteschicht>"; outside 1..8 it is 1.
    void read_selected_shift(Procedure& p);
    // PosObjekt with the pictures' design values (1280 pixels, 15 twips, minimum font 8).
    void place(Procedure& p, Control& control, float height, float left, float top, float width, bool font);
    // Footer, title, date, time and the eight shift keys, as both layouts place them.
    void place_header(Procedure& p);
    // The shift keys' colours from the scheme (background given), then Redraw.
    void colour_shift_keys(Procedure& p, int32_t background);
    // With the archive enabled, shift key 8 shows the archive symbol instead of its caption.
    void archive_key_symbol(Procedure& p);
    // Footer keys from the library's settings file (BildShow).
    void read_footer_keys(Procedure& p);
    // The date and time labels show "none" (alle, or their flags).
    void show_header_faults(Procedure& p, bool alle);

    void add_footer_and_selector();

    // ---- Hooks of the variants, in the order they run ----
    // The data link's notification.
    virtual void DatenQel_OnNewData() {}
    // Standard picture: forgets the time values last shown.
    virtual void AlteWerteLoeschen() {}

    // Layout: shift key 1, with font; the others follow it (place_header).
    virtual void place_first_shift_key(Procedure& p);
    // Configuration, after TypAnhang: the variant's own steps.
    virtual void configure_variant(Procedure& /*p*/) {}
    // Configuration: the field that takes the background flag read from the HMI.
    virtual bool& background_flag() { return BildHinterBde; }
    // Configuration, once Farben is set: what of it goes to module.colours.
    // The standard picture passes on the five shared colours only.
    virtual void share_colours();
    // Configuration, after the colours: reads the selected shift (the
    // efficiency picture reads it in its show instead).
    virtual void configure_shift(Procedure& p) { read_selected_shift(p); }

    // Footer keys (BildShow), after key k's Bild of an active key was read.
    virtual void footer_key_read(Procedure& /*p*/, int /*k*/) {}
    // NeueSchicht, after "none" is shown and before the links are renewed.
    virtual void after_none_shown(Procedure& p);
    // NeueSchicht: whether new links are made once the old ones ended.
    [[nodiscard]] virtual bool links_wanted() const { return true; }
    // NeueSchicht: the data link's item for the shift's topic.
    [[nodiscard]] virtual std::string data_item(const std::string& topic) const;
    // Shift header: a good date was taken into SchichtDatum and shown.
    virtual void shift_date_taken() {}
    // Shift header: both parts were read (good or faulty), before FehlerAnzeigen.
    virtual void shift_header_read() {}

    // Footer set-up: the screen the footer key changes to.
    [[nodiscard]] virtual int16_t footer_screen(int key) const;
    // Footer set-up, before the picture of an active key (not 9) is set.
    virtual void footer_key_shown(Procedure& /*p*/, int /*key*/) {}
    // Footer set-up, after the exit key 11: keys 1..8 light grey.
    virtual void footer_done(Procedure& p);

private:
    void renew_link(const Procedure& p, std::unique_ptr<ShiftDataLink>& link, bool& offen, const std::string& item,
                    const char* fault, const char* link_name, const std::function<void()>& on_new_data);
    void end_link(Procedure& p, std::unique_ptr<ShiftDataLink>& link, bool& offen);

    PictureVariant m_variant;
    LanguageLabel* m_ueberschrift = nullptr;
    Label* m_datum = nullptr;
    Label* m_zeit = nullptr;
    ShownCaption m_datum_shown, m_zeit_shown;  // the shift header's date and times
    Indexed<Key*, 1, 8> m_tasten;
    Footer* m_fusszeile = nullptr;
    ShiftSelect* m_select = nullptr;
    LanguageSelect* m_language = nullptr;
    std::unique_ptr<ShiftDataLink> m_schicht_qel;
    std::unique_ptr<ShiftDataLink> m_daten_qel;
};

// The font of the pictures' texts.
inline constexpr const char* kPictureFont = "Lucida Sans Unicode";
void set_font(Control& control, double size);

}  // namespace qel
