#include "src/tab/Tabs.h"

#include "src/tab/SimpleCommands.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabStart, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart2nd, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabSampPreset, Widgets::CPnlCustomBase);

CTabStart::CTabStart() : CTabBase(kTabStart, "Sample Start") {}

CTabStart2nd::CTabStart2nd() : CTabBase(kTabStart2nd, "Sample Second Start") {}
int CTabStart2nd::GetPlayStroke() const { return m_playStroke; }

CTabSampPreset::CTabSampPreset() : CTabBase(kTabSampPreset, "Samp Preset") {}
