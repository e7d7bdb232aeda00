// What lies under a press on the panel, found by the renderer and acted on by the
// window's input map (no Qt: the input map is plain C++).
#pragma once

namespace qel {

class Control;

// What a press at a point means.
struct Hit {
    enum class Kind {
        None,
        Key,
        FooterKey,
        SelectorShift,
        SelectorCancel,
        SelectorUp,
        SelectorDown,
        SelectorOutside,  // a press beside an active selector
        Language,
        Errors,
        FormulaKey  // the info panel's formulas with numbers or in letters
    };
    Kind kind = Kind::None;
    const Control* control = nullptr;  // the key or the footer
    int number = 0;                    // footer key number, or index into PanelView::archived
};

}  // namespace qel
