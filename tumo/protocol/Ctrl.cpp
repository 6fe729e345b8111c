/*
 * Encodes and decodes the bodies of the control messages and dispatches received frames.
 * CCtrlBase::Receive picks a handler by message id and gives it to DeliverMessage. Each ReadBody
 * takes the fields in the order its WriteBody wrote them; that order is the wire format, so a
 * change on one side needs the same change on the other.
 */
#include "tumo/protocol/Ctrl.h"

namespace Tumo::Protocol::Ctrl {

namespace {

// Cuts a value to what one byte may carry, 7 bits on a system-exclusive port and 8 bits elsewhere:
// 0x1FF becomes 0x7F or 0xFF.
uint8_t Byte(uint32_t value, bool sysEx)
{
    return static_cast<uint8_t>(sysEx ? value & 0x7F : value & 0xFF);
}

}  // namespace

void CRpyVersion::WriteBody(CBitStreamO& s, bool sysEx) const
{
    s.WriteU8(Byte(m_a, sysEx));
    s.WriteU8(Byte(m_b, sysEx));
    WriteField16(s, sysEx, m_c);
    s.WriteU8(Byte(static_cast<uint32_t>(m_d), sysEx));
    s.WriteU8(Byte(static_cast<uint32_t>(m_e), sysEx));
    WriteField16(s, sysEx, m_f);
    WriteField16(s, sysEx, m_g);
    WriteField32(s, sysEx, m_h);
}

void CRpyVersion::ReadBody(CBoundedReader& r)
{
    m_a = static_cast<uint8_t>(r.ReadU8());
    m_b = static_cast<uint8_t>(r.ReadU8());
    m_c = static_cast<uint16_t>(r.ReadField16());
    m_d = static_cast<int32_t>(r.ReadU8());
    m_e = static_cast<int32_t>(r.ReadU8());
    m_f = static_cast<uint16_t>(r.ReadField16());
    m_g = static_cast<uint16_t>(r.ReadField16());
    m_h = r.ReadField32();
}

// The body is a count, then an id byte and a version byte for each present protocol. Protocol 7 at
// version 0 and 12 at version 10 give 02 07 00 0C 0A.
void CRpyProtocol::WriteBody(CBitStreamO& s, bool) const
{
    // The count is known only after the loop, so a zero holds its place until WriteAt overwrites
    // it.
    const uint32_t countPos = s.GetPosition();
    s.WriteU8(0);
    uint32_t count = 0;
    for (int id = 0; id < Port::kProtocolSlots; ++id) {
        if (!m_present[id])
            continue;
        s.WriteU8(static_cast<uint8_t>(id));
        s.WriteU8(static_cast<uint8_t>(m_version[id]));
        ++count;
    }
    s.WriteAt(countPos, count, 8);
}

void CRpyProtocol::ReadBody(CBoundedReader& r)
{
    // Clearing first keeps protocols of an earlier read from showing through. m_version is left
    // alone, so an entry there counts only where m_present is set.
    for (bool& present : m_present)
        present = false;
    const uint32_t count = r.ReadU8();
    // The Failed test ends the loop at the first short read, whatever the count byte claims.
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const uint32_t id = r.ReadU8();
        const uint32_t version = r.ReadU8();
        // Both bytes of the pair are already consumed, so an id of 16 or more is skipped and the
        // next pair still lines up.
        if (r.Failed() || id >= static_cast<uint32_t>(Port::kProtocolSlots))
            continue;
        m_present[id] = true;
        m_version[id] = static_cast<int32_t>(version);
    }
}

void CReqReboot::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_value & 0x7F));
}

void CReqReboot::ReadBody(CBoundedReader& r)
{
    m_value = static_cast<int32_t>(r.ReadU8());
}

void CReqBoot::WriteBody(CBitStreamO& s, bool sysEx) const
{
    WriteField32(s, sysEx, m_value);
}

void CReqBoot::ReadBody(CBoundedReader& r)
{
    m_value = r.ReadField32();
}

void CQryVersionSpec::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_value));
}

void CQryVersionSpec::ReadBody(CBoundedReader& r)
{
    m_value = static_cast<int32_t>(r.ReadU8());
}

void CRpyVersionSpec::WriteBody(CBitStreamO& s, bool sysEx) const
{
    s.WriteU8(static_cast<uint8_t>(m_kind));
    WriteField16(s, sysEx, m_first);
    WriteField16(s, sysEx, m_second);
}

void CRpyVersionSpec::ReadBody(CBoundedReader& r)
{
    m_kind = static_cast<int32_t>(r.ReadU8());
    m_first = static_cast<uint16_t>(r.ReadField16());
    m_second = static_cast<uint16_t>(r.ReadField16());
}

void CReqSetSerial::WriteBody(CBitStreamO& s, bool sysEx) const
{
    WriteField32(s, sysEx, m_serial);
}

void CReqSetSerial::ReadBody(CBoundedReader& r)
{
    m_serial = r.ReadField32();
}

void CAckSetSerial::WriteBody(CBitStreamO& s, bool) const
{
    s.WriteU8(static_cast<uint8_t>(m_result));
}

void CAckSetSerial::ReadBody(CBoundedReader& r)
{
    m_result = static_cast<int32_t>(r.ReadU8());
}

void CCtrlBase::Receive(CBitStreamI& s, const Port::SMsgHeader& header)
{
    // The version must match exactly; the test comes before any body byte is read.
    if (header.version != kVersion)
        return;
    switch (header.msgId) {
    // The handler's parameter type selects the message class to build, so the case label and the
    // handler on one line must belong to the same message.
    case CQryVersion::kId: DeliverMessage(*this, s, &CCtrlBase::OnQryVersion); break;
    case CRpyVersion::kId: DeliverMessage(*this, s, &CCtrlBase::OnRpyVersion); break;
    case CQryProtocol::kId: DeliverMessage(*this, s, &CCtrlBase::OnQryProtocol); break;
    case CRpyProtocol::kId: DeliverMessage(*this, s, &CCtrlBase::OnRpyProtocol); break;
    case CReqReboot::kId: DeliverMessage(*this, s, &CCtrlBase::OnReqReboot); break;
    case CReqBoot::kId: DeliverMessage(*this, s, &CCtrlBase::OnReqBoot); break;
    case CQryVersionSpec::kId: DeliverMessage(*this, s, &CCtrlBase::OnQryVersionSpec); break;
    case CRpyVersionSpec::kId: DeliverMessage(*this, s, &CCtrlBase::OnRpyVersionSpec); break;
    case CReqSetSerial::kId: DeliverMessage(*this, s, &CCtrlBase::OnReqSetSerial); break;
    case CAckSetSerial::kId: DeliverMessage(*this, s, &CCtrlBase::OnAckSetSerial); break;
    default: break;
    }
}

}  // namespace Tumo::Protocol::Ctrl
