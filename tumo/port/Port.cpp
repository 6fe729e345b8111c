/*
 * Turns messages into frames and back, and routes received frames to protocols through a table of
 * 16 entries. On the way out the port writes header and trailer around the message's own body. On
 * the way in Deliver keeps the parsed header and calls the protocol, whose message can then fetch
 * that header while reading its body. Free entries point to a shared dummy, so lookups and
 * broadcasts need no null tests.
 */
#include "tumo/port/Port.h"

#include <algorithm>

#include "tumo/BoundedReader.h"

namespace Tumo::Port {

uint32_t CMsgBase::Write(CBitStreamO& stream) const
{
    // The protocol must have a port here; only the Send calls and the error text cope with a null
    // one.
    CPortBase& port = *m_protocol->GetPort();
    bool sysEx = false;
    // The header goes first because this call also settles sysEx, which decides how the body is
    // packed.
    port.WriteHeader(*m_protocol, stream, GetMsgId(), &sysEx);
    WriteBody(stream, sysEx);
    port.WriteTrailer(*m_protocol, stream);
    return stream.GetPosition() / 8;
}

uint32_t CMsgBase::Read(CBitStreamI& stream)
{
    CPortBase& port = *m_protocol->GetPort();
    SMsgHeader header;
    port.GetHeader(*m_protocol, stream, GetMsgId(), &header);
    const int64_t payload = header.payloadLength < 0 ? 0 : header.payloadLength;
    // Counted from the start of the stream, so the frame must begin at bit 0: a 6-byte header and
    // 10 payload bytes end at bit 128. The sum is 64-bit because eight times a large length
    // overflows 32 bits.
    const int64_t endBit = 8 * (int64_t(port.GetHeaderSize()) + payload);
    CBoundedReader reader(stream, static_cast<uint32_t>(std::min<int64_t>(endBit, UINT32_MAX)), header.sysEx);
    // The body may stop short of the payload's end; the seek below skips what it left unread.
    ReadBody(reader);
    if (reader.Failed())
        return 0;
    // The trailer stands at the end of the payload only when the whole body was read;
    // the port has checked it already, so it is consumed where the frame says it is.
    stream.Seek(static_cast<uint32_t>(endBit));
    port.ReadTrailer(*m_protocol, stream);
    return stream.GetPosition() / 8;
}

int32_t CProtocolBase::Send(CBitStreamO& stream)
{
    return m_port ? m_port->Send(*this, stream) : -1;
}

int32_t CProtocolBase::SendSync(CBitStreamO& stream)
{
    return m_port ? m_port->SendSync(*this, stream) : -1;
}

std::string CProtocolBase::GetPortErrorText(const SPortError& error) const
{
    return m_port ? m_port->GetErrorText(error) : std::string();
}

CProtocolDummy& CProtocolDummy::Get()
{
    // One instance serves all ports, since HasProtocol recognises a free entry by this address. It
    // is built on first use, so a port constructed during static initialisation finds it ready.
    static CProtocolDummy dummy;
    return dummy;
}

CPortBase::CPortBase()
{
    for (auto& entry : m_protocols)
        entry = &CProtocolDummy::Get();
}

int32_t CPortBase::RegisterProtocol(CProtocolBase& protocol)
{
    const int32_t id = protocol.GetProtocolId();
    if (id < 0 || id >= kProtocolSlots)
        return -1;
    // Only the address is kept, so the protocol must be unregistered before it is destroyed.
    m_protocols[id] = &protocol;
    return id;
}

void CPortBase::UnregisterProtocol(CProtocolBase& protocol)
{
    const int32_t id = protocol.GetProtocolId();
    // The identity test protects a successor: if another protocol has taken this id, a late
    // unregister leaves it in place.
    if (id >= 0 && id < kProtocolSlots && m_protocols[id] == &protocol)
        m_protocols[id] = &CProtocolDummy::Get();
}

void CPortBase::GetHeader(CProtocolBase&, CBitStreamI&, int32_t, SMsgHeader* out) const
{
    if (out)
        *out = m_header;
}

std::string CPortBase::GetErrorText(const SPortError& error) const
{
    static const char* const kTexts[] = {
        "Port failure", "Message CRC error", "Buffer size error", "Unknown protocol",
        "Unregistered protocol", "Send failed", "Unknown message",
    };
    // Code 2 picks index 1, "Message CRC error"; 0 and codes outside the range go to the concrete
    // port.
    if (error.code >= 1 && error.code <= 7)
        return kTexts[error.code - 1];
    return GetPortErrorText(error);
}

// Entries are re-read at every index: a protocol may unregister (or destroy) itself
// from inside its handler.
void CPortBase::BroadcastOpen()
{
    // A protocol registered by a handler is still called in this pass if its id is higher than the
    // current one.
    for (int i = 0; i < kProtocolSlots; ++i)
        m_protocols[i]->OnPortOpen();
}

void CPortBase::BroadcastClose()
{
    for (int i = 0; i < kProtocolSlots; ++i)
        m_protocols[i]->OnPortClose();
}

void CPortBase::BroadcastError(const SPortError& error)
{
    for (int i = 0; i < kProtocolSlots; ++i)
        m_protocols[i]->OnPortError(error);
}

bool CPortBase::IsRegistered(const CProtocolBase& protocol) const
{
    // Compares addresses, so another protocol with the same id does not count.
    for (const auto* entry : m_protocols)
        if (entry == &protocol)
            return true;
    return false;
}

bool CPortBase::HasProtocol(int32_t id) const
{
    return &GetProtocol(id) != &CProtocolDummy::Get();
}

int32_t CPortBase::GetProtocolVersion(int32_t id) const
{
    return GetProtocol(id).GetVersion();
}

CProtocolBase& CPortBase::GetProtocol(int32_t id) const
{
    if (id < 0 || id >= kProtocolSlots)
        return CProtocolDummy::Get();
    return *m_protocols[id];
}

void CPortBase::Deliver(CBitStreamI& stream, const SMsgHeader& header)
{
    // Stored before the call because CMsgBase::Read, run from inside Receive, gets its header from
    // here unless the port overrides GetHeader.
    m_header = header;
    GetProtocol(header.protocolId).Receive(stream, header);
}

}  // namespace Tumo::Port
