/*
 * Fans file manager events out to listeners held in one slot per partition, with a derived
 * notifier that adds the progress object. State events walk the slots and call each distinct
 * listener once; the other events go to a single slot and call a listener as often as it is
 * entered there. ForEach makes all these calls, so listeners may leave during an event. The
 * derived class runs the same fan-out, passes errors and progress on, and keeps the last error
 * text for a later sync error to quote.
 */
#include "kivo/protocolmanager/Notifyer.h"

#include <algorithm>

namespace Kivo::FileManager {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;

const CNotifyer::SSlot* CNotifyer::SlotOf(int32_t partition) const
{
    // The cast turns a negative index into a huge one, so one comparison covers both ends: -1
    // becomes 4294967295 and gives null.
    return static_cast<uint32_t>(partition) < kMaxPartitions ? &m_slots[static_cast<size_t>(partition)] : nullptr;
}

int32_t CNotifyer::AddListener(int32_t partition, ICallback* listener)
{
    if (static_cast<uint32_t>(partition) >= kMaxPartitions || !listener)
        return kBadArgument;
    SSlot& slot = m_slots[static_cast<size_t>(partition)];
    slot.m_listeners.push_back(listener);
    // Nothing lowers this count. After two adds and their removal GetListenerCount still gives 2,
    // while GetHeldListenerCount gives 0.
    ++slot.m_added;
    return 0;
}

// Removing a listener the slot does not hold changes nothing and also returns 0.
int32_t CNotifyer::RemoveListener(int32_t partition, ICallback* listener)
{
    if (static_cast<uint32_t>(partition) >= kMaxPartitions)
        return kBadArgument;
    std::vector<ICallback*>& held = m_slots[static_cast<size_t>(partition)].m_listeners;
    held.erase(std::remove(held.begin(), held.end(), listener), held.end());
    return 0;
}

int32_t CNotifyer::GetListenerCount(int32_t partition) const
{
    const SSlot* slot = SlotOf(partition);
    return slot ? slot->m_added : 0;
}

int32_t CNotifyer::GetHeldListenerCount(int32_t partition) const
{
    const SSlot* slot = SlotOf(partition);
    return slot ? static_cast<int32_t>(slot->m_listeners.size()) : 0;
}

template <typename TCall>
void CNotifyer::ForEach(const SSlot& slot, TCall call) const
{
    // A copy: a listener may remove itself, or another, while it is called.
    const std::vector<ICallback*> listeners = slot.m_listeners;
    // A listener removed by an earlier call may already be destroyed, so its pointer is only
    // compared with the live list, not used. One added during the calls is not in the copy and
    // first hears the next event.
    for (ICallback* listener : listeners)
        if (std::find(slot.m_listeners.begin(), slot.m_listeners.end(), listener) != slot.m_listeners.end())
            call(listener);
}

void CNotifyer::OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text)
{
    // Each distinct listener once, at the first slot that holds it: that partition's
    // listeners see the state, all others the detail.
    std::vector<ICallback*> called;
    // With state 5 and detail 2 for partition 3, a listener held in slots 1 and 3 is called once,
    // at slot 1, and gets 2. One held in slot 3 alone gets 5.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        ForEach(m_slots[i], [&](ICallback* listener) {
            if (std::find(called.begin(), called.end(), listener) != called.end())
                return;
            called.push_back(listener);
            listener->OnStateText(index, index == partition ? state : detail, text);
        });
    }
}

void CNotifyer::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    std::vector<ICallback*> called;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // An index that is neither a slot nor kAllPartitions matches nothing. With kAllPartitions
        // each listener is told the number of its own slot, not the wildcard.
        if (partition != kAllPartitions && partition != index)
            continue;
        ForEach(m_slots[i], [&](ICallback* listener) {
            if (std::find(called.begin(), called.end(), listener) != called.end())
                return;
            called.push_back(listener);
            listener->OnStateText(index, state, text);
        });
    }
}

void CNotifyer::OnStarted(int32_t partition, int32_t command, const wxString& text)
{
    if (const SSlot* slot = SlotOf(partition))
        ForEach(*slot, [&](ICallback* listener) { listener->OnStarted(partition, command, text); });
}

// Every listener is asked, even after one has cancelled, so all of them see the progress. Any
// nonzero answer, such as 7, is returned as 1, the value the derived notifier tests for.
int32_t CNotifyer::OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress)
{
    int32_t cancel = 0;
    if (const SSlot* slot = SlotOf(partition))
        ForEach(*slot, [&](ICallback* listener) {
            if (listener->OnProgress(partition, command, progress) != 0)
                cancel = 1;
        });
    return cancel;
}

void CNotifyer::OnCompleted(const SCommandResult& result)
{
    if (const SSlot* slot = SlotOf(result.m_location.m_partition))
        ForEach(*slot, [&](ICallback* listener) { listener->OnCompleted(result); });
}

void CNotifyer::OnPartitionState(int32_t partition, int32_t kind, const SPartitionInfo& info, const CFileMap& files,
                                 const wxString& text, int32_t fromCache)
{
    if (const SSlot* slot = SlotOf(partition))
        ForEach(*slot,
                [&](ICallback* listener) { listener->OnPartitionState(partition, kind, info, files, text, fromCache); });
}

void CNotifyer::OnFileUpdated(int32_t partition, const CFile& file)
{
    if (const SSlot* slot = SlotOf(partition))
        ForEach(*slot, [&](ICallback* listener) { listener->OnFileUpdated(partition, file); });
}

}  // namespace Kivo::FileManager

namespace Kivo::ProtocolManager {

using Kivo::FileManager::SCommandResult;
using Kivo::FileManager::SQueueProgress;

void CNotifyer::OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text)
{
    // The base class calls the listeners' OnStateText, not this object's, so ReportState runs once
    // per event, after the listeners have heard it.
    Kivo::FileManager::CNotifyer::OnState(partition, state, detail, text);
    ReportState(state, text);
}

void CNotifyer::OnStateText(int32_t partition, int32_t state, const wxString& text)
{
    Kivo::FileManager::CNotifyer::OnStateText(partition, state, text);
    ReportState(state, text);
}

// State 5 with "Disk full" stores that text and shows it as status. State 6 with "Sync failed"
// then shows "Sync failed", a blank line and "Error: Disk full", and this joined text becomes the
// last error. Without a progress object neither state changes the last error.
void CNotifyer::ReportState(int32_t state, const wxString& text)
{
    if (!m_progress)
        return;
    if (state == kStateError) {
        m_lastError = text;
        m_progress->SetStatusText(text);
    } else if (state == kStateSyncError) {
        // The report's own text, then the failure that led to it.
        m_lastError = wxString::Format("%s\n\nError: %s", text, m_lastError);
        m_progress->ShowError(m_lastError, "Error");
    }
}

int32_t CNotifyer::OnProgress(int32_t partition, int32_t command, const SQueueProgress& progress)
{
    const int32_t cancel = Kivo::FileManager::CNotifyer::OnProgress(partition, command, progress);
    SProgressRecord record;
    record.m_percent = progress.m_totalPercent;
    record.m_rate = progress.m_rate;
    record.m_estimateValid = progress.m_estimateValid;
    record.m_remaining = progress.m_remaining;
    record.m_command = command;
    // The progress object is updated and asked even if a listener has already cancelled; either
    // answer cancels.
    const bool userCancelled = m_progress && m_progress->SetPercent(record);
    return cancel == 1 || userCancelled ? 1 : 0;
}

void CNotifyer::OnPartitionState(int32_t partition, int32_t kind, const Kivo::FileManager::SPartitionInfo& info,
                                 const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                                 int32_t fromCache)
{
    // Stored before the fan-out, so a listener that asks for the last error during its call gets
    // this text. Kind 0 leaves the earlier error in place.
    if (kind != 0)
        m_lastError = text;
    Kivo::FileManager::CNotifyer::OnPartitionState(partition, kind, info, files, text, fromCache);
}

void CNotifyer::OnCompletedWithError(const SCommandResult& result)
{
    if (result.m_kind != 0)
        m_lastError = result.m_text;
    OnCompleted(result);
}

}  // namespace Kivo::ProtocolManager
