#pragma once
// The save panel belongs to the runtime layer's user interface (kivo/app/ui).

#include "kivo/app/ui/PnlSaveExtra.h"

namespace Project {
using Kivo::CPnlSaveExtra;
}
