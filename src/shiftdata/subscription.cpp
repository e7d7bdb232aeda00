// The subscription to the selected shift: the two data links, the shift header
// and the end of the links.
#include "shared/procedure.h"
#include "shiftdata/items.h"
#include "shiftdata/shift_picture.h"

namespace qel {

void ShiftPicture::NeueSchicht() {
    Module& m = module();
    Procedure p(m, procedure_name("NeueSchicht"));
    p.step([&] { m.variables().WriteVariable("Ch-1.intern<.angewaehlteschicht>", Value(GewaehlteSchicht)); });
    p.step([&] { m.variables().WriteVariable("tr1<.dateforarchive>", Value(ArchivDatum)); });
    p.step([&] { SchichtAuswahlAnzeigen(); });
    p.step([&] {
        bool alle = true;
        FehlerAnzeigen(alle);
    });
    if (m_variant.efficiency)
        p.step([&] { m.events().DoEvents(); });
    else
        p.step([&] { AlteWerteLoeschen(); });
    std::string topic;
    p.step([&] { topic = shift_topic(Topic, MaschinenName, ArchivDatum, GewaehlteSchicht, ArchivMaxTage); });
    LinkErneuern(m_schicht_qel, SchichtLinkOffen, header_item(topic), "QEL Shift Fault 'new shift'", "SchichtQel",
                 &ShiftPicture::SchichtQel_OnNewData);
    std::string item = m_variant.efficiency ? efficiency_data_item(topic, AlarmZeilen, AusschussZeilen)
                                            : standard_data_item(topic);
    LinkErneuern(m_daten_qel, DatenLinkOffen, item, "QEL Data Fault 'new shift'", "DatenQel",
                 &ShiftPicture::DatenQel_OnNewData);
}

void ShiftPicture::LinkErneuern(std::unique_ptr<ShiftDataLink>& link, bool& offen, const std::string& item,
                                const char* fault, const char* link_name, void (ShiftPicture::*handler)()) {
    Module& m = module();
    // Each failing action is told to the operator; the next action still runs.
    auto action = [&](auto&& f) {
        if (!attempt(f)) ignore_failures([&] { m.messages().MsgBox(fault); });
    };
    action([&] {
        if (offen) {
            if (!link) raise(err::ObjectNotSet);
            link->Disconnect();
        }
    });
    // The old link goes before a new one is made, so no notification of the old shift follows.
    link.reset();
    offen = false;
    if (m_variant.efficiency && m.BildBeendet) return;
    action([&] {
        link = m.links().CreateLink();
        offen = link != nullptr;
        if (!link) raise(err::ObjectNotSet);
        link->Name = link_name;  // the runtime logs its link by this name
        link->OnNewData = [this, handler] { (this->*handler)(); };
    });
    action([&] {
        if (!link) raise(err::ObjectNotSet);
        link->Connect(item, 0, 5000);
    });
}

void ShiftPicture::SchichtQel_OnNewData() {
    // "SchichtQel_OnNewData": faulty parts set their flag and are not reported.
    DatumFehler = false;
    if (!attempt([&] {
            Variant part = must_link(m_schicht_qel.get()).ReadPart(0, -1, 1, 0);
            if (!part_ok(part, 0, 0) || DatumFehler) {
                DatumFehler = true;
                return;
            }
            SchichtDatum = as_array(part).at(0, 0);
            std::string dd = format_dd(SchichtDatum), mm = format_mm(SchichtDatum), yyyy = format_yyyy(SchichtDatum);
            std::string text = DatumFormat == 1   ? dd + "." + mm + "." + yyyy
                               : DatumFormat == 2 ? yyyy + "/" + mm + "/" + dd
                                                  : mm + "-" + dd + "-" + yyyy;
            DatumAnzeige().change("Caption", text);
            if (m_variant.efficiency) SchichtDatumText = dd + "." + mm + "." + yyyy;
        }))
        DatumFehler = true;

    ZeitFehler = false;
    auto time_step = [&](auto&& f) {
        if (!attempt(f)) ZeitFehler = true;
    };
    time_step([&] {
        Variant part = must_link(m_schicht_qel.get()).ReadPart(1, -1, 1, 0);
        if (!part_ok(part, 1, 0) || ZeitFehler) {
            ZeitFehler = true;
            return;
        }
        const Array2D& a = as_array(part);
        SchichtBeginn = a.at(0, 0);
        SchichtEnde = a.at(1, 0);
        ZeitAnzeige().change("Caption", format_hms(to_double(SchichtBeginn)) + "-" + format_hms(to_double(SchichtEnde)));
    });
    if (m_variant.efficiency) ChartErneuern = true;
    time_step([&] {
        bool alle = false;
        FehlerAnzeigen(alle);
    });
}

ShiftDataLink& ShiftPicture::must_link(ShiftDataLink* link) {
    if (!link) raise(err::ObjectNotSet);
    return *link;
}

void ShiftPicture::Terminate() {
    Procedure p(module(), procedure_name("UserControl_Terminate"));
    if (BildInitWert) {
        LinkBeenden(p, m_schicht_qel, SchichtLinkOffen);
        LinkBeenden(p, m_daten_qel, DatenLinkOffen);
    }
    FehlerAnzeigeSchliessen(module());
}

void ShiftPicture::LinkBeenden(Procedure& p, std::unique_ptr<ShiftDataLink>& link, bool& offen) {
    if (!link) return;
    p.step([&] { link->Disconnect(); });
    link.reset();
    offen = false;
}

void ShiftPicture::KopfFehlerAnzeigen(Procedure& p, bool alle) {
    if (alle || DatumFehler) p.step([&] { DatumAnzeige().change("Caption", "none"); });
    if (alle || ZeitFehler) p.step([&] { ZeitAnzeige().change("Caption", "none"); });
}

}  // namespace qel
