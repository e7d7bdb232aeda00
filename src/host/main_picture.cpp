/*
 * Builds the header and both picture variants as children, then drives only the one that bit 0 of
 * MainPictureStatus selects. Initialize has to run before Show: it settles the scale, the colours
 * and the choice that Show relies on. Pictures start invisible, and their JetztAnzeigen events
 * come back here to turn them visible.
 */
#include "host/main_picture.h"

#include "efficiency/main_picture_effi.h"
#include "shared/ini_values.h"
#include "shared/module.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "standard/main_picture_norm.h"

namespace qel {

MainPicture::MainPicture(Module& module) : Control("MainPicture", "MainPicture"), m_module(module) {
    declare("BackColor", 0x808000);
    set_placement(0, 0, 19200, 15360);

    // Bottom to top: header, efficiency picture, standard picture. The pictures
    // wait invisible at their design places until one is chosen and shown.
    m_header = &add<Header>("Header");
    m_header->set_placement(0, 0, 19200, 1560);
    // Capturing this is sound because the host cannot be copied and owns the header, so the
    // callback lives no longer than the host does.
    m_header->SpracheGeandert = [this](int16_t& sprache) { Header_SpracheGeandert(sprache); };

    m_effi = &add<MainPictureEffi>(module);
    m_effi->set_placement(930, 3030, 1080, 1080);
    m_effi->set("Visible", false);
    m_effi->JetztAnzeigen = [this] { QEL_MainPictureExtEffi_JetztAnzeigen(); };

    m_norm = &add<MainPictureNorm>(module);
    m_norm->set_placement(2280, 1575, 1290, 1260);
    m_norm->set("Visible", false);
    m_norm->JetztAnzeigen = [this] { QEL_MainPictureExtNorm_JetztAnzeigen(); };
}

MainPicture::~MainPicture() = default;

Header& MainPicture::header() const { return deref(m_header); }
PictureControl& MainPicture::effi() const { return deref(m_effi); }
PictureControl& MainPicture::norm() const { return deref(m_norm); }
bool MainPicture::effi_chosen() const { return m_effi_chosen; }
// Until Initialize has read the setting the flag is false, so this answers with the standard
// picture.
PictureControl& MainPicture::chosen() const { return effi_chosen() ? effi() : norm(); }

void MainPicture::Initialize() {
    Module& m = m_module;
    const ScreenValues& s = m.screen;
    Procedure p(m, "UserControl_Initialize");
    p.step([&] { OcxName = HoleOCXNamen(m); });
    p.step([&] { m.variables().WriteVariable("Ch-1.intern<.ocxname>", OcxName); });
    p.step([&] { HoleAufloesung(m, 1280); });
    // s refers to the module's own screen values, so the factors are read after HoleAufloesung has
    // run. With both at 0.8, the design size of 19200 by 15360 becomes 15360 by 12288.
    p.step([&] { set("Height", 15360.0f * s.FaktorY); });
    p.step([&] { set("Width", 19200.0f * s.FaktorX); });
    p.step([&] {
        PosObjekt(m, header(), 1560.0f * s.FaktorY, 0, 0, 19200.0f * s.FaktorX, false, 8, 1280, 15, 15, false);
    });
    p.step([&] {
        Variant v = m.variables().ReadVariable("Ch-1.param_client<.hinter_bde>");
        m.HinterBde = to_flag(as_value(v));
    });
    // Needs the HinterBde flag from the step above, and must come before BackColor copies the
    // result.
    m.colours.Hintergrund = colour_scheme(m.HinterBde).Hintergrund;
    p.step([&] { set("BackColor", m.colours.Hintergrund); });
    // A missing setting reads as -1, which chooses the efficiency picture.
    p.step([&] {
        m.MainPictureStatus =
            LoadIniInteger(m, "Machine1", "QELMainPictureStatus", "Parameter\\Program.ini", true, false);
    });
    // Only bit 0 counts: -1 has all bits set and 3 is binary 11, so both choose the efficiency
    // picture, while 0 and 2 choose the standard one.
    m_effi_chosen = (m.MainPictureStatus & 1) != 0;
    p.step([&] { chosen().set("Left", 0); });
    p.step([&] { chosen().set("Top", 0); });
    // Comes last, so that the picture finds scale, colours and background flag already in the
    // module.
    p.step([&] { chosen().let("BildInit", true); });
}

void MainPicture::Show() {
    Procedure p(m_module, "UserControl_Show");
    p.step([&] { chosen().let("BildShow", true); });
}

void MainPicture::QEL_MainPictureExtEffi_JetztAnzeigen() {
    Procedure p(m_module, "QEL_MainPictureExtEffi_JetztAnzeigen");
    p.step([&] { effi().set("Visible", true); });
}

void MainPicture::QEL_MainPictureExtNorm_JetztAnzeigen() {
    Procedure p(m_module, "QEL_MainPictureExtNorm_JetztAnzeigen");
    p.step([&] { norm().set("Visible", true); });
}

void MainPicture::Header_SpracheGeandert(int16_t& Sprache) {
    Procedure p(m_module, "Header_SpracheGeandert");
    // Only the efficiency picture follows language changes.
    if (effi_chosen()) p.step([&] { effi().let("SpracheGeandert", Sprache); });
}

void MainPicture::Terminate() {
    // The runtime destroys the children with the host: each picture's own
    // terminate handler runs (the links end once however often), then the host's.
    ignore_failures([&] { effi().Terminate(); });
    // Both pictures are terminated whichever was chosen, each in its own guard, and the error
    // display closes after them.
    ignore_failures([&] { norm().Terminate(); });
    FehlerAnzeigeSchliessen(m_module);
}

}  // namespace qel
