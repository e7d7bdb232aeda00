// The subscription to the selected shift: the two data links, the shift header
// and the end of the links.
#include "shared/procedure.h"
#include "shiftdata/items.h"
#include "shiftdata/shift_picture.h"
#include "shiftdata/take_part.h"

namespace qel {

void ShiftPicture::NeueSchicht() {
    Module& m = module();
    Procedure p(m, variant().prefix, "NeueSchicht");
    p.step([&] { m.variables().WriteVariable("Ch-1.intern<.angewaehlteschicht>", Value(GewaehlteSchicht)); });
    p.step([&] { m.variables().WriteVariable("tr1<.dateforarchive>", Value(ArchivDatum)); });
    p.step([&] { SchichtAuswahlAnzeigen(); });
    p.step([&] {
        bool alle = true;
        FehlerAnzeigen(alle);
    });
    after_none_shown(p);
    std::string topic;
    p.step([&] { topic = shift_topic(Topic, MaschinenName, ArchivDatum, GewaehlteSchicht, ArchivMaxTage); });
    renew_link(p, m_schicht_qel, SchichtLinkOffen, header_item(topic), "QEL Shift Fault 'new shift'", "SchichtQel",
               [this] { SchichtQel_OnNewData(); });
    renew_link(p, m_daten_qel, DatenLinkOffen, data_item(topic), "QEL Data Fault 'new shift'", "DatenQel",
               [this] { DatenQel_OnNewData(); });
}

void ShiftPicture::renew_link(const Procedure& p, std::unique_ptr<ShiftDataLink>& link, bool& offen,
                              const std::string& item, const char* fault, const char* link_name,
                              const std::function<void()>& on_new_data) {
    Module& m = module();
    // Each failing action is told to the operator, not reported; the next action still
    // runs. A fault of the code leaves its text in the log under the caller's name.
    auto action = [&](auto&& f) {
        if (!attempt(p, f)) ignore_failures([&] { m.messages().MsgBox(fault); });
    };
    action([&] {
        if (offen) deref(link.get()).Disconnect();
    });
    // The old link goes before a new one is made, so no notification of the old shift follows.
    link.reset();
    offen = false;
    if (!links_wanted()) return;
    action([&] {
        link = m.links().CreateLink();
        offen = link != nullptr;
        ShiftDataLink& made = deref(link.get());
        made.Name = link_name;  // the runtime logs its link by this name
        // Small enough to be held in place: the runtime copies it for every notification.
        made.OnNewData = on_new_data;
    });
    action([&] { deref(link.get()).Connect(item, 0, 5000); });
}

void ShiftPicture::after_none_shown(Procedure& p) {
    p.step([&] { AlteWerteLoeschen(); });
}

std::string ShiftPicture::data_item(const std::string& topic) const { return standard_data_item(topic); }

void ShiftPicture::SchichtQel_OnNewData() {
    // Faulty parts set their flag and are not reported.
    const Procedure p(module(), variant().prefix, "SchichtQel_OnNewData");
    DatumFehler = false;
    take_part(p, SchichtQel(), {0, 1, 1}, DatumFehler, [&](const Array2D& a) {
        SchichtDatum = a.at(0, 0);
        m_datum_shown.show(DatumAnzeige(), SchichtDatum, Value(DatumFormat),
                           [&] { return format_date(civil_of(SchichtDatum), DatumFormat); });
        shift_date_taken();
    });

    ZeitFehler = false;
    take_part(p, SchichtQel(), {1, 2, 1}, ZeitFehler, [&](const Array2D& a) {
        SchichtBeginn = a.at(0, 0);
        SchichtEnde = a.at(1, 0);
        m_zeit_shown.show(ZeitAnzeige(), SchichtBeginn, SchichtEnde, [&] {
            return format_hms(to_double(SchichtBeginn)) + "-" + format_hms(to_double(SchichtEnde));
        });
    });
    shift_header_read();
    if (!attempt(p, [&] {
            bool alle = false;
            FehlerAnzeigen(alle);
        }))
        ZeitFehler = true;
}

void ShiftPicture::Terminate() {
    Procedure p(module(), variant().prefix, "UserControl_Terminate");
    if (BildInitWert) {
        end_link(p, m_schicht_qel, SchichtLinkOffen);
        end_link(p, m_daten_qel, DatenLinkOffen);
    }
    FehlerAnzeigeSchliessen(module());
}

void ShiftPicture::end_link(Procedure& p, std::unique_ptr<ShiftDataLink>& link, bool& offen) {
    if (!link) return;
    p.step([&] { link->Disconnect(); });
    link.reset();
    offen = false;
}

void ShiftPicture::show_header_faults(Procedure& p, bool alle) {
    if (alle || DatumFehler) p.step([&] { DatumAnzeige().change("Caption", "none"); });
    if (alle || ZeitFehler) p.step([&] { ZeitAnzeige().change("Caption", "none"); });
}

}  // namespace qel
