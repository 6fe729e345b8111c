#pragma once
// Sound names: "<base>[ <size tag>]<major>.<minor>[.<extension>]" read apart, and the
// same name with another minor version. Pure functions over 8-bit or wide text; any thread.

#include <cstdint>
#include <string>

namespace Kivo::FileManager::Util {

template <class TText>
struct TSoundName {
    TText base;       // without folder, size tag, version and extension
    TText sizeTag;    // "sml", "med", "lrg", "xl" or "xxl" in lower case, or empty
    TText version;    // as written: major digits, point, minor digits; or empty
    int32_t major = -1;
    int32_t minor = -1;
    TText extension;  // after the last ".", when asked for

    // major x 1000 + minor; -1 without a version.
    int32_t GetVersionNumber() const { return major == -1 || minor == -1 ? -1 : major * 1000 + minor; }
};

using SSoundName = TSoundName<std::string>;
using SSoundNameW = TSoundName<std::wstring>;

// Reads a version "<digits>.<digits>" that ends at index end and follows at least one
// character that is not a digit. On success fills version, major and minor and sets
// end2 to the index just before the major digits; otherwise changes nothing.
bool ParseNameVersion(const std::string& name, long end, long& end2, SSoundName& record);
bool ParseNameVersion(const std::wstring& name, long end, long& end2, SSoundNameW& record);

SSoundName ParseSoundName(const std::string& name, bool withExtension);
SSoundNameW ParseSoundName(const std::wstring& name, bool withExtension);

// The name with its minor version replaced by k (no zeros in front); unchanged when the
// name has no version.
std::string MakeVersionVariant(const std::string& name, int32_t k);
std::wstring MakeVersionVariant(const std::wstring& name, int32_t k);

}  // namespace Kivo::FileManager::Util
