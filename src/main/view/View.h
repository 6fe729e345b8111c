#pragma once
// The central panel of the main window: the project's observer for the whole editor, the
// client of the audio handler for playback and recording, and the point through which the
// frame's commands reach the editor pages. It owns the notebook of pages and the audio
// handler, and makes the keyboard engine. At run time only the one-page editor is shown;
// the other pages live on hidden. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/stopwatch.h>
#include <wx/timer.h>

#include "audio/Player.h"
#include "kivo/audio/Recorder.h"
#include "project/SyncHandler.h"
#include "src/main/logic/PlayChoice.h"
#include "src/tab/EncodeListener.h"
#include "src/tab/logic/PageContext.h"
#include "widgets/PnlCustomBase.h"

class wxConfigBase;
class wxEvent;
class wxMouseEvent;
class wxMenuEvent;
class CPnlKbdEvent;
namespace ShellLogic {
class CCommandTable;
}
namespace Kivo {
class ITimer;
}
namespace Kivo::Protocol::MIDIX {
class CMIDIXEvent;
}
namespace Codec {
class EncodeOutputNames;
}
namespace Kivo::Codec {
struct CodecVersion;
}
class CNoteBook;
class CTabBase;

namespace NAudio {
class CAudioHandler;
}
namespace Kivo::FileManager::View {
class CPartitionCtrl;
}
namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager
namespace Progress {
class CProgress;
}
namespace Project {
class CZone;
}

class CView : public Widgets::CPnlCustomBase,
              public Project::IView,
              public NAudio::IPlayClient,
              public Kivo::Audio::IRecordClient,
              public IEncode {
public:
    CView();
    ~CView() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    CNoteBook* GetNoteBook() const { return m_notebook; }
    NAudio::CAudioHandler* GetAudioHandler() const { return m_audio.get(); }
    // The pages that receive notifications: the notebook's page objects.
    const std::vector<CTabBase*>& GetTabs() const;

    // Playback.
    void Play(bool noLoop, int transpose);
    // What Play would hand to the audio handler now.
    ViewLogic::SPlayRequest GetPlayRequest(bool noLoop, int transpose) const;
    void StopPlay();
    void PlayToggle();

    // Recording (built with the recording operations; nothing yet).
    void StartRecording(int key);
    void RecordNow();
    void StopRecording(bool keep);
    void ToggleRecord();
    void SetMonitoring(bool on);
    void UpdateRecordThreshold();

    void SetAdvancedMode(bool advanced);
    bool IsAdvancedMode() const { return m_advanced; }
    void SetPendingClose(int id) { m_pendingClose = id; }
    bool HasPendingClose() const { return m_pendingClose != -1; }
    int GetPendingClose() const { return m_pendingClose; }
    void FinishStartup();
    void ShowSettings();

    // Each page's rows of the command table, in page order.
    void RegisterCommands(ShellLogic::CCommandTable& table);

    // Forwarding to the pages.
    void ImportAuto();
    void ImportFolder();
    void AddAudioFiles();
    void ImportManual();
    void ImportSingle();
    void ImportSelection();
    void SelectAll();
    void RemoveSample();
    void CopyZone();
    void PasteZone();
    void ZoomIn();
    void ZoomOut();
    void FocusDown(bool control, bool shift);
    void FocusUp(bool control, bool shift);
    void FocusLeft(bool control, bool shift);
    void FocusRight(bool control, bool shift);
    void Escape();
    int OnEditorKey(int keyCode, bool down);
    void ModifierKeysChanged(bool shift, bool control, bool alt);
    // Gives the keyboard focus to the current editor page.
    void FocusCurrentTab();
    // The manager page's partition list; null while there is none or its window is not yet made.
    Kivo::FileManager::View::CPartitionCtrl* GetPartitionCtrl() const;
    // Puts why no audio device is open on the status line; nothing while one is open.
    void ReportAudioDevice();

    // The view's commands: the keyboard panel's events, the zone menu and its commands.
    void RemoveSelection();
    void PasteZoneProperties(Project::CZone* target);
    void OnKbdEvent(CPnlKbdEvent& event);
    void KeyClick(const CPnlKbdEvent& event);
    void ShowZoneMenu(const CPnlKbdEvent& event);
    // Handles the zone menu's command id (1 to 15) on the context key.
    void OnZoneCommand(int id);
    void SetZonesEnabled(Project::CZone* zone, bool enabled);
    void ShrinkZoneToRoot(Project::CZone& zone);
    bool IsLowestZone(const Project::CZone& zone) const;
    bool IsHighestZone(const Project::CZone& zone) const;
    void RemoveSamples();
    void RemoveZones();
    void OnMidiNote(const Kivo::Protocol::MIDIX::CMIDIXEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    int GetContextKey() const { return m_contextKey; }
    // One tick of the recording (the record timer's handler).
    void OnRecordTimer();
    // The growing recording FILE as the one media file and stroke at the recording key, FRAMES
    // long; without FRAMES, as long as the file on disk.
    void ShowGrowingRecording(const wxString& file);
    void ShowGrowingRecording(const wxString& file, double frames);
    bool IsRecordTimerRunning() const;
    // Encoding and transfer.
    void EncodeAndTransfer();
    void EncodeOnly();
    // Saves under the instrument's name and generates beside the project file; answers
    // whether a generation was started (one that will report its end).
    bool TransferInstrument(bool transfer);
    // The sample-format version index for the current instrument; see ShellLogic.
    int ChooseCodecVersion() const;

    // Connection callbacks of the main frame.
    void OnManagerCreated(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress* progress);
    void OnConnected(int32_t status);
    void OnOnline(int32_t state);
    void OnOffline();
    void OnDisconnected();
    void RefreshConnection(bool connected = true);
    // An instrument event from the protocol manager.
    void OnInstrumentEvent(const wxEvent& event);

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // NAudio::IPlayClient
    void OnPlayStarting() override;
    void OnPlayStarted() override;
    void OnPlayStopped() override;
    void OnPlayLevels(const float* levels) override;
    // Kivo::Audio::IRecordClient
    void OnRecordStopped() override;
    void OnRecordArmed() override;
    void OnRecordStarted() override;
    void OnRecordAborted() override;
    void OnRecordLevels(const Kivo::Audio::CRecorder::SLevels* levels) override;
    // IEncode
    void OnEncodeStarted() override;
    void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) override;

private:
    void CreateControls();
    void BindViewCommands();
    // Sends a recorder state to the one-page editor.
    void SendRecordStatus(int id, int value);
    CTabBase* GetTab(int tabId) const;
    int GetCurrentTabId() const;
    // The encode page's Generate; true while the started generation still runs.
    bool RunGenerate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names, bool transfer);
    void GenerateWithMediaNames(bool transfer);
    void SetGenerationRunning(bool running);

    // What the view and its pages use of the process, built once and handed to each page: the
    // installed manager and host, as the frame makes its manager after the view.
    TabLogic::CPageContext m_pageContext;
    CNoteBook* m_notebook = nullptr;
    int m_contextKey = -1;
    Progress::CProgress* m_progress = nullptr;
    // The store the audio handler keeps its stream spec in when the program has none.
    std::unique_ptr<wxConfigBase> m_ownConfig;
    std::unique_ptr<NAudio::CAudioHandler> m_audio;
    bool m_advanced = false;
    int m_pendingClose = -1;
    std::unique_ptr<Kivo::ITimer> m_recordTimer;
    // When the record clock last restarted (the clock seam's monotonic time).
    int64_t m_recordStart = 0;
    // The take's length when the page last showed it (-1: not shown yet).
    int64_t m_shownRecordFrames = -1;
    int m_recordKey = -1;
    bool m_recordDiscarded = false;
    bool m_recordAborted = false;  // the recorder stopped the take itself (a failed write)
    // Inside the encode page's Generate: a finish reported there is settled by the caller.
    bool m_inGenerate = false;
    bool m_finishedInGenerate = false;
    // From OnEncodeStarted to OnEncodeFinished.
    bool m_encodeRunning = false;

    wxDECLARE_DYNAMIC_CLASS(CView);
};
