// A shift's report as one A4 page of PDF: a heading, the efficiency picture as the panel
// draws it (in vector form, through the same renderer), the table of figures, the alarms
// and the rejects, in the panel's language.
#pragma once

#include <string>

namespace qel {

class ShiftView;
struct ShiftReport;

// Paints the report of the view's shift into bytes (a whole PDF file). Needs a
// QGuiApplication; false, with the reason in *why, without one. A ReportPdfWriter.
bool report_pdf(ShiftView& view, const ShiftReport& report, std::string& bytes, std::string* why);

}  // namespace qel
