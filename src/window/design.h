// A child of the window at its design place (twips), as the form laid it out.
#pragma once

#include "panel/control.h"

namespace qel::window_design {

template <class T>
T& place(T& c, double left, double top, double width, double height, bool visible) {
    c.set_placement(left, top, width, height);
    c.set("Visible", visible);
    return c;
}

}  // namespace qel::window_design
