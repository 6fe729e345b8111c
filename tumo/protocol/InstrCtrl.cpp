/*
 * Converts instrument-control messages to and from their wire form and hands each received one to
 * its handler. Receive checks the header's version, then uses the message id to pick the class
 * that DeliverMessage works with and the OnMessage that takes it. The WriteBody and ReadBody of a
 * class are written by hand as a pair, so a change to one must be mirrored in the other. Small
 * numbers travel as single bytes, parameter values as signed 32-bit words and names as a length
 * followed by their bytes.
 */
#include "tumo/protocol/InstrCtrl.h"

#include <algorithm>
#include <cstring>

namespace Tumo::Protocol::InstrCtrl {

bool IsVersionSupported(int32_t version)
{
    return version == 2 || version == 3;
}

void SName::Set(const char* bytes, uint32_t length)
{
    // Longer names are cut to kMaxName without notice. The terminator is then written at text[n],
    // so the buffer needs one byte more than kMaxName.
    const uint32_t n = std::min(length, kMaxName);
    if (n > 0)
        std::memcpy(text, bytes, n);
    text[n] = '\0';
}

uint32_t SName::Length() const
{
    // Counts up to the first zero byte, so a name set from 4 bytes with a zero in third place has
    // length 2 and is sent as 2 bytes.
    return static_cast<uint32_t>(strnlen(text, kMaxName));
}

namespace {

void WriteName(CBitStreamO& s, const SName& name)
{
    const uint32_t n = name.Length();
    s.WriteU32(n);
    WriteBytes(s, name.text, n);
}

// Keeps the first 64 bytes; the rest of a longer name stays unread.
void ReadName(CBoundedReader& r, SName& name)
{
    // Leaving the rest unread works because the name is the last field of both messages that use
    // it. A field added after it would be read from the leftover bytes.
    const uint32_t n = std::min(r.ReadU32(), kMaxName);
    char bytes[kMaxName];
    // If the bytes do not fit the payload, the name keeps its former value.
    if (r.ReadBytes(bytes, n))
        name.Set(bytes, n);
}

}  // namespace

void CReqSetInstr::WriteBody(CBitStreamO& s, bool) const
{
    WriteName(s, m_name);
}

void CReqSetInstr::ReadBody(CBoundedReader& r)
{
    ReadName(r, m_name);
}

void CRpyGetInstr::WriteBody(CBitStreamO& s, bool) const
{
    // Only the low 8 bits travel, and the reader gets back 0 to 255, so a negative result would
    // not return as itself.
    s.WriteU8(static_cast<uint8_t>(m_result));
    WriteName(s, m_name);
}

void CRpyGetInstr::ReadBody(CBoundedReader& r)
{
    m_result = static_cast<int32_t>(r.ReadU8());
    ReadName(r, m_name);
}

void CReqSetInstrParam::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_param));
    s.WriteS32(m_value);
}

void CReqSetInstrParam::ReadBody(CBoundedReader& r)
{
    m_param = static_cast<int32_t>(r.ReadU8());
    m_value = r.ReadS32();
}

void CReqSetNoteParam::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_note));
    s.WriteU8(static_cast<uint8_t>(m_param));
    s.WriteS32(m_value);
}

void CReqSetNoteParam::ReadBody(CBoundedReader& r)
{
    m_note = static_cast<int32_t>(r.ReadU8());
    m_param = static_cast<int32_t>(r.ReadU8());
    m_value = r.ReadS32();
}

void CQryGetNoteParam::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_note));
    s.WriteU8(static_cast<uint8_t>(m_param));
}

void CQryGetNoteParam::ReadBody(CBoundedReader& r)
{
    m_note = static_cast<int32_t>(r.ReadU8());
    m_param = static_cast<int32_t>(r.ReadU8());
}

void CStroke::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_kind));
    s.WriteU8(static_cast<uint8_t>(m_second));
    s.WriteU8(static_cast<uint8_t>(m_third));
    s.WriteU32(m_word);
    s.WriteS32(m_value1);
    s.WriteS32(m_value2);
    s.WriteS32(m_value3);
    // The byte is added at the end: a version 2 body has 3 + 4 + 12 = 19 bytes, a version 3 body
    // 20. The version is that of the protocol object, not of the received header.
    if (GetProtocol().GetVersion() >= 3)
        s.WriteU8(static_cast<uint8_t>(m_fourth));
}

void CStroke::ReadBody(CBoundedReader& r)
{
    m_kind = static_cast<int32_t>(r.ReadU8());
    m_second = static_cast<int32_t>(r.ReadU8());
    m_third = static_cast<int32_t>(r.ReadU8());
    m_word = r.ReadU32();
    m_value1 = r.ReadS32();
    m_value2 = r.ReadS32();
    m_value3 = r.ReadS32();
    // With version 2 nothing is read here and m_fourth keeps the value it had.
    if (GetProtocol().GetVersion() >= 3)
        m_fourth = static_cast<int32_t>(r.ReadU8());
}

void CInstrCtrlBase::Receive(CBitStreamI& s, const Port::SMsgHeader& header)
{
    // Frames of other versions are dropped before any of the body is read, and no handler is
    // called.
    if (!IsVersionSupported(header.version))
        return;
    using B = CInstrCtrlBase;
    // A new message needs its own case here; until then its id falls to the default and is ignored
    // without a reply from this function.
    switch (header.msgId) {
    case CReqSetInstr::kId: DeliverMessage<CReqSetInstr>(*this, s, &B::OnMessage); break;
    case CAckSetInstr::kId: DeliverMessage<CAckSetInstr>(*this, s, &B::OnMessage); break;
    case CQryGetInstr::kId: DeliverMessage<CQryGetInstr>(*this, s, &B::OnMessage); break;
    case CRpyGetInstr::kId: DeliverMessage<CRpyGetInstr>(*this, s, &B::OnMessage); break;
    case CReqSetInstrParam::kId: DeliverMessage<CReqSetInstrParam>(*this, s, &B::OnMessage); break;
    case CAckSetInstrParam::kId: DeliverMessage<CAckSetInstrParam>(*this, s, &B::OnMessage); break;
    case CQryGetInstrParam::kId: DeliverMessage<CQryGetInstrParam>(*this, s, &B::OnMessage); break;
    case CRpyGetInstrParam::kId: DeliverMessage<CRpyGetInstrParam>(*this, s, &B::OnMessage); break;
    case CReqSetNoteParam::kId: DeliverMessage<CReqSetNoteParam>(*this, s, &B::OnMessage); break;
    case CAckSetNoteParam::kId: DeliverMessage<CAckSetNoteParam>(*this, s, &B::OnMessage); break;
    case CQryGetNoteParam::kId: DeliverMessage<CQryGetNoteParam>(*this, s, &B::OnMessage); break;
    case CRpyGetNoteParam::kId: DeliverMessage<CRpyGetNoteParam>(*this, s, &B::OnMessage); break;
    case CReqSetNoteParamMap::kId: DeliverMessage<CReqSetNoteParamMap>(*this, s, &B::OnMessage); break;
    case CAckSetNoteParamMap::kId: DeliverMessage<CAckSetNoteParamMap>(*this, s, &B::OnMessage); break;
    case CQryGetNoteParamMap::kId: DeliverMessage<CQryGetNoteParamMap>(*this, s, &B::OnMessage); break;
    case CRpyGetNoteParamMap::kId: DeliverMessage<CRpyGetNoteParamMap>(*this, s, &B::OnMessage); break;
    case CReqStrokeEnable::kId: DeliverMessage<CReqStrokeEnable>(*this, s, &B::OnMessage); break;
    case CAckStrokeEnable::kId: DeliverMessage<CAckStrokeEnable>(*this, s, &B::OnMessage); break;
    case CStroke::kId: DeliverMessage<CStroke>(*this, s, &B::OnMessage); break;
    default: break;
    }
}

}  // namespace Tumo::Protocol::InstrCtrl
