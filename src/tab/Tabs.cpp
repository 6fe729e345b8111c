#include "src/tab/Tabs.h"

#include "src/tab/SimpleCommands.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabImport, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabLoop, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart2nd, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabInstrument, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabEqualizer, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabSampPreset, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabSimple, Widgets::CPnlCustomBase);

CTabImport::CTabImport() : CTabBase(kTabImport, "Audio File/Assign") {}
void CTabImport::ImportAuto(bool) { Record("ImportAuto"); }
void CTabImport::ImportFolder(bool) { Record("ImportFolder"); }
void CTabImport::AddAudioFiles(bool) { Record("AddAudioFiles"); }
void CTabImport::ImportManual(bool) { Record("ImportManual"); }
void CTabImport::ImportSingle(bool) { Record("ImportSingle"); }
void CTabImport::ImportSelection(int, int) { Record("ImportSelection"); }
void CTabImport::SelectAllFiles() { Record("SelectAllFiles"); }
bool CTabImport::AddFiles(const wxArrayString&, bool)
{
    Record("AddFiles");
    return false;
}
void CTabImport::AssignFilesToKey(int, const wxArrayString&, bool) { Record("AssignFilesToKey"); }
void CTabImport::ImportFilesToKey(const wxArrayString&, int, bool) { Record("ImportFilesToKey"); }
void CTabImport::ImportFileHere(int, bool) { Record("ImportFileHere"); }
int CTabImport::GetSelectionStart() const { return m_selStart; }
int CTabImport::GetSelectionEnd() const { return m_selEnd; }
bool CTabImport::HasPlayableSelection() const { return m_hasAudio && m_selStart >= 0 && m_selEnd > m_selStart; }
bool CTabImport::HasAudio() const { return m_hasAudio; }
void CTabImport::SetTestSelection(int start, int end, bool hasAudio)
{
    m_selStart = start;
    m_selEnd = end;
    m_hasAudio = hasAudio;
}

CTabLoop::CTabLoop() : CTabBase(kTabLoop, "Sample Loop/Stop") {}

CTabStart::CTabStart() : CTabBase(kTabStart, "Sample Start") {}

CTabStart2nd::CTabStart2nd() : CTabBase(kTabStart2nd, "Sample Second Start") {}
int CTabStart2nd::GetPlayStroke() const { return m_playStroke; }

CTabInstrument::CTabInstrument() : CTabBase(kTabInstrument, "Instrument") {}
void CTabInstrument::NormalizeStrokeGain() { Record("NormalizeStrokeGain"); }
void CTabInstrument::ResetStrokeGain() { Record("ResetStrokeGain"); }
void CTabInstrument::StepFocusNote(int) { Record("StepFocusNote"); }
void CTabInstrument::Transpose(int) { Record("Transpose"); }
void CTabInstrument::OnConnectionRefresh(bool) { Record("OnConnectionRefresh"); }

CTabEqualizer::CTabEqualizer() : CTabBase(kTabEqualizer, "Equalizer") {}

CTabSampPreset::CTabSampPreset() : CTabBase(kTabSampPreset, "Samp Preset") {}

CTabSimple::CTabSimple() : CTabBase(kTabSimple, "Simple") {}
namespace {

// A request processed at once by the page, so that it travels up to the main frame.
void SendCommand(wxWindow* page, const wxEventType& type, int id)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// The record requests: 0 arm, 1 record now, 2 stop.
void CTabSimple::StartRecording()
{
    Record("StartRecording");
    SendCommand(this, wxEVT_RECORD_COMMAND, 1);
}
void CTabSimple::StopRecording()
{
    Record("StopRecording");
    SendCommand(this, wxEVT_RECORD_COMMAND, 2);
}
void CTabSimple::ToggleRecord()
{
    Record("ToggleRecord");
    SendCommand(this, wxEVT_RECORD_COMMAND, 0);
}
void CTabSimple::OnMonitorSwitched(bool on)
{
    Record("OnMonitorSwitched");
    SendCommand(this, wxEVT_MONITOR_COMMAND, on ? 0 : 1);
}
void CTabSimple::PrepareGenerate() { Record("PrepareGenerate"); }
void CTabSimple::ZoomIn() { Record("ZoomIn"); }
void CTabSimple::ZoomOut() { Record("ZoomOut"); }
void CTabSimple::GetSelectionRange(int& start, int& end) const
{
    Record("GetSelectionRange");
    start = -1;
    end = -1;
}
int CTabSimple::OnKey(int, bool)
{
    Record("OnKey");
    return 0;
}
void CTabSimple::LockKeyboard(bool) { Record("LockKeyboard"); }
void CTabSimple::SetPlayState(int state)
{
    Record("SetPlayState");
    m_playState = state;
}
void CTabSimple::OnRecordStopped() { Record("OnRecordStopped"); }
void CTabSimple::ApplyCategoryPreset() { Record("ApplyCategoryPreset"); }
void CTabSimple::OnSampleClicked(int) { Record("OnSampleClicked"); }
void CTabSimple::FocusSampleAt(int, bool) { Record("FocusSampleAt"); }
void CTabSimple::ShowSampleMenu(int) { Record("ShowSampleMenu"); }
void CTabSimple::CopyZoneSettings(const Project::CZone*, Project::CZone*) { Record("CopyZoneSettings"); }
void CTabSimple::OnInstrumentOffline() { Record("OnInstrumentOffline"); }
void CTabSimple::OnInstrumentChanged()
{
    Record("OnInstrumentChanged");
    m_connected = true;
}
void CTabSimple::OnInstrumentDisconnected()
{
    Record("OnInstrumentDisconnected");
    m_connected = false;
}
void CTabSimple::CheckInstrumentCompatibility(Kivo::ProtocolManager::CManager*)
{
    Record("CheckInstrumentCompatibility");
}
