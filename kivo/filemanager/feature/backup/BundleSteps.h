#pragma once
// What the bundle's shared steps, its upload and its download use alike. GUI thread only.

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

// The current model's description of the partition at index; null without a product.
inline const Kivo::Product::SPartition* BundleModelPartition(int32_t index)
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    return index < 0 || !product ? nullptr : product->GetPartitionAt(uint32_t(index));
}

// A path below folder; name may hold folders.
inline wxString JoinBundlePath(const wxString& folder, const wxString& name)
{
    wxString path = folder;
    if (!path.empty() && !wxFileName::IsPathSeparator(path.Last()))
        path << wxFileName::GetPathSeparator();
    return path + name;
}

}  // namespace Kivo::FileManager::Feature
