#pragma once
// The program's key-state reader for CModifierKeys: the toolkit's mouse state, which
// carries the modifier keys on X11 and on Wayland. GUI thread.
#include "widgets/logic/ModifierKeys.h"

namespace Widgets {

class CWxKeyState : public IKeyState {
public:
    bool IsAltDown() const override;
    bool IsControlDown() const override;
    bool IsShiftDown() const override;
};

}  // namespace Widgets
