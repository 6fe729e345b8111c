/*
 * Bounds partition indices by the count the command interface reports, capped so that a valid
 * index also fits a table of kMaxPartitions entries.
 */
#include "kivo/filemanager/util/CommandRef.h"

#include <algorithm>

#include "kivo/filemanager/records/PartitionInfo.h"

namespace Kivo::FileManager::Util {

int32_t CCommandRef::GetPartitionCount() const
{
    if (!m_command)
        return 0;
    return std::clamp<int32_t>(m_command->GetPartitionCount(), 0, int32_t(kMaxPartitions));
}

bool CCommandRef::IsValidPartition(int32_t partition) const
{
    return partition >= 0 && partition < GetPartitionCount();
}

}  // namespace Kivo::FileManager::Util
