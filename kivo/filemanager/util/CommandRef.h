#pragma once
// The handle through which the file manager's utilities reach its partitions. It only
// stores the pointer; the file manager makes one around its own command interface.

#include <cstdint>

#include "kivo/filemanager/Command.h"

namespace Kivo::FileManager::Util {

class CCommandRef {
public:
    explicit CCommandRef(ICommandEx* command) : m_command(command) {}

    ICommandEx* Get() const { return m_command; }
    ICommandEx* operator->() const { return m_command; }
    // The partition count the instrument reported, capped at 32; 0 without an interface.
    int32_t GetPartitionCount() const;
    // Partition index inside 0 to GetPartitionCount() - 1.
    bool IsValidPartition(int32_t partition) const;
    // The live model; only for a valid index.
    const CPartition& GetPartition(int32_t partition) const { return m_command->GetPartitionConst(partition); }

private:
    ICommandEx* m_command;
};

}  // namespace Kivo::FileManager::Util
