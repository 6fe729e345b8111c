#pragma once
// The entries of the one-page editor's graph context menu, enabled for a position.

#include <vector>

#include "src/tab/simple/logic/GraphHandler.h"
#include "widgets/PopupMenu.h"

namespace TabSimple {

enum EGraphMenuId : int {
    kMenuZoomAudioFile = 30510,
    kMenuZoomStartStop = 30511,
    kMenuZoomStart = 30512,
    kMenuZoomLoop = 30513,
    kMenuVerticalAll = 30514,
    kMenuVerticalX10 = 30515,
    kMenuVerticalX100 = 30516,
    kMenuMarkerStart = 30517,
    kMenuMarkerLoopBegin = 30518,
    kMenuMarkerStop = 30519,
    kMenuEnableSample = 30520,
    kMenuRemoveSample = 30521,
    kMenuReanalyzeRootKey = 30522,
    kMenuSplitSample = 30523,
};

std::vector<Widgets::SMenuEntry> BuildGraphContextMenu(const SGraphMenuState& state);

}  // namespace TabSimple
