#pragma once
// The editor pages as far as the shell calls them today. Each page is created by class name
// from the view's layout, paints its title and does nothing else yet: every operation is
// recorded and answers "nothing happened". Tests script the few answers the view reads.

#include <functional>

#include <wx/arrstr.h>

#include "src/tab/TabBase.h"
#include "src/tab/TabEncode.h"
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

class CTabImport : public CTabBase {
public:
    CTabImport();
    void ImportAuto(bool simple);
    void ImportFolder(bool simple);
    void AddAudioFiles(bool simple);
    void ImportManual(bool simple);
    void ImportSingle(bool simple);
    void ImportSelection(int start, int end);
    void SelectAllFiles();
    bool AddFiles(const wxArrayString& paths, bool recording);
    void AssignFilesToKey(int key, const wxArrayString& paths, bool flag);
    void ImportFilesToKey(const wxArrayString& paths, int key, bool flag);
    void ImportFileHere(int key, bool flag);
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    bool HasPlayableSelection() const;
    bool HasAudio() const;

    // Test hook: the selection and audio the page reports.
    void SetTestSelection(int start, int end, bool hasAudio);

private:
    int m_selStart = -1;
    int m_selEnd = -1;
    bool m_hasAudio = false;
    wxDECLARE_DYNAMIC_CLASS(CTabImport);
};

class CTabLoop : public CTabBase {
public:
    CTabLoop();

private:
    wxDECLARE_DYNAMIC_CLASS(CTabLoop);
};

class CTabStart : public CTabBase {
public:
    CTabStart();

private:
    wxDECLARE_DYNAMIC_CLASS(CTabStart);
};

class CTabStart2nd : public CTabBase {
public:
    CTabStart2nd();
    int GetPlayStroke() const;
    // Test hook: the frame the page reports.
    void SetTestPlayStroke(int frame) { m_playStroke = frame; }

private:
    int m_playStroke = 0;
    wxDECLARE_DYNAMIC_CLASS(CTabStart2nd);
};

class CTabInstrument : public CTabBase {
public:
    CTabInstrument();
    void NormalizeStrokeGain();
    void ResetStrokeGain();
    void StepFocusNote(int step);
    void Transpose(int semitones);
    void OnConnectionRefresh(bool connected);

private:
    wxDECLARE_DYNAMIC_CLASS(CTabInstrument);
};

class CTabEqualizer : public CTabBase {
public:
    CTabEqualizer();

private:
    wxDECLARE_DYNAMIC_CLASS(CTabEqualizer);
};

class CTabSampPreset : public CTabBase {
public:
    CTabSampPreset();

private:
    wxDECLARE_DYNAMIC_CLASS(CTabSampPreset);
};

class CTabSimple : public CTabBase {
public:
    CTabSimple();
    void StartRecording();
    void StopRecording();
    void ToggleRecord();
    void ZoomIn();
    void ZoomOut();
    void GetSelectionRange(int& start, int& end) const;
    int OnKey(int keyCode, bool down);
    void LockKeyboard(bool recording);
    void SetPlayState(int state);
    int GetPlayState() const { return m_playState; }
    void OnRecordStopped();
    void ApplyCategoryPreset();
    void OnSampleClicked(int sampleIndex);
    void FocusSampleAt(int sampleIndex, bool add);
    void ShowSampleMenu(int sampleIndex);
    void CopyZoneSettings(const Project::CZone* source, Project::CZone* target);
    bool IsInstrumentConnected() const { return m_connected; }
    void OnInstrumentOffline();
    void OnInstrumentChanged();
    void OnInstrumentDisconnected();
    void CheckInstrumentCompatibility(Kivo::ProtocolManager::CManager* manager);
    // Before a generation: the project's embedded preset values into the page.
    void PrepareGenerate();
    // The monitor box was switched: asks for input metering on or off.
    void OnMonitorSwitched(bool on);

private:
    int m_playState = 0;
    bool m_connected = false;
    wxDECLARE_DYNAMIC_CLASS(CTabSimple);
};

