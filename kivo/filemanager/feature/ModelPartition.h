#pragma once
// The current model's description of an instrument partition, found by the partition's
// name (the instrument's order need not be the model's), else by its index; null for a
// partition the model does not describe.

#include <cstdint>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

inline const Kivo::Product::SPartition* DescribePartition(ICommandEx* command, int32_t partition)
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!product || partition < 0)
        return nullptr;
    if (command && partition < command->GetPartitionCount()) {
        const Kivo::Product::SPartition* named = product->GetPartition(command->GetPartitionConst(partition).GetName());
        if (named && !named->GetName().empty())
            return named;
    }
    const Kivo::Product::SPartition* indexed = product->GetPartitionAt(uint32_t(partition));
    return indexed && !indexed->GetName().empty() ? indexed : nullptr;
}

}  // namespace Kivo::FileManager::Feature
