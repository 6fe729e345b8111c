/*
 * Keeps one list of pending notices in which a whole-partition entry excludes file entries of the
 * same partition. New entries arm the settle timer, whose expiry offers the list to the sink. An
 * offer never empties the list: the taker does that with Clear.
 */
#include "kivo/protocolmanager/Invalidate.h"

#include <algorithm>

namespace Kivo::ProtocolManager {

using Kivo::Protocol::FileTransfer::SFileLocation;

CInvalidate::CInvalidate(IInvalidate* sink)
    : m_sink(sink), m_timer(Kivo::GetClock().CreateTimer([this] { Notify(); }))
{
}

CInvalidate::~CInvalidate()
{
    // The timer's callback captures this, so it must not fire once destruction has begun.
    m_timer->Stop();
}

bool CInvalidate::IsFilePending(const SFileLocation& location) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const SEntry& e) { return !e.m_wholePartition && e.m_location == location; });
}

bool CInvalidate::IsPartitionPending(int32_t partition) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const SEntry& e) { return e.m_wholePartition && e.m_location.m_partition == partition; });
}

void CInvalidate::AddFile(const SFileLocation& location)
{
    if (IsPartitionPending(location.m_partition) || IsFilePending(location))
        return;
    m_entries.push_back({false, location});
    m_timer->StartOnce(kSettleMs);
}

void CInvalidate::AddPartition(int32_t partition)
{
    if (IsPartitionPending(partition))
        return;
    // With files (3, 0, 5) and (3, 0, 6) pending, a notice for partition 3 leaves only (3, -1,
    // -1), at the end.
    std::erase_if(m_entries, [&](const SEntry& e) { return e.m_location.m_partition == partition; });
    m_entries.push_back({true, SFileLocation(partition, -1, -1)});
    m_timer->StartOnce(kSettleMs);
}

bool CInvalidate::Offer()
{
    if (m_sink->OnInvalidate(m_entries))
        return true;
    m_timer->StartOnce(kRetryMs);
    return false;
}

void CInvalidate::Notify()
{
    if (!m_entries.empty())
        Offer();
}

bool CInvalidate::Flush()
{
    // False for an empty list as well as for a refusal.
    return !m_entries.empty() && Offer();
}

void CInvalidate::Clear()
{
    m_timer->Stop();
    m_entries.clear();
}

}  // namespace Kivo::ProtocolManager
