#pragma once
// The editor pages as far as the shell calls them today. Each page is created by class name
// from the view's layout. The pages declared here paint their title and do nothing else yet:
// every operation is recorded and answers "nothing happened". Tests script the few answers
// the view reads. The one-page editor is a page of its own (src/tab/simple/TabSimple.h).

#include <functional>

#include <wx/arrstr.h>

#include "src/tab/TabBase.h"
#include "src/tab/TabEncode.h"
#include "src/tab/TabEqualizer.h"
#include "src/tab/TabInstrument.h"
#include "src/tab/TabSynth.h"

class IEncode;

namespace Codec {
class EncodeOutputNames;
}
namespace Kivo::Codec {
struct CodecVersion;
}

namespace Kivo::FileManager::View {
class CPartitionCtrl;
}
namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager
namespace Project {
class CZone;
}

// The tab ids of the pages.
enum ETabId : int {
    kTabImport = 0,
    kTabLoop = 1,
    kTabStart = 2,
    kTabStart2nd = 3,
    kTabInstrument = 4,
    kTabEqualizer = 5,
    kTabSampPreset = 6,
    kTabSimple = 7,
    kTabSynth = 8,
    kTabEncode = 9,
    kTabCount = 10,
};

#include "src/tab/TabImport.h"
#include "src/tab/TabLoop.h"

#include "src/tab/TabSampPreset.h"
#include "src/tab/TabStart.h"

