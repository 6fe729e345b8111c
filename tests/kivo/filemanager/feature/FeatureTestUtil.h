#pragma once
// Helpers the feature tests share.

#include <filesystem>

#include <initializer_list>

#include <wx/string.h>

#include "kivo/filemanager/feature/BundleMeta.h"

namespace FeatureTest {

inline wxString W(const std::filesystem::path& p)
{
    return wxString::FromUTF8(p.string());
}

// A meta document's file with its dependency names.
inline Kivo::FileManager::Feature::CBundleMeta::SFile File(const char* name,
                                                          std::initializer_list<const char*> dependencies = {})
{
    Kivo::FileManager::Feature::CBundleMeta::SFile file;
    file.m_name = name;
    for (const char* d : dependencies)
        file.m_dependencies.Add(d);
    return file;
}

}  // namespace FeatureTest
