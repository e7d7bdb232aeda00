// The GUI side of the runtime: modal message boxes and the process settings Qt
// needs before its application object exists.
#pragma once

#include <memory>

#include "shared/ports.h"

namespace qel {

// Message boxes shown modal with an OK button; MsgBox returns when the operator
// closed the box. Pass it to PanelRuntime as gui_messages. Needs a QApplication
// when a box is shown.
[[nodiscard]] std::unique_ptr<MessageService> make_gui_messages();

// Call before the QApplication is created: keeps Qt's OpenGL integration unloaded.
void prepare_qt_environment();

}  // namespace qel
