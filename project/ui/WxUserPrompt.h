#pragma once
// The toolkit's prompts belong to the runtime layer's user interface (kivo/app/ui).

#include "kivo/app/ui/WxUserPrompt.h"

namespace Project {
using Kivo::CWxUserPrompt;
}
