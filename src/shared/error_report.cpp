/*
 * Carries failures from a procedure to the error display and loads pictures. A Procedure first
 * records any exception text, then passes the failure to FehlerMeldung, which keeps its display
 * and report count in the module. The count decides when a display is created and when it is
 * closed, so both functions must keep it in step with the display.
 */
#include "shared/error_report.h"

#include <limits>

#include "shared/module.h"
#include "shared/procedure.h"

namespace qel {

// With U "x", B true, F 7 and procedure "OpenIni" this gives "###U:x### ###B:true###
// ###F:7###OpenIni".
std::string report_text(const ErrorReporterState& state, const std::string& procedure) {
    return "###U:" + state.FehlerFeldU + "### ###B:" + (state.FehlerFeldB ? "true" : "false") +
           "### ###F:" + std::to_string(state.FehlerFeldF) + "###" + procedure;
}

void FehlerMeldung(Module& module, double number, const std::string& description, const std::string& source,
                   const std::string& procedure, const std::string& where) {
    ErrorReporterState& st = module.errors;
    bool first = false;
    // A count of zero means no report has reached a display yet, so a fresh one is made and this
    // report is marked as the first.
    if (st.FehlerAnzahl == 0) {
        st.display.reset();
        ignore_failures([&] {
            if (module.services.create_error_display) st.display = module.services.create_error_display();
        });
        first = true;
    }
    if (!st.display) return;  // no display to be had: the next report tries again
    double n = number;
    std::string d = description, s = source;
    std::string text = report_text(st, procedure);
    ignore_failures([&] { st.display->ErrMessageAt(n, d, s, text, first, where); });
    // Saturates instead of wrapping, so a long run never passes "first" again by overflow.
    if (st.FehlerAnzahl < std::numeric_limits<int16_t>::max()) ++st.FehlerAnzahl;
}

void FehlerAnzeigeSchliessen(Module& module) {
    ErrorReporterState& st = module.errors;
    ignore_failures([&] {
        if (st.FehlerAnzahl > 0) {
            if (st.display) st.display->CloseMe();
        }
    });
    // Done outside the guarded call, so a display that fails to close is still released and the
    // next report starts with a new one.
    if (st.FehlerAnzahl > 0) {
        st.display.reset();
        st.FehlerAnzahl = 0;
    }
}

void Procedure::note(const Failure& failure) const {
    if (!failure.what.empty() && m_module.services.exceptions)
        ignore_failures([&] { m_module.services.exceptions->Record(name(), failure.what); });
}

void Procedure::report(const Failure& failure) {
    note(failure);
    FehlerMeldung(m_module, static_cast<double>(failure.number), failure.description, failure.source, name(),
                  failure.where);
}

Picture LadeBild(Module& module, const std::string& file_name) {
    Picture picture;
    bool ok = attempt([&] {
        std::string path = module.paths().ResolvePath(file_name);
        module.files().CheckPicture(path);
        // Set only after the check has passed, so a failed check leaves no picture.
        picture = path;
    });
    if (ok) return picture;
    std::string path;
    // Resolved again for the message; if the name itself cannot be resolved, the message shows an
    // empty path.
    ignore_failures([&] { path = module.paths().ResolvePath(file_name); });
    ignore_failures([&] { module.messages().MsgBox("Picture '" + path + "' can not be loaded !"); });
    return std::nullopt;
}

}  // namespace qel
