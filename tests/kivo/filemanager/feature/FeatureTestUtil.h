#pragma once
// Helpers the feature tests share.

#include <filesystem>

#include <wx/string.h>

namespace FeatureTest {

inline wxString W(const std::filesystem::path& p)
{
    return wxString::FromUTF8(p.string());
}

}  // namespace FeatureTest
