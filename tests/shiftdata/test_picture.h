// Pictures with nothing but the shared parts, for the tests of the shift data
// base: TestPicture keeps the base's (the standard picture's) hooks,
// EffiTestPicture the efficiency picture's. Both count the hooks they see.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "shiftdata/shift_picture.h"

namespace qel::testing {

// What both test pictures share: the show without the picture's own steps, the
// counted hooks and the state the tests read.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    using Base::DatenLinkOffen;
    using Base::DatumFehler;
    using Base::FussTasten;
    using Base::SchichtLinkOffen;
    using Base::VorigeSchicht;
    using Base::ZeitFehler;

    void bild_show(Procedure& p, bool value) override {
        this->BildShowWert = value;
        this->read_footer_keys(p);
        this->NeueSchicht();
    }
    void DatenQel_OnNewData() override { ++data_notifications; }
    void AlteWerteLoeschen() override { ++alte_werte_geloescht; }

    std::vector<bool> fehler_anzeigen;
    int data_notifications = 0;
    int alte_werte_geloescht = 0;
};

class TestPicture : public Recording<ShiftPicture> {
public:
    explicit TestPicture(Module& module) : Recording("MainPictureNorm", "Picture", module, kStandardVariant) {
        add_footer_and_selector();
    }
    void bild_init(Procedure& p, bool value) override { configure(p, value); }
    void FehlerAnzeigen(bool& alle) override {
        fehler_anzeigen.push_back(alle);
        Procedure p(module(), variant().prefix, "FehlerAnzeigen");
        show_header_faults(p, alle);
    }
};

class EffiTestPicture : public Recording<MainPictureEffi> {
public:
    using MainPictureEffi::FussHilfen;

    explicit EffiTestPicture(Module& module) : Recording(module, "Picture") {}
    void bild_init(Procedure& p, bool value) override {
        configure(p, value);
        alarm_and_reject_rows(p);
    }
    void FehlerAnzeigen(bool& alle) override {
        fehler_anzeigen.push_back(alle);
        MainPictureEffi::FehlerAnzeigen(alle);
    }
    void OnlineHilfe() override { ++online_hilfe; }
    void end_windows() override { ++windows_ended; }

    int online_hilfe = 0;
    int windows_ended = 0;
};

// The test picture of a variant.
inline std::unique_ptr<ShiftPicture> make_test_picture(Module& module, PictureVariant variant) {
    if (variant.prefix == kEfficiencyVariant.prefix) return std::make_unique<EffiTestPicture>(module);
    return std::make_unique<TestPicture>(module);
}

}  // namespace qel::testing
