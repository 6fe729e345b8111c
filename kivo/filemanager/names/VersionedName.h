#pragma once
// Split of a sample-library file name "first_second_last<version>" into its parts and
// version. A pure function: no state, any thread.

#include <cstdint>
#include <string>

namespace Kivo::FileManager::Util {

// Always answers true. Outputs the name does not set keep the caller's values (callers
// preset major and minor). A name with a "vsmp", "vsmp3" or "vsmp4" extension (any case)
// is read without its folder and extension; a name without one or two underscores comes
// back whole, as passed in, in first.
bool ParseVersionedName(const std::wstring& name, std::wstring& first, std::wstring& second,
                        std::wstring& last, int32_t& major, int32_t& minor);

}  // namespace Kivo::FileManager::Util
