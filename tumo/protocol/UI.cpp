/*
 * Encodes and decodes the display messages and dispatches incoming frames by id. Counts and
 * lengths are limited to the fixed arrays on both the write and the read path, so a body never
 * indexes past its message object.
 */
#include "tumo/protocol/UI.h"

#include <algorithm>
#include <cstring>

namespace Tumo::Protocol::UI {

void CRpyInfo::WriteBody(CBitStreamO& s, bool) const
{
    // m_count is a public field and may exceed the array. With 12 set, both the count byte and the
    // loop use 8, so they agree on the wire.
    const uint32_t count = std::min(m_count, kMaxDisplays);
    s.WriteU32(m_status);
    s.WriteU8(static_cast<uint8_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        s.WriteU8(static_cast<uint8_t>(m_displays[i].first));
        s.WriteU8(static_cast<uint8_t>(m_displays[i].second));
        s.WriteU8(static_cast<uint8_t>(m_displays[i].third));
    }
}

void CRpyInfo::ReadBody(CBoundedReader& r)
{
    m_status = r.ReadU32();
    // A count byte of 10 gives 8 here, and the last two entries, six bytes, are not read.
    m_count = std::min(r.ReadU8(), kMaxDisplays);
    for (uint32_t i = 0; i < m_count; ++i) {
        m_displays[i].first = static_cast<int32_t>(r.ReadU8());
        m_displays[i].second = static_cast<int32_t>(r.ReadU8());
        m_displays[i].third = static_cast<int32_t>(r.ReadU8());
    }
}

void CReqText::SetText(const char* bytes, uint32_t length)
{
    const uint32_t n = std::min(length, kMaxText);
    // With length 0 the copy is skipped, so bytes may then be null.
    if (n > 0)
        std::memcpy(m_text, bytes, n);
    // n is at most 32, the last index of the 33-element array.
    m_text[n] = '\0';
}

uint32_t CReqText::GetTextLength() const
{
    // Stops at the first zero byte, so text set with a zero inside is sent only up to it.
    return static_cast<uint32_t>(strnlen(m_text, kMaxText));
}

void CReqText::WriteBody(CBitStreamO& s, bool) const
{
    const uint32_t n = GetTextLength();
    s.WriteU8(static_cast<uint8_t>(m_display));
    s.WriteU8(static_cast<uint8_t>(m_second));
    s.WriteU8(static_cast<uint8_t>(m_third));
    s.WriteU32(n);
    WriteBytes(s, m_text, n);
}

void CReqText::ReadBody(CBoundedReader& r)
{
    m_display = static_cast<int32_t>(r.ReadU8());
    m_second = static_cast<int32_t>(r.ReadU8());
    m_third = static_cast<int32_t>(r.ReadU8());
    // An announced length of 40 is cut to 32, and the other eight bytes stay unread.
    const uint32_t n = std::min(r.ReadU32(), kMaxText);
    if (!r.ReadBytes(m_text, n))
        return;
    m_text[n] = '\0';
}

void CReqProgress::WriteBody(CBitStreamO& s, bool) const
{
    // Each field is cut to its low eight bits: a value of 300 would go out as 44.
    s.WriteU8(static_cast<uint8_t>(m_display));
    s.WriteU8(static_cast<uint8_t>(m_style));
    s.WriteU8(static_cast<uint8_t>(m_third));
    s.WriteU8(static_cast<uint8_t>(m_value));
}

void CReqProgress::ReadBody(CBoundedReader& r)
{
    m_display = static_cast<int32_t>(r.ReadU8());
    m_style = static_cast<int32_t>(r.ReadU8());
    m_third = static_cast<int32_t>(r.ReadU8());
    m_value = static_cast<int32_t>(r.ReadU8());
}

void CUIBase::Receive(CBitStreamI& s, const Port::SMsgHeader& header)
{
    // Tested before the body is read, so a frame of another version builds no message.
    if (header.version != kVersion)
        return;
    switch (header.msgId) {
    case CReqBegin::kId: DeliverMessage<CReqBegin>(*this, s, &CUIBase::OnMessage); break;
    case CAckBegin::kId: DeliverMessage<CAckBegin>(*this, s, &CUIBase::OnMessage); break;
    case CReqEnd::kId: DeliverMessage<CReqEnd>(*this, s, &CUIBase::OnMessage); break;
    case CAckEnd::kId: DeliverMessage<CAckEnd>(*this, s, &CUIBase::OnMessage); break;
    case CQryInfo::kId: DeliverMessage<CQryInfo>(*this, s, &CUIBase::OnMessage); break;
    case CRpyInfo::kId: DeliverMessage<CRpyInfo>(*this, s, &CUIBase::OnMessage); break;
    case CReqText::kId: DeliverMessage<CReqText>(*this, s, &CUIBase::OnMessage); break;
    case CReqProgress::kId: DeliverMessage<CReqProgress>(*this, s, &CUIBase::OnMessage); break;
    default: break;
    }
}

}  // namespace Tumo::Protocol::UI
