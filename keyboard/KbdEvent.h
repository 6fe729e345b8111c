#pragma once
// The keyboard's event to the main view has one home: keyboard/PnlKbdEvent.h.
#include "keyboard/PnlKbdEvent.h"
