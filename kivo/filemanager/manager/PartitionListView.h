#pragma once
// The catalogue's view of the partition models: count, names, and the hook that adjusts
// each descriptor a partition stores. GUI thread only.

#include <cstdint>

#include "kivo/filemanager/manager/PartitionSet.h"
#include "kivo/product/Services.h"

namespace Kivo::FileManager {

class CPartitionListView final : public Kivo::Product::IPartitionList {
public:
    explicit CPartitionListView(CPartitionSet& partitions) : m_partitions(partitions) {}

    int32_t GetPartitionCount() const override { return int32_t(m_partitions.GetCount()); }
    wxString GetPartitionName(int32_t index) const override { return m_partitions.Get(index).GetName(); }
    // Outside 0..31 nothing is attached.
    void SetPostInfoHook(int32_t index, Kivo::Product::IPostInfoHook* hook) const override
    {
        if (m_partitions.IsIndex(index))
            m_partitions.Get(index).SetPostInfoHook(hook);
    }

private:
    CPartitionSet& m_partitions;
};

}  // namespace Kivo::FileManager
