/*
 * Turns application-state events, project changes and the instrument's sample library into one
 * status: kind, text, percent and attention mark. Inputs are stored in members, and a stored
 * change leads to Update, which rebuilds m_status from m_state and those members. Hold and Release
 * bracket a group of changes so that Update runs once for all of them. A return to idle is
 * requested through the global progress object, and m_state follows when OnAppState receives the
 * event. In the idle state, ComputeIdleStatus picks the message by comparing the project with the
 * instrument's file.
 */
#include "src/tab/logic/AppStateChanger.h"

#include <wx/event.h>
#include <wx/filename.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncInfo.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"

namespace Status {

namespace {

const wxString kSampLib = "Samp Lib";

// m_crc is kept as a real number: its low 32 bits, signed (-1 for 0xFFFFFFFF).
int32_t CrcOf(const Project::CProject& project)
{
    const double value = project.GetInstrumentParam(Project::kInstCrc);
    // The step through int64_t keeps 4294967295.0 in range, which a direct conversion to int32_t
    // would not. The low 32 bits are then 0xFFFFFFFF, read as -1. A stored -1.0 ends at the same
    // value.
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

}  // namespace

// The event part: takes the application-state events and owns the one-shot timer.
class CAppStateEvents : public wxEvtHandler {
public:
    explicit CAppStateEvents(CAppStateChanger& owner) : m_owner(owner)
    {
        Bind(EVT_APP_STATE, &CAppStateEvents::OnAppStateEvent, this);
        // The callback holds a plain pointer to this object, so the timer must not fire after it
        // is gone. The destructor stops it for that reason.
        m_timer = Kivo::GetClock().CreateTimer([this] { m_owner.OnTimer(); });
    }
    ~CAppStateEvents() override
    {
        if (m_timer)
            m_timer->Stop();
    }
    Kivo::ITimer& Timer() { return *m_timer; }

private:
    void OnAppStateEvent(CEventAppState& event) { m_owner.OnAppState(event); }

    // Stays valid because the owner holds this object in m_events and so outlives it.
    CAppStateChanger& m_owner;
    std::unique_ptr<Kivo::ITimer> m_timer;
    wxDECLARE_ABSTRACT_CLASS(CAppStateEvents);
};

// Registered under the name the status code has always used.
wxClassInfo CAppStateEvents::ms_classInfo(wxT("CAppStateChanger"), &wxEvtHandler::ms_classInfo, nullptr,
                                          int(sizeof(CAppStateEvents)), nullptr);
wxClassInfo* CAppStateEvents::GetClassInfo() const { return &CAppStateEvents::ms_classInfo; }

CAppStateChanger::CAppStateChanger() : m_events(std::make_unique<CAppStateEvents>(*this)) {}

// Defined here, where CAppStateEvents is a complete type, as the unique_ptr needs when it deletes
// it.
CAppStateChanger::~CAppStateChanger() = default;

wxEvtHandler* CAppStateChanger::GetEvtHandler() { return m_events.get(); }

const Kivo::FileManager::CPartition& CAppStateChanger::GetEmptyPartition()
{
    // Never deleted, so m_partition may point to it at any time, even while the program is
    // shutting down.
    static const Kivo::FileManager::CPartition* empty = new Kivo::FileManager::CPartition();
    return *empty;
}

// Does not touch m_state itself. Without a progress object nothing happens and the state stays as
// it is.
void CAppStateChanger::SetIdleAppState()
{
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->SetAppState(kIdle, kAppStateNoMessage, -1);
}

// An event may carry a state, a text, a percentage or any mix of them. Only values that differ are
// stored, and however many differ, Update is called once.
void CAppStateChanger::OnAppState(const CEventAppState& event)
{
    bool changed = false;
    if (event.HasState() && event.GetState() != m_state) {
        m_state = event.GetState();
        changed = true;
        // A pending return to idle belongs to the state just left. The stop must come before
        // Update, which may start the timer for the new state.
        StopTimer();
    }
    if (event.HasText() && event.GetText() != m_stateText) {
        m_stateText = event.GetText();
        changed = true;
    }
    if (event.HasPercent() && event.GetPercent() != m_statePercent) {
        m_statePercent = event.GetPercent();
        changed = true;
    }
    if (changed)
        Update();
}

bool CAppStateChanger::OnProjectChanged(Project::CProject& project, const Project::CSyncInfo& info)
{
    // Each setter below calls Update on a change. While held, those calls only mark an update as
    // pending, and Release runs it once with all the new values in place.
    Hold();
    bool changed = SetFocusValid(project.IsFocusValid());
    // The setter stands on the left of || here and below, so it runs even when changed is already
    // true.
    if (info.IsInstrumentChanged(Project::kInstCrc))
        changed = SetStoredCrc(CrcOf(project)) || changed;
    // A CRC of -1 marks the project as unsaved by itself, even when IsModified says no.
    const bool unsaved = project.IsModified() || CrcOf(project) == -1;
    if (unsaved != m_unsaved) {
        m_unsaved = unsaved;
        changed = true;
        Update();
        if (unsaved) {
            // CrcOf reads this value back as -1, so the project goes on counting as unsaved until
            // another CRC is stored. It is written only on the step from saved to unsaved.
            // m_unsaved is already set by then, so a call back into this method would not write it
            // again.
            project.SetInstrumentParamValue(Project::kInstCrc, Project::CParamValue::UInt(4294967295.0));
            SetIdleAppState();
        }
    }
    if (info.IsInstrumentChanged(Project::kInstName))
        changed = SetInstrumentName(project.GetInstrumentParamValue(Project::kInstName).GetText()) || changed;
    const Project::CProjectManager* manager = Project::CProjectManager::Get();
    changed = SetHasUserFileName(manager && manager->HasUserFileName()) || changed;
    Release();
    return changed;
}

// Keeps borrowed pointers to the command and to one of its partitions. Call it with null before
// the command goes away: that clears both.
void CAppStateChanger::SetInstrument(Kivo::FileManager::ICommandEx* command)
{
    m_command = command;
    m_partition = nullptr;
    if (!command)
        return;
    const int32_t count = command->GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        const Kivo::FileManager::CPartition& partition = command->GetPartitionConst(i);
        if (partition.GetName() == kSampLib) {
            m_partition = &partition;
            return;
        }
    }
    // An instrument without the library gets the empty partition, so file lookups run as usual and
    // find nothing. Null is kept for having no instrument.
    m_partition = &GetEmptyPartition();
}

namespace {

// Reports whether the value differed, which lets the setters skip Update when nothing changed.
template <typename T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

bool CAppStateChanger::SetSynchronized(bool synchronized)
{
    const bool changed = Store(m_synchronized, synchronized);
    if (changed)
        Update();
    return changed;
}

bool CAppStateChanger::SetFocusValid(bool valid)
{
    const bool changed = Store(m_focusValid, valid);
    if (changed)
        Update();
    return changed;
}

// Changes only the flag. Unlike OnProjectChanged it does not mark the stored CRC.
bool CAppStateChanger::SetUnsaved(bool unsaved)
{
    const bool changed = Store(m_unsaved, unsaved);
    if (changed)
        Update();
    return changed;
}

bool CAppStateChanger::SetHasUserFileName(bool has)
{
    const bool changed = Store(m_hasUserFileName, has);
    if (changed)
        Update();
    return changed;
}

bool CAppStateChanger::SetStoredCrc(int32_t crc)
{
    const bool changed = Store(m_storedCrc, crc);
    if (changed)
        Update();
    return changed;
}

bool CAppStateChanger::SetInstrumentName(const wxString& name)
{
    const bool changed = Store(m_instrumentName, name);
    if (changed)
        Update();
    return changed;
}

bool CAppStateChanger::SetGeneratedFile(const wxString& path)
{
    // Keeps the bare name without folder and extension: "out/Piano.vsmp" is stored as "Piano".
    const bool changed = Store(m_generatedName, wxFileName(path).GetName());
    if (changed)
        Update();
    return changed;
}

const wxString& CAppStateChanger::GetInstrumentFileName() const
{
    // The generated name wins until the next opened project clears it. GetSyncState looks for the
    // file under the name returned here.
    return m_generatedName.empty() ? m_instrumentName : m_generatedName;
}

// Calls may nest, and each needs its own Release, or updates stay held back.
void CAppStateChanger::Hold() { ++m_holdCount; }

void CAppStateChanger::Release()
{
    --m_holdCount;
    if (m_holdCount == 0 && m_updatePending) {
        // Cleared before the call, so that a change made during Update can mark a new one.
        m_updatePending = false;
        Update();
    }
}

bool CAppStateChanger::IsConnected() const { return m_command && m_command->IsAvailable(); }

// Connected, generating fills 0..50 and the transfer 50..100; alone, generating fills it all.
int32_t CAppStateChanger::PhasePercent() const
{
    // Connected, 60 percent shows as 30 while generating and as 80 while downloading. An unknown
    // percentage of -1 is passed on only without a connection. Connected, -1 / 2 is 0, which gives
    // the start of the phase, 0 or 50.
    if (!IsConnected())
        return m_statePercent;
    return (m_state == kDownloading ? 50 : 0) + m_statePercent / 2;
}

void CAppStateChanger::Update()
{
    if (m_holdCount > 0) {
        m_updatePending = true;
        return;
    }
    switch (m_state) {
    case kIdle:
        m_lastTransferPercent = 0;
        ComputeIdleStatus();
        break;
    // The status is left alone here: the facts about the previous project are reset, and the idle
    // state requested next works out the message.
    case kProjectOpened:
        m_connectPromptShown = false;
        m_generated = false;
        m_generatedName.clear();
        SetIdleAppState();
        break;
    case kGenerating: {
        const int32_t p = PhasePercent();
        m_status.m_kind = kBusy;
        m_status.m_text = m_hasUserFileName ? "Saving..." : "Generating...";
        // With an unknown percentage the bar keeps its last value.
        if (p != -1)
            m_status.m_percent = p;
        m_status.m_attention = false;
        break;
    }
    case kGenerateComplete: {
        m_generated = true;
        m_status.m_text = m_hasUserFileName ? "Saved" : "Generated";
        const bool connected = IsConnected();
        // Connected, generating is only the first half, so the status stays busy at 50 until the
        // transfer goes on from there. Without an instrument the work is finished: it shows 100,
        // and the timer later brings back the idle message.
        m_status.m_kind = connected ? kBusy : kDone;
        m_status.m_percent = connected ? 50 : 100;
        m_status.m_attention = false;
        if (!connected)
            StartTimer();
        break;
    }
    case kDownloading: {
        int32_t p = PhasePercent();
        // Keeps the bar from running backwards. After 80, a report of 40 gives 70 and 80 stays on
        // show. A report of 0 gives 50 and is let through, so a new transfer can start again from
        // the middle.
        if (p < m_lastTransferPercent && m_statePercent > 0)
            p = m_lastTransferPercent;
        m_status.m_kind = kBusy;
        m_status.m_text = "Transferring...";
        if (p != -1)
            m_status.m_percent = p;
        m_status.m_attention = false;
        m_lastTransferPercent = m_status.m_percent;
        break;
    }
    case kDownloadComplete:
        SetIdleAppState();
        break;
    case kProjectClosed:
        m_lastTransferPercent = 0;
        m_status = SAppStatus();
        break;
    // Inside this namespace a plain kError would name the status kind, so the application state
    // needs the global qualifier.
    case ::kError:
        m_lastTransferPercent = 0;
        m_status.m_kind = Status::kError;
        m_status.m_text = m_stateText;
        if (m_statePercent != -1)
            m_status.m_percent = m_statePercent;
        m_status.m_attention = false;
        break;
    case kCancel:
        m_lastTransferPercent = 0;
        m_status.m_kind = kCancelled;
        m_status.m_text = "Cancelled By User";
        if (m_statePercent != -1)
            m_status.m_percent = m_statePercent;
        m_status.m_attention = false;
        break;
    // Only the transfer mark is reset. The status on show stays.
    case kCnt:
        m_lastTransferPercent = 0;
        break;
    default:
        m_status.m_text = "XXX";
        break;
    }
    // Counts the updates that were carried out. A held call returns above and is not counted.
    ++m_updateCount;
}

// The order of the tests is the order of importance: a running synchronisation hides everything
// else, a missing focus hides unsaved changes, and unsaved changes hide the comparison with the
// instrument.
void CAppStateChanger::ComputeIdleStatus()
{
    const bool connected = IsConnected();
    auto set = [this](EStatusKind kind, const wxString& text, bool attention) {
        m_status.m_kind = kind;
        m_status.m_text = text;
        m_status.m_attention = attention;
        m_status.m_percent = 100;
    };
    // Sets the fields one by one instead of using set, because the percentage must stay as it is
    // and not jump to 100.
    if (connected && !m_synchronized) {
        m_status.m_kind = kInfo;
        m_status.m_text = "Synchronizing...";
        m_status.m_attention = false;
    } else if (!m_focusValid) {
        set(kInfo, "No Audio Files Imported", false);
    } else if (m_unsaved) {
        set(kInfo, "Unsaved Changes", true);
    } else if (connected) {
        // The tests above have ruled out result 3, so a nonzero answer here means that the file
        // differs (1) or is not there (2).
        if (GetSyncState() == 0)
            set(kDone, "Vask Synchronized", false);
        else
            set(kInfo, "Sample Instrument Not Transferred", true);
    } else if (m_generated) {
        set(kDone, m_hasUserFileName ? "Saved" : "Generated", false);
    } else if (!m_connectPromptShown) {
        // The prompt is given once per opened project. The next idle update with the same facts
        // shows the welcome text instead.
        m_connectPromptShown = true;
        set(kInfo, "Please Connect Your Instrument", false);
    } else {
        set(kInfo, "Welcome to Vask Sample Editor", false);
    }
}

// Returns 0 when the instrument's file matches the project, 1 when its CRC differs, 2 when no such
// file is found, and 3 when there is nothing to compare yet.
int CAppStateChanger::GetSyncState() const
{
    if (!m_focusValid || !IsConnected() || !m_synchronized)
        return 3;
    const Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartition(kSampLib);
    // CheckFileExtension answers 0 for an accepted extension. Without a model partition the result
    // is false, and only an equal CRC counts as a match.
    const bool extensionAccepted = model && model->CheckFileExtension("vsmp") == 0;
    const Kivo::FileManager::CPartition* partition = m_partition ? m_partition : &GetEmptyPartition();
    Kivo::FileManager::CPartition::CFile* file = nullptr;
    if (partition->GetFile(GetInstrumentFileName(), file, false) != 0 || !file)
        return 2;
    // Read as a signed number like m_storedCrc, so 0xFFFFFFFF becomes -1 on both sides. When the
    // model accepts the extension, a file CRC of -1 counts as a match whatever the project has
    // stored.
    const int32_t crc = int32_t(file->GetCRC());
    if (crc == m_storedCrc || (extensionAccepted && crc == -1))
        return 0;
    return 1;
}

uint64_t CAppStateChanger::GetFreeBytes() const
{
    if (!m_command || !m_partition)
        return 0;
    const Kivo::FileManager::SPartitionUsage& usage = m_partition->GetUsage();
    // Deleted blocks count as free. The step through uint32_t keeps a large count from turning
    // negative, and the sum and product are 64 bits wide. With 3 free and 1 deleted block of 4096
    // bytes the result is 16384.
    const uint64_t blocks = uint64_t(uint32_t(usage.m_freeBlocks)) + uint64_t(uint32_t(usage.m_deletedBlocks));
    return blocks * m_partition->GetDescriptor().m_blockSize;
}

void CAppStateChanger::StartTimer()
{
    // A running timer is left alone, so further updates in the same state do not put off the
    // return to idle.
    if (!m_events->Timer().IsRunning())
        m_events->Timer().StartOnce(50);
}

void CAppStateChanger::StopTimer()
{
    if (m_events->Timer().IsRunning())
        m_events->Timer().Stop();
}

bool CAppStateChanger::IsTimerRunning() const { return m_events->Timer().IsRunning(); }

void CAppStateChanger::OnTimer() { SetIdleAppState(); }

}  // namespace Status
