#pragma once
// A toolkit mouse event as the button machine's input.

#include <wx/event.h>

#include "kivo/widget/ButtonMachine.h"

namespace Kivo::Widget {

SMouseInput MouseInputOf(const wxMouseEvent& event);

}  // namespace Kivo::Widget
