#pragma once
// The key layout the top panel and the strips read: Kbd::CKeyboardPanelBase and the keyboard
// window CPnlKeyboard. Until the keyboard panel lands they come from KeyboardStandIn.h: a
// uniform layout. This header is the one place to change when it does.
#include "src/panel/strips/KeyboardStandIn.h"
