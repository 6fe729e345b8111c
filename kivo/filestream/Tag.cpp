/*
 * Converts four-byte tags between text, packed integers and raw bytes. The free functions go
 * through CTag, so they share its byte order and its cut at four characters.
 */
#include "kivo/filestream/Tag.h"

#include <cstring>

#include <wx/strconv.h>

namespace Kivo::FileStream {

namespace {

wxCSConv& Cp1252()
{
    // Built on first use, so globals that make tags during start-up find it ready.
    static wxCSConv conv(wxFONTENCODING_CP1252);
    return conv;
}

char ToByte(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    if (v < 0x80)
        return static_cast<char>(v);
    const wxCharBuffer b = wxString(c).mb_str(Cp1252());
    // A character outside Windows-1252 becomes '?', which keeps the later ones in place.
    return b.length() == 1 ? b[0] : '?';
}

}  // namespace

CTag::CTag(const wxString& text)
{
    size_t i = 0;
    for (auto it = text.begin(); it != text.end() && i < 4; ++it, ++i)
        m_tag[i] = ToByte(*it);
}

CTag CTag::FromInt(uint32_t value)
{
    CTag tag;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(value >> (24 - 8 * i));
        // 0x76007370 gives just "v"; FromBytes would keep the bytes after the zero, and the two
        // tags would differ.
        if (c == 0)
            break;
        tag.m_tag[i] = c;
    }
    return tag;
}

CTag CTag::FromBytes(const void* fourBytes)
{
    CTag tag;
    std::memcpy(tag.m_tag, fourBytes, 4);
    return tag;
}

bool CTag::operator==(const CTag& other) const
{
    return std::memcmp(m_tag, other.m_tag, 4) == 0;
}

wxString CTag::ToString() const
{
    return wxString(m_tag, Cp1252(), ::strnlen(m_tag, 4));
}

uint32_t CTag::ToInt() const
{
    uint32_t v = 0;
    // Without the cast a signed char such as 0xE9 would sign-extend and overwrite the bytes
    // already packed.
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(m_tag[i]);
    return v;
}

uint32_t TagToInt(const wxString& text)
{
    return CTag(text).ToInt();
}

wxString IntToTagString(uint32_t value)
{
    return CTag::FromInt(value).ToString();
}

}  // namespace Kivo::FileStream
