/*
 * Runs the shared configuration and show steps of a shift picture without any layout of its own.
 * BildInit must configure before it takes over the module's background colour, and BildShow raises
 * JetztAnzeigen before it calls NeueSchicht.
 */
#include "host/effi_placeholder.h"

#include "shared/procedure.h"

namespace qel {

EffiPlaceholder::EffiPlaceholder(Module& module, std::string name)
    : ShiftPicture("MainPictureEffi", std::move(name), module, kEfficiencyVariant) {
    declare("BackColor", 0x808000);
    declare("Picture", Value());
    add_footer_and_selector();
}

void EffiPlaceholder::BildInit(bool value) {
    Procedure p(module(), "E BildInit");
    Konfiguration(p, value);
    AlarmUndAusschussZeilen(p);
    p.step([&] { set("BackColor", module().HintergrundFarbe); });
}

void EffiPlaceholder::BildShow(bool value) {
    Module& m = module();
    Procedure p(m, "E BildShow");
    BildShowWert = value;
    FussTastenLesen(p);
    GewaehlteSchichtLesen(p);
    p.step([&] {
        // Calling an empty std::function throws bad_function_call, so the event is skipped when no
        // host is attached.
        if (JetztAnzeigen) JetztAnzeigen();
    });
    p.step([&] { NeueSchicht(); });
}

void EffiPlaceholder::SpracheGeandert(int16_t& language) { SpracheWert = language; }

void EffiPlaceholder::FehlerAnzeigen(bool& alle) {
    Procedure p(module(), "E FehlerAnzeigen");
    KopfFehlerAnzeigen(p, alle);
    if (alle || DatumFehler || ZeitFehler) ChartErneuern = true;
}

}  // namespace qel
