#include "src/tab/Tabs.h"

#include "src/tab/SimpleCommands.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabLoop, Widgets::CPnlCustomBase);

CTabLoop::CTabLoop() : CTabBase(kTabLoop, "Sample Loop/Stop") {}

