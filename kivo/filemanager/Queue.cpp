/*
 * Holds waiting entries in order, taking them from the front, and keeps an optional progress
 * counter in step. The insertions here report an entry through Counted, and Pop and Remove report
 * it out again. The queue owns its entries until Pop hands one to the caller.
 */
#include "kivo/filemanager/Queue.h"

#include <algorithm>

namespace Kivo::FileManager::Queue {

CQueue::CQueue(IProgress* progress) : m_progress(progress)
{
    if (m_progress)
        m_progress->Reset();
}

void CQueue::Counted(const CEntry& entry)
{
    if (m_progress)
        m_progress->Add(entry);
}

void CQueue::Push(std::unique_ptr<CEntry> entry)
{
    Counted(*entry);
    m_entries.push_back(std::move(entry));
}

void CQueue::PushFront(std::unique_ptr<CEntry> entry)
{
    Counted(*entry);
    m_entries.insert(m_entries.begin(), std::move(entry));
}

// The entry is moved from only when a place is found. On false the caller still owns it, which
// lets InsertBeforeState offer the same entry a second time.
bool CQueue::InsertBefore(int32_t type, std::unique_ptr<CEntry>&& entry)
{
    const int32_t partition = entry->m_location.m_partition;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<CEntry>& queued) {
        return queued->m_type == type && queued->m_location.m_partition == partition;
    });
    if (it == m_entries.end())
        return false;
    // Counting must come before the move, which leaves entry null.
    Counted(*entry);
    m_entries.insert(it, std::move(entry));
    return true;
}

bool CQueue::InsertBeforeState(std::unique_ptr<CEntry>&& entry)
{
    return InsertBefore(kPartState, std::move(entry)) || InsertBefore(kPartStateAndFileList, std::move(entry));
}

std::unique_ptr<CEntry> CQueue::Pop()
{
    // An empty queue leaves the last type, last partition and started flag untouched.
    if (m_entries.empty())
        return nullptr;
    std::unique_ptr<CEntry> entry = std::move(m_entries.front());
    m_entries.erase(m_entries.begin());
    m_lastType = entry->m_type;
    m_lastPartition = entry->m_location.m_partition;
    m_started = true;
    if (m_progress)
        m_progress->Remove(*entry, false);
    return entry;
}

bool CQueue::Remove(const CEntry* entry)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const std::unique_ptr<CEntry>& queued) { return queued.get() == entry; });
    if (it == m_entries.end())
        return false;
    // Progress reads the entry, so it is told before erase destroys it; the true sets this apart
    // from the false that Pop passes.
    if (m_progress)
        m_progress->Remove(**it, true);
    m_entries.erase(it);
    return true;
}

CEntry* CQueue::Find(const SFileLocation& location) const
{
    for (const auto& entry : m_entries)
        if (entry->m_location == location)
            return entry.get();
    return nullptr;
}

}  // namespace Kivo::FileManager::Queue
