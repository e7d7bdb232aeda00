// A picture of either variant with nothing but the shared parts, for the tests
// of the shift data base.
#pragma once

#include <string>
#include <vector>

#include "shared/procedure.h"
#include "shiftdata/shift_picture.h"

namespace qel::testing {

class TestPicture : public ShiftPicture {
public:
    TestPicture(Module& module, PictureVariant variant)
        : ShiftPicture(variant.efficiency ? "MainPictureEffi" : "MainPictureNorm", "Picture", module, variant) {
        add_footer_and_selector();
    }
    void BildInit(bool value) override {
        Procedure p(module(), procedure_name("BildInit"));
        Konfiguration(p, value);
        if (variant().efficiency) AlarmUndAusschussZeilen(p);
    }
    void BildShow(bool value) override {
        Procedure p(module(), procedure_name("BildShow"));
        BildShowWert = value;
        FussTastenLesen(p);
        NeueSchicht();
    }
    void SpracheGeandert(int16_t&) override {}
    void FehlerAnzeigen(bool& alle) override {
        fehler_anzeigen.push_back(alle);
        Procedure p(module(), procedure_name("FehlerAnzeigen"));
        KopfFehlerAnzeigen(p, alle);
    }
    void DatenQel_OnNewData() override { ++data_notifications; }
    void AlteWerteLoeschen() override { ++alte_werte_geloescht; }
    void OnlineHilfe() override { ++online_hilfe; }
    void FensterBeenden() override { ++fenster_beendet; }

    std::vector<bool> fehler_anzeigen;
    int data_notifications = 0;
    int alte_werte_geloescht = 0;
    int online_hilfe = 0;
    int fenster_beendet = 0;
};

}  // namespace qel::testing
