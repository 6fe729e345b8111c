// The file manager's notifications on their way to the run and the listeners, the
// instrument's change notices, the features' reports and the instrument's events.
#include <algorithm>

#include "kivo/port/PortUSB.h"
#include "kivo/protocolmanager/FTNotifyEntries.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/Notifyer.h"
#include "kivo/protocolmanager/SoundNames.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::ProtocolManager {

namespace {

// Partition argument of the feature texts, which concern no single partition.
constexpr int32_t kAllPartitions = -2;
constexpr int32_t kStateReady = 0;
constexpr int32_t kStateStarting = 2;
constexpr int32_t kStateError = 5;
constexpr int32_t kFeatureCommand = 20;

// A command without a caption gives sixteen spaces, not an empty string, and OnStarted puts them
// on the display in place of the previous text.
wxString DisplayText(int32_t command)
{
    switch (command) {
    case 2: return "Downloading...";
    case 3: return "Uploading...";
    case 5: return "Deleting...";
    case 9: return "Cleaning...";
    case 10: return "Formatting...";
    case 19: return "Converting...";
    default: return wxString(' ', 16);
    }
}

// These are the same six commands that have a caption in DisplayText. Keep the two lists in step,
// or the display shows a caption whose progress never moves, or progress without a caption.
bool HasDisplayProgress(int32_t command)
{
    return command == 2 || command == 3 || command == 5 || command == 9 || command == 10 || command == 19;
}

}  // namespace

// Picks the receiver afresh for each event: the active feature if it also implements the callback
// interface, else the notifier, else a static dummy. A feature without the interface falls through
// to the notifier, and the result is valid even before a notifier exists.
Kivo::FileManager::ICallback& CManager::Target()
{
    if (m_featureHandler->IsAnyActive())
        if (auto* listener = dynamic_cast<Kivo::FileManager::ICallback*>(m_featureHandler->GetActiveFeature()))
            return *listener;
    if (m_notifyer)
        return *m_notifyer;
    return s_dummyNotifyer;
}

// A ready state during a run is queued, and every other state is sent at once. Ready is also what
// lets a waiting request or batch end move on, so it has to keep its place among the queued steps.
void CManager::OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text)
{
    // Target() is resolved when the entry is pushed, not when it runs. The receiver current at
    // this moment gets the state even if a feature starts or stops in between.
    if (state == kStateReady && m_runner && m_runner->GetQueue()) {
        // The listeners hear it after the steps queued before it.
        m_runner->GetQueue()->Push(std::make_unique<CFTNotifyState>(&Target(), partition, state, detail, text));
        // A run with nothing to send (no partition followed) ends inside the request's own
        // Execute, where the queue swallows Run: the request is done once it returns.
        if (m_runner->IsBusy())
            if (auto* request = dynamic_cast<CFTReqBase*>(m_runner->GetCurrent()))
                request->SetEndedInside();
        // A request, or the batch end whose commands the file manager is running.
        RunIfWaitingFor<CFTReqBase, CFTQueuePost>();
        // The queued entry does the delivery, so falling through would send the ready state twice.
        return;
    }
    // The run is marked as failed before the receiver is called, so code reacting to the state
    // already finds the error recorded.
    if (state == kStateError && m_runner)
        m_runner->SetError();
    // With a feature active the detail is dropped. The forms also differ in the notifier:
    // OnStateText reaches the named partition's listeners, while OnState reaches every slot and
    // gives the other partitions the detail.
    if (m_featureHandler->IsAnyActive())
        Target().OnStateText(partition, state, text);
    else
        Target().OnState(partition, state, detail, text);
}

// The state doubles as the detail, so listeners of other partitions see the same value: state 5
// for partition 2 becomes OnState(2, 5, 5, text). It also gets the queueing and error marking done
// there.
void CManager::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    OnState(partition, state, state, text);
}

void CManager::OnStarted(int32_t partition, int32_t command, const wxString& text)
{
    // The display needs both the protocol in the mask and a UI manager. Progress is reset first,
    // so the new caption does not appear beside the last command's percentage.
    if ((m_protocolMask & kProtocolUI) && m_uiManager) {
        m_uiManager->ResetProgress();
        m_uiManager->SetText(DisplayText(command));
    }
    Target().OnStarted(partition, command, text);
}

// The return value is the receiver's cancel answer and has to be passed back unchanged; the
// display has no say in it.
int32_t CManager::OnProgress(int32_t partition, int32_t command, const Kivo::FileManager::SQueueProgress& progress)
{
    if ((m_protocolMask & kProtocolUI) && m_uiManager && HasDisplayProgress(command))
        m_uiManager->SetProgress(static_cast<int32_t>(progress.m_totalPercent));
    return Target().OnProgress(partition, command, progress);
}

void CManager::OnCompleted(const Kivo::FileManager::SCommandResult& result)
{
    // Kind 0 leaves the run as it is, 1 marks it cancelled and any other value marks it failed, so
    // a cancelled command does not count as an error. The mark is set before the receiver hears of
    // the result.
    if (m_runner) {
        if (result.m_kind == 1)
            m_runner->SetCancelled();
        else if (result.m_kind != 0)
            m_runner->SetError();
    }
    Target().OnCompleted(result);
}

// Partition states go straight to the notifier and not through Target(), so an active feature does
// not divert them from the partition's listeners.
void CManager::OnPartitionState(int32_t partition, int32_t state, const Kivo::FileManager::SPartitionInfo& info,
                                const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                                int32_t fromCache)
{
    if (state != 0 && m_runner)
        m_runner->SetError();
    // Guards the later GetPartition calls: a negative or too large index, or no file manager,
    // skips the checks and passes on the caller's info.
    const bool working = m_fileManager && partition >= 0 && partition < m_fileManager->GetPartitionCount();
    // Content from the cache is neither searched for sound names nor checked again.
    if (!fromCache && working) {
        LearnSoundNames(Kivo::FileManager::Util::CSniffedNames::Get(), info.m_name, files);
        CheckContent(partition, info);
    }
    if (!m_notifyer)
        return;
    // The listeners get the file manager's working copy, never the cache flag.
    const Kivo::FileManager::SPartitionInfo& passed = working ? m_fileManager->GetPartition(partition).GetBanks() : info;
    // This follows CheckContent, so a dependency flag cleared there is already gone from the
    // working copy the listeners read.
    m_notifyer->OnPartitionState(partition, state, passed, files, text, 0);
}

// Runs the product's checks on the partition's files and reports one verdict. A partition the
// product does not know gives no report at all.
void CManager::CheckContent(int32_t partition, const Kivo::FileManager::SPartitionInfo& info)
{
    Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(info.m_index));
    if (!model)
        return;
    int32_t verdict = kCheckPassed;
    if (!model->m_checks.RunPartitionChecks(m_fileManager->GetPartitionFiles(partition))) {
        verdict = kCheckFailed;
        if (model->m_checks.GetLastKind() == Kivo::Product::CCheck::kFileVersion) {
            verdict = kCheckInvalid;
            // RecheckDependents reads this same flag byte, so after a kFileVersion failure it
            // passes this partition over.
            m_fileManager->GetPartition(partition).GetBanks().m_flags[Kivo::FileManager::SPartitionInfo::kByteDependency] =
                false;
        }
    }
    m_callback->OnPartitionCheck(info.m_index, verdict, model->m_checks.GetLastMessage());
}

void CManager::OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file)
{
    if (m_notifyer)
        m_notifyer->OnFileUpdated(partition, file);
}

// Only collects the notice. The reading starts when OnInvalidate accepts a batch.
void CManager::InvalidateFile(const Kivo::Protocol::FileTransfer::SFileLocation& location)
{
    m_invalidate->AddFile(location);
}

void CManager::InvalidatePartition(int32_t partition)
{
    m_invalidate->AddPartition(partition);
}

void CManager::NoteDownloadPartition(CFTBaseQueueEntry& entry)
{
    // This test must come before the cast, which is unchecked: an entry that answers true has to
    // be a CFTReqBase.
    if (!entry.IsDownload())
        return;
    const int32_t partition = static_cast<CFTReqBase&>(entry).GetPartition();
    // Each partition is kept once, in the order first seen: downloads to 3, 1 and 3 leave 3, 1.
    if (std::find(m_downloadPartitions.begin(), m_downloadPartitions.end(), partition) == m_downloadPartitions.end())
        m_downloadPartitions.push_back(partition);
}

// When a partition that others use has changed, looks through the partitions for files whose
// dependencies are now missing and has them read again.
void CManager::RecheckDependents(int32_t partition)
{
    const Kivo::Product::SPartition* model =
        Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition));
    if (!model || !model->m_usedByOthers || !m_fileManager || !m_notifyer)
        return;
    const int32_t count = m_fileManager->GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        const Kivo::Product::SPartition* user = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(i));
        // The count is of listeners ever added, so a partition whose listeners have all left is
        // still rechecked. An index beyond the notifier's slots counts 0 and is skipped.
        if (m_notifyer->GetListenerCount(i) == 0 || (user && user->m_noRecheck) ||
            !m_fileManager->GetPartitionFlagByte(i, Kivo::FileManager::SPartitionInfo::kByteDependency))
            continue;
        // Files whose dependencies went missing are read again through the batcher.
        const Kivo::FileManager::CPartition& files = m_fileManager->GetPartitionConst(i);
        for (auto it = files.FilesBegin(); it != files.FilesEnd(); ++it) {
            Kivo::Protocol::FileTransfer::TDepList found;
            Kivo::Protocol::FileTransfer::TDepList missing;
            m_fileManager->SplitDependencies(*it->second, found, missing);
            // One missing dependency is enough, and the file is added once however many are
            // missing.
            if (!missing.empty())
                m_invalidate->AddFile(it->second->GetFileLocation());
        }
    }
}

// Accepts a batch only when no run is active and the file manager is ready and not updating. On
// false neither the entries nor the batcher has been touched.
bool CManager::OnInvalidate(std::vector<CInvalidate::SEntry>& entries)
{
    if (m_state != kIdle || !m_fileManager || !m_fileManager->IsReady() || m_fileManager->IsUpdating())
        return false;
    StartInvalidation(entries);
    return true;
}

// Turns the batch into queue steps in its own order. File A, partition 2, file B gives a file step
// for A, a partition step for 2, then a file step for A and B.
void CManager::StartInvalidation(const std::vector<CInvalidate::SEntry>& entries)
{
    auto queue = std::make_unique<CQueue>();
    IFileManager* fm = m_fileManager.get();
    Kivo::FileManager::TLocations pending;
    for (const CInvalidate::SEntry& entry : entries) {
        if (!entry.m_wholePartition) {
            pending.push_back(entry.m_location);
            continue;
        }
        // The pending files are carried on: a later file step of the batch repeats them.
        if (!pending.empty())
            queue->Push(std::make_unique<CFTReqInvalidateFile>(fm, pending));
        queue->Push(std::make_unique<CFTReqInvalidate>(fm, entry.m_location.m_partition));
    }
    if (!pending.empty())
        queue->Push(std::make_unique<CFTReqInvalidateFile>(fm, pending));
    // Cleared only after the last use of the entries, which may be the batcher's own list. The
    // state is set before the queue starts, so OnInvalidate turns down a further batch meanwhile.
    m_invalidate->Clear();
    m_state = kRunning;
    StartQueue(std::move(queue), true);
}

void CManager::OnFeatureStarting(uint32_t)
{
    m_callback->OnBusy();
    Target().OnStateText(kAllPartitions, kStateStarting, "Feature starting...");
}

// Ends the busy period that OnFeatureStarting began. If the port is gone, neither the ready text
// nor the idle call is sent; the result is 0 either way.
int32_t CManager::OnFeatureReady(uint32_t)
{
    if (!IsPortConnected())
        return 0;
    Target().OnStateText(kAllPartitions, kStateReady, "Feature ready");
    m_callback->OnIdle(kRunSucceeded);
    return 0;
}

void CManager::ShowError(const wxString& text, const wxString& title)
{
    m_progress->ShowError(text, title);
}

void CManager::EnableCancel(uint8_t enable)
{
    m_progress->EnableCancel(enable != 0);
}

void CManager::Reserved4(int32_t value)
{
    m_progress->Reserved4(value);
}

// Works on a copy, since the feature's record is const, and overwrites whatever command it holds
// with 20. The answer of the progress object goes back to the feature.
bool CManager::SetPercent(const SProgressRecord& feature)
{
    SProgressRecord record = feature;
    record.m_command = kFeatureCommand;
    return m_progress->SetPercent(record);
}

// Instrument events reach the callback only if their protocol is in the mask. Stroke events are
// tested against a different bit, so either kind can be on without the other.
void CManager::OnEvent(const Kivo::Protocol::MIDIX::CMIDIXEvent& event)
{
    if (m_protocolMask & kProtocolMIDIX)
        m_callback->OnInstrumentEvent(event);
}

void CManager::OnStrokeEvent(const Kivo::Protocol::InstrCtrl::CStrokeEvent& event)
{
    if (m_protocolMask & kProtocolInstrCtrl)
        m_callback->OnInstrumentEvent(event);
}

}  // namespace Kivo::ProtocolManager
