#include "src/tab/Tabs.h"

#include "src/tab/SimpleCommands.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabLoop, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart2nd, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabSampPreset, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabSynth, Widgets::CPnlCustomBase);

CTabLoop::CTabLoop() : CTabBase(kTabLoop, "Sample Loop/Stop") {}

CTabStart::CTabStart() : CTabBase(kTabStart, "Sample Start") {}

CTabStart2nd::CTabStart2nd() : CTabBase(kTabStart2nd, "Sample Second Start") {}
int CTabStart2nd::GetPlayStroke() const { return m_playStroke; }

CTabSampPreset::CTabSampPreset() : CTabBase(kTabSampPreset, "Samp Preset") {}

CTabSynth::CTabSynth() : CTabBase(kTabSynth, "Manager") {}
void CTabSynth::CleanDeleted() { Record("CleanDeleted"); }
void CTabSynth::DeleteSelected() { Record("DeleteSelected"); }
void CTabSynth::Download() { Record("Download"); }
void CTabSynth::Format() { Record("Format"); }
void CTabSynth::Load(bool) { Record("Load"); }
void CTabSynth::Organize(bool) { Record("Organize"); }
void CTabSynth::Refresh() { Record("Refresh"); }
void CTabSynth::Upload() { Record("Upload"); }
void CTabSynth::SelectAll() { Record("SelectAll"); }
Kivo::FileManager::View::CPartitionCtrl* CTabSynth::GetPartitionCtrl() const { return GetFirstPanel(); }
Kivo::FileManager::View::CPartitionCtrl* CTabSynth::GetFirstPanel() const
{
    Record("GetFirstPanel");
    return nullptr;
}
void CTabSynth::OnConnectionEvent(Kivo::ProtocolManager::CManager*, Kivo::ProtocolManager::IProgress*)
{
    Record("OnConnectionEvent");
}
void CTabSynth::OnInstrumentOffline() { Record("OnInstrumentOffline"); }
void CTabSynth::OnInstrumentDisconnected() { Record("OnInstrumentDisconnected"); }
void CTabSynth::OnInstrumentChanged() { Record("OnInstrumentChanged"); }
