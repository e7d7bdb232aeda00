// The GUI side of the runtime: modal message boxes and the process settings Qt
// needs before its application object exists.
#pragma once

#include <memory>

#include "shared/ports.h"

namespace qel {

// Message boxes shown modal with an OK button; MsgBox returns when the operator
// closed the box (the window's front end shows its boxes with them). Needs a
// QApplication when a box is shown.
[[nodiscard]] std::unique_ptr<MessageService> make_gui_messages();

// The least side of a key a finger hits surely on a panel of this height: 10 mm, 34 px
// on a 19-inch panel of 1024 lines, in proportion on smaller ones. A message box's keys
// and text are that large.
[[nodiscard]] int finger_key_pixels(int panel_height);

// Call before the QApplication is created: keeps Qt's OpenGL integration unloaded.
void prepare_qt_environment();

}  // namespace qel
