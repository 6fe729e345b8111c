#pragma once
// What the utilities read of the current instrument model.

#include <cstdint>

#include "kivo/product/Partition.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Util {

// The model's partition at the instrument's index; the null partition for an unknown one.
inline const Kivo::Product::SPartition& ModelPartition(int32_t index)
{
    return *Kivo::Product::GetCurrentProduct()->GetPartitionAt(static_cast<uint32_t>(index));
}

// The model's partition of that name; the null partition for an unknown one.
inline const Kivo::Product::SPartition& ModelPartitionNamed(const wxString& name)
{
    return *Kivo::Product::GetCurrentProduct()->GetPartition(name);
}

}  // namespace Kivo::FileManager::Util
