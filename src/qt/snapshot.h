// A picture of the panel's screen as a PNG file.
#pragma once

#include <string>

namespace qel {

class PanelRuntime;

// Paints the panel as the window shows it and saves it as PNG. Needs a
// QGuiApplication (headless callers create it on the offscreen platform); false,
// with the reason in *error, when there is none or the file cannot be written.
bool write_snapshot(PanelRuntime& runtime, const std::string& png, std::string* error);

}  // namespace qel
