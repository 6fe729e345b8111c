#pragma once
// The state machine behind the one-page editor's status line. It follows the application
// state (generating, transferring, errors), the project (focus, unsaved changes, the
// instrument's name and the CRC of the last generated file) and the connected instrument
// (its "Samp Lib" partition and that partition's copy of the generated file), and computes
// the status record the line shows. It sends the application back to idle after the
// transient states, which re-enters it synchronously through the global progress object.
// GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

class CEventAppState;
class wxEvtHandler;

namespace Kivo::FileManager {
class CPartition;
class ICommandEx;
}  // namespace Kivo::FileManager
namespace Project {
class CProject;
class CSyncInfo;
}  // namespace Project

namespace Status {

enum EStatusKind : int32_t {
    kNone = 0,
    kInfo = 1,
    kDone = 2,
    kError = 3,
    kBusy = 4,
    kCancelled = 5,
};

struct SAppStatus {
    EStatusKind m_kind = kNone;
    wxString m_text;
    int32_t m_percent = 0;
    bool m_attention = false;

    bool operator==(const SAppStatus& other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text && m_percent == other.m_percent &&
               m_attention == other.m_attention;
    }
};

class CAppStateEvents;

class CAppStateChanger {
public:
    // The timer comes from the installed clock (Kivo::GetClock).
    CAppStateChanger();
    ~CAppStateChanger();
    CAppStateChanger(const CAppStateChanger&) = delete;
    CAppStateChanger& operator=(const CAppStateChanger&) = delete;

    // The event part: it takes EVT_APP_STATE events, so it can be the global progress
    // object's listener itself.
    wxEvtHandler* GetEvtHandler();

    void OnAppState(const CEventAppState& event);
    // Takes the project inputs under one hold; true when any changed. May set the
    // project's m_crc to 0xFFFFFFFF (on the change from saved to unsaved).
    bool OnProjectChanged(Project::CProject& project, const Project::CSyncInfo& info);
    // The instrument's commands (not owned), or null; does not run the update.
    void SetInstrument(Kivo::FileManager::ICommandEx* command);

    // Each stores the value and runs the update when it changed; answers whether it did.
    bool SetSynchronized(bool synchronized);
    bool SetFocusValid(bool valid);
    bool SetUnsaved(bool unsaved);
    bool SetHasUserFileName(bool has);
    bool SetStoredCrc(int32_t crc);
    bool SetInstrumentName(const wxString& name);
    // The sample file a generation just wrote. The transfer names the instrument's copy after
    // the file (its name without extension), which is not the instrument's name when the
    // file was named after the project file: GetSyncState looks that name up until the next
    // project is opened, and the instrument's name before any generation.
    bool SetGeneratedFile(const wxString& path);

    void Hold();
    void Release();
    void Update();

    // 0 the instrument holds the generated file, 1 another file of that name, 2 no file of
    // that name, 3 no audio, no instrument or not synchronised.
    int GetSyncState() const;
    const SAppStatus& GetStatus() const { return m_status; }
    // Free plus deleted blocks of the sample partition, in bytes (64 bits: partitions
    // beyond 4 GiB exist).
    uint64_t GetFreeBytes() const;
    bool IsConnected() const;

    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const;
    void OnTimer();

    int GetState() const { return m_state; }
    const wxString& GetStateText() const { return m_stateText; }
    int32_t GetStatePercent() const { return m_statePercent; }
    bool IsFocusValid() const { return m_focusValid; }
    bool IsUnsaved() const { return m_unsaved; }
    int32_t GetStoredCrc() const { return m_storedCrc; }
    const wxString& GetInstrumentName() const { return m_instrumentName; }
    // The name GetSyncState looks up in the instrument's sample partition.
    const wxString& GetInstrumentFileName() const;
    bool IsGenerated() const { return m_generated; }
    const Kivo::FileManager::CPartition* GetSamplePartition() const { return m_partition; }
    // Updates that ran to the end (deferred ones not counted).
    int GetUpdateCount() const { return m_updateCount; }

    // The shared model of an instrument without "Samp Lib": no files.
    static const Kivo::FileManager::CPartition& GetEmptyPartition();

private:
    void ComputeIdleStatus();
    int32_t PhasePercent() const;
    static void SetIdleAppState();

    std::unique_ptr<CAppStateEvents> m_events;
    Kivo::FileManager::ICommandEx* m_command = nullptr;
    const Kivo::FileManager::CPartition* m_partition = nullptr;
    SAppStatus m_status;
    int m_state = 9;
    wxString m_stateText;
    int32_t m_statePercent = 0;
    bool m_focusValid = false;
    bool m_unsaved = false;
    wxString m_instrumentName;
    // The instrument's name for the last generated file; empty before any generation.
    wxString m_generatedName;
    int32_t m_storedCrc = -1;
    bool m_synchronized = false;
    bool m_hasUserFileName = false;
    int32_t m_lastTransferPercent = 0;
    bool m_connectPromptShown = false;
    bool m_generated = false;
    int m_holdCount = 0;
    bool m_updatePending = false;
    int m_updateCount = 0;
};

}  // namespace Status
