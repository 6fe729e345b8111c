#pragma once
// Four-character file-type tag ("vsmp", "vpno", "vsp", ...) plus a zero byte.

#include <concepts>
#include <cstdint>

#include <wx/string.h>

namespace Kivo::FileStream {

class CTag {
public:
    // The empty tag: five zero bytes.
    constexpr CTag() = default;
    // The first four characters of the text (Windows-1252); a shorter text
    // leaves the remaining bytes zero.
    CTag(const wxString& text);
    constexpr CTag(const char* text)
    {
        for (int i = 0; text && i < 4 && text[i]; ++i)
            m_tag[i] = text[i];
    }
    // Bytes taken most significant first; a zero byte ends the text.
    template <std::integral T>
    explicit CTag(T value) : CTag(FromInt(static_cast<uint32_t>(value)))
    {
    }

    static CTag FromInt(uint32_t value);
    // The wildcard "*" that stands for any type; constant-initialised, so it
    // can be used by other globals at start-up.
    static const CTag Any;

    // All four character bytes are compared, also past a zero byte.
    bool operator==(const CTag& other) const;
    bool operator!=(const CTag& other) const { return !(*this == other); }

    // The characters up to the first zero byte.
    wxString ToString() const;
    uint32_t ToInt() const;
    bool IsEmpty() const { return m_tag[0] == 0 && m_tag[1] == 0 && m_tag[2] == 0 && m_tag[3] == 0; }
    // The four raw character bytes.
    const char* Bytes() const { return m_tag; }
    static CTag FromBytes(const void* fourBytes);

private:
    char m_tag[5] = {0, 0, 0, 0, 0};
};

inline constexpr CTag CTag::Any{"*"};

// Packs up to four characters, first one in the most significant byte.
uint32_t TagToInt(const wxString& text);
// The text of a packed tag, most significant byte first, ending at a zero byte.
wxString IntToTagString(uint32_t value);

}  // namespace Kivo::FileStream
