// The panel in a window: the operator's presses become key clicks, footer keys,
// selector choices and language changes; the runtime's events run inside Qt's
// event loop; changed data sheets reach their links; the simulator ticks.
#pragma once

#include <QRect>
#include <QSize>

namespace qel {

class PanelPump;
class PanelRuntime;
class WindowFrontEnd;

// The room a framed window's picture has on a screen whose available space is
// `available`: what is left of it when the frame and title bar (frame_geometry less the
// client's geometry) are taken off. The window chooses its picture for this room once
// it is framed, so that no part of the picture, the footer least, is off the screen.
[[nodiscard]] QSize picture_room(const QRect& available, const QRect& frame_geometry, const QRect& geometry);
class Simulator;

// Shows the panel until its window is closed; returns the application's exit code.
// Creates the QApplication when there is none (after prepare_qt_environment()).
// The runtime must have been built with front_end, which the window serves while it is
// shown (with modal message boxes they show and block as on the panel); it is started
// here when it has no host yet, after the picture width was chosen for the screen (a width fixed in
// Runtime.ini that does not fit is warned about on standard error). simulator may be
// nullptr; it is stepped once a second. fullscreen: a kiosk window over the whole
// screen, the picture centred on it. pump: the timers' schedule (a test's, on its own
// clock); nullptr: the window's own on the steady clock.
int run_panel_window(PanelRuntime& runtime, WindowFrontEnd& front_end, int argc, char** argv, Simulator* simulator,
                     bool fullscreen = false, PanelPump* pump = nullptr);

}  // namespace qel
