/*
 * Converts Windows-1252 text to and from wide characters under the wxMBConv contract: each
 * direction builds the whole result in a temporary first, so a null dst just asks for the length
 * and a dst that is too short stays untouched.
 */
#include "kivo/zip/Windows1252Conv.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "tumo/NameHash.h"

namespace Kivo::Zip {

// With srcLen wxNO_LEN the source ends at its NUL, which is converted and counted too.
size_t CWindows1252Conv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    const bool withNul = srcLen == wxNO_LEN;
    if (withNul)
        srcLen = std::strlen(src) + 1;
    const std::wstring wide = Tumo::Windows1252ToWide(std::string_view(src, srcLen));
    if (dst) {
        if (dstLen < wide.size())
            return wxCONV_FAILED;
        std::wmemcpy(dst, wide.data(), wide.size());
    }
    return wide.size();
}

size_t CWindows1252Conv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    if (srcLen == wxNO_LEN)
        srcLen = std::wcslen(src) + 1;
    std::string bytes;
    // Checked before dst is looked at, so a mere length query already fails for text that cannot
    // be encoded.
    if (!Tumo::WideToWindows1252(std::wstring_view(src, srcLen), bytes))
        return wxCONV_FAILED;
    if (dst) {
        if (dstLen < bytes.size())
            return wxCONV_FAILED;
        std::memcpy(dst, bytes.data(), bytes.size());
    }
    return bytes.size();
}

}  // namespace Kivo::Zip
