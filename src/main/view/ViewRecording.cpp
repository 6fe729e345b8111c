// Recordings: the view starts and stops the audio handler's recorder, names the file, shows
// the growing recording in the project at key 126, limits its length and hands a finished
// recording to the import page. Times and timers go through the clock seam. GUI thread.
#include "src/main/view/View.h"

#include <utility>

#include <wx/filefn.h>

#include "audio/AudioHandler.h"
#include "audio/MonitorEvents.h"
#include "import/AudioFile.h"
#include "kivo/app/AudioSettings.h"
#include "kivo/app/Clock.h"
#include "kivo/app/UserPrompt.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/App.h"
#include "src/main/logic/RecordFile.h"
#include "src/main/view/NoteBook.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"

namespace {

// The first tick comes after half a second, then one every 100 ms.
constexpr int kFirstTickMs = 500;
constexpr int kTickMs = 100;
// A recording longer than 15 minutes is stopped and kept.
constexpr int64_t kMaxRecordMs = 900000;

void SetRecordingLock(bool lock)
{
    if (CApp* app = CApp::Get())
        app->SetRecordingLock(lock);
}

wxString RecordFolder()
{
    CApp* app = CApp::Get();
    return app ? app->GetTempFolder() : wxString();
}

void SkipNextUndo()
{
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->SkipNext();
}

}  // namespace

bool CView::IsRecordTimerRunning() const { return m_recordTimer && m_recordTimer->IsRunning(); }

void CView::StartRecording(int key)
{
    if (!m_audio->HasStream()) {
        Kivo::GetUserPrompt().MessageBox("Nothing can be recorded: no audio device is open. Choose one in the "
                                         "settings (Ctrl+,).",
                                         "Record", wxOK | wxICON_WARNING);
        return;
    }
    m_recordKey = key;
    Kivo::IClock& clock = Kivo::GetClock();
    // Stamped to the second: a name taken by an earlier recording gets a number.
    const wxString file =
        ViewLogic::RecordFileName(RecordFolder(), clock.LocalTime(), [](const wxString& name) { return wxFileExists(name); });
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->LockKeyboard(true);
    SetRecordingLock(true);
    m_audio->ArmRecording(file);
    if (Kivo::GetAudioSettings().GetRecordTrig() != 1)
        RecordNow();
}

void CView::RecordNow()
{
    // The page may ask to record at once after an arm that already started the take.
    if (IsRecordTimerRunning())
        return;
    if (!m_recordTimer)
        m_recordTimer = Kivo::GetClock().CreateTimer([this] { OnRecordTimer(); });
    m_recordStart = Kivo::GetClock().MonotonicMillis();
    m_shownRecordFrames = -1;
    m_audio->StartRecording();
    m_recordTimer->StartOnce(kFirstTickMs);
}

void CView::OnRecordTimer()
{
    // The take is still under its temporary name: its length comes from the recorder. A tick
    // that brought no input leaves the page as it is.
    const auto frames = int64_t(m_audio->GetRecordFrameCount());
    if (frames != m_shownRecordFrames) {
        m_shownRecordFrames = frames;
        ShowGrowingRecording(m_audio->GetRecordFileName(), double(frames));
    }
    const int64_t elapsed = Kivo::GetClock().MonotonicMillis() - m_recordStart;
    if (elapsed <= kMaxRecordMs)
        m_recordTimer->StartOnce(kTickMs);
    else
        StopRecording(true);
}

void CView::ShowGrowingRecording(const wxString& file)
{
    ShowGrowingRecording(file, double(CAudioFile(file).GetFrameCount()));
}

void CView::ShowGrowingRecording(const wxString& file, double frames)
{
    if (Project::CProject* project = m_pageContext.CurrentProject())
        ViewLogic::ShowRecordingTake(*project, file, frames);
}

void CView::StopRecording(bool keep)
{
    if (m_recordTimer)
        m_recordTimer->Stop();
    const bool running = m_audio->IsRecordRunning();
    const wxString file = m_audio->GetRecordFileName();
    if (running) {
        if (Project::CProject* project = m_pageContext.CurrentProject())
            ViewLogic::DropRecordingTake(*project, file);
        SkipNextUndo();
    }
    const bool armed = m_audio->IsRecordArmed();
    // A take that heard no input has no samples: it is dropped, not imported.
    const bool empty = running && m_audio->GetRecordFrameCount() == 0 && m_audio->GetRecordInputFrames() == 0;
    bool kept = keep && running && !armed && !empty;
    m_audio->StopRecording(false);
    // A take that could not be completed (a full disk at its close) is not there to keep.
    if (kept && !wxFileExists(file))
        kept = false;
    if (empty)
        wxRemoveFile(file);
    if (kept) {
        wxArrayString files;
        files.Add(file);
        if (CTabImport* import = m_notebook ? m_notebook->GetImportTab() : nullptr) {
            if (m_recordKey == -1) {
                import->AddFiles(files, true);
            } else {
                import->AssignFilesToKey(m_recordKey, files, false);
                if (Project::CProject* project = m_pageContext.CurrentProject())
                    project->FocusNote(m_recordKey, false);
            }
        }
    }
    m_recordKey = -1;
    // A take the recorder already stopped on a failed write was there, and is dropped.
    m_recordDiscarded = !kept && (running || armed || std::exchange(m_recordAborted, false));
    OnRecordStopped();
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->LockKeyboard(false);
    SetRecordingLock(false);
    if (empty && keep && m_progress)
        m_progress->SetAppState(kError, "Nothing was recorded", -1);
}

void CView::SendRecordStatus(int id, int value)
{
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    if (!simple)
        return;
    wxCommandEvent status(wxEVT_RECORD_STATUS, id);
    status.SetInt(value);
    status.SetEventObject(this);
    simple->GetEventHandler()->ProcessEvent(status);
}

// ---- Kivo::Audio::IRecordClient ----

void CView::OnRecordArmed() { SendRecordStatus(0, m_recordKey); }

void CView::OnRecordStarted()
{
    m_recordStart = Kivo::GetClock().MonotonicMillis();
    if (!IsRecordTimerRunning()) {
        if (!m_recordTimer)
            m_recordTimer = Kivo::GetClock().CreateTimer([this] { OnRecordTimer(); });
        m_recordTimer->StartOnce(kFirstTickMs);
    }
    SendRecordStatus(2, 0);
}

void CView::OnRecordStopped()
{
    const bool discarded = m_recordDiscarded;
    m_recordDiscarded = false;
    SendRecordStatus(4, discarded ? 1 : 0);
}

// The recorder could not write the take, or the audio devices are closing: the recording
// stops without being kept; a failed write is told with its reason once the stop is done.
void CView::OnRecordAborted()
{
    const Kivo::Audio::CRecorder* recorder = m_audio->GetRecorder();
    const wxString reason = recorder ? recorder->GetAbortReason() : wxString();
    m_recordAborted = true;
    StopRecording(false);
    if (!reason.empty())
        CallAfter([reason] {
            Kivo::GetUserPrompt().MessageBox("The recording stopped and was not kept: " + reason + ".", "Record",
                                             wxOK | wxICON_ERROR);
        });
}

// The input levels go to the one-page editor's meters.
void CView::OnRecordLevels(const Kivo::Audio::CRecorder::SLevels* levels)
{
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    if (!simple || !levels)
        return;
    NAudio::CRecordMonitorDataEvent event(NAudio::EVT_RECORD_MONITOR_DATA, wxID_ANY);
    event.SetChannels(levels->m_channels);
    event.SetRms0(levels->m_rms0);
    event.SetRms1(levels->m_rms1);
    event.SetPeak0(levels->m_peak0);
    event.SetPeak1(levels->m_peak1);
    simple->GetEventHandler()->ProcessEvent(event);
}
