// MainPictureNorm: the standard picture. Seven production counters and six time
// counters of the selected shift, each a row of text, counter and bar.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shiftdata/shift_picture.h"

namespace qel {

class MainPictureNorm : public ShiftPicture {
public:
    static constexpr int kProdRows = 7;
    static constexpr int kZeitRows = 6;

    explicit MainPictureNorm(Module& module, std::string name = "QEL_MainPictureExtNorm");

    // Configuration, then the layout ("D BildInit").
    void BildInit(bool value) override;
    // Footer keys, background, JetztAnzeigen, then the subscription ("D BildShow").
    void BildShow(bool value) override;
    // The standard picture has no such member: fails with 438.
    void SpracheGeandert(int16_t& language) override;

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

    // Values as delivered, entries from 1 (entry 0 unused).
    std::array<Value, kZeitRows + 1> ZeitWerte{};
    std::array<Value, kProdRows + 1> ProdWerte{};
    // The values last shown in the time counters; -1: nothing shown yet.
    std::array<Value, kZeitRows + 1> AlteWerte{};
    bool ZeitWerteFehler = false;
    bool ProdBasisFehler = false;
    bool ProdWerteFehler = false;

private:
    void Layout(Procedure& p);

    struct Row {
        LanguageLabel* text = nullptr;
        Label* counter = nullptr;
        Shape* bar = nullptr;
    };
    std::array<Row, kProdRows + 1> m_prod{};
    std::array<Row, kZeitRows + 1> m_zeit{};
};

}  // namespace qel
