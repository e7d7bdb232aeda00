// MainPictureNorm: the standard picture. Seven production counters and six time
// counters of the selected shift, each a row of text, counter and bar.
#pragma once

#include <cstdint>
#include <string>

#include "base/indexed.h"
#include "shiftdata/shift_picture.h"

namespace qel {

class MainPictureNorm : public ShiftPicture {
public:
    static constexpr int kProdRows = 7;
    static constexpr int kZeitRows = 6;

    explicit MainPictureNorm(Module& module, std::string name = "QEL_MainPictureExtNorm");

    void DatenQel_OnNewData() override;
    void WerteAnzeigen();
    void FehlerAnzeigen(bool& alle) override;
    void AlteWerteLoeschen() override;

    // Rows from 1.
    [[nodiscard]] LanguageLabel& ProdBeschriftung(int i) const;
    [[nodiscard]] Label& ProdZähler(int i) const;
    [[nodiscard]] Shape& ProdBalken(int i) const;
    [[nodiscard]] LanguageLabel& ZeitBeschriftung(int i) const;
    [[nodiscard]] Label& ZeitZähler(int i) const;
    [[nodiscard]] Shape& ZeitBalken(int i) const;

protected:
    // Values as delivered.
    Indexed<Value, 1, kZeitRows> ZeitWerte;
    Indexed<Value, 1, kProdRows> ProdWerte;
    // The values last shown in the time counters; -1: nothing shown yet.
    Indexed<Value, 1, kZeitRows> AlteWerte;
    // The faulty parts of the last notification: their counters show "none".
    bool ZeitWerteFehler = false;
    bool ProdBasisFehler = false;
    bool ProdWerteFehler = false;

    // Configuration, then the layout ("D BildInit").
    void bild_init(Procedure& p, bool value) override;
    // Footer keys, background, JetztAnzeigen, then the subscription ("D BildShow").
    void bild_show(Procedure& p, bool value) override;

private:
    void Layout(Procedure& p);

    struct Row {
        LanguageLabel* text = nullptr;
        Label* counter = nullptr;
        Shape* bar = nullptr;
        ShownCaption shown;  // of a production counter
    };
    // Shows a production count in its counter unless it shows it already; true when written.
    bool show_count(Row& row, const Value& v);
    Indexed<Row, 1, kProdRows> m_prod;
    Indexed<Row, 1, kZeitRows> m_zeit;
};

}  // namespace qel
