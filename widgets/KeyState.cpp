/*
 * Each answer comes from a fresh wxGetMouseState call, so no modifier state is kept between
 * queries.
 */
#include "widgets/KeyState.h"

#include <wx/utils.h>

namespace Widgets {

bool CWxKeyState::IsAltDown() const { return wxGetMouseState().AltDown(); }
bool CWxKeyState::IsControlDown() const { return wxGetMouseState().ControlDown(); }
bool CWxKeyState::IsShiftDown() const { return wxGetMouseState().ShiftDown(); }

}  // namespace Widgets
