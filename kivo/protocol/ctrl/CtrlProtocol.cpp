/*
 * Asks the connected device which protocols it has and keeps the answer as two tables, presence
 * and version, indexed by protocol id. QueryProtocols sends the question and starts the timer;
 * then either OnRpyProtocol fills the tables or OnTimeout reports the failure, and both tell the
 * listener. The tables are readable from a reply until the port opens or closes again.
 */
#include "kivo/protocol/ctrl/CtrlProtocol.h"

#include "kivo/port/Durations.h"

namespace Kivo::Protocol::Ctrl {

namespace C = Tumo::Protocol::Ctrl;

CCtrlProtocol::CCtrlProtocol(Tumo::Port::CPortUSBBase& port, ICtrlProtocol* listener)
    : CCtrlBase(&port), m_port(port), m_listener(listener), m_buffer(kBufferSize)
{
    m_port.RegisterProtocol(*this);
}

CCtrlProtocol::~CCtrlProtocol()
{
    m_port.UnregisterProtocol(*this);
}

int32_t CCtrlProtocol::QueryProtocols()
{
    if (m_outstanding)
        return 2;
    Tumo::CBitStreamO s(m_buffer.data(), 8 * kBufferSize);
    C::CQryProtocol(*this).Write(s);
    m_outstanding = true;
    m_timedOut = false;
    Send(s);
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
    return 0;
}

bool CCtrlProtocol::HasProtocol(int id) const
{
    return m_hasReply && id >= 0 && id < Tumo::Port::kProtocolSlots && m_present[id];
}

int32_t CCtrlProtocol::GetProtocolVersion(int id) const
{
    if (!m_hasReply || id < 0 || id >= Tumo::Port::kProtocolSlots)
        return -1;
    // A slot that is not present still answers with the version the reply carried, so ask
    // HasProtocol first.
    return m_versions[id];
}

void CCtrlProtocol::DropReply()
{
    m_hasReply = false;
    for (int id = 0; id < Tumo::Port::kProtocolSlots; ++id) {
        m_present[id] = false;
        m_versions[id] = 0;
    }
}

void CCtrlProtocol::OnPortOpen()
{
    DropReply();
    m_outstanding = false;
    m_timedOut = false;
}

void CCtrlProtocol::OnPortClose()
{
    DropReply();
}

void CCtrlProtocol::OnRpyProtocol(const C::CRpyProtocol& msg)
{
    StopTimeout();
    // A reply that no query waits for leaves the earlier tables as they were.
    if (!m_outstanding || m_timedOut)
        return;
    m_outstanding = false;
    DropReply();
    for (int id = 0; id < Tumo::Port::kProtocolSlots; ++id) {
        m_present[id] = msg.m_present[id];
        m_versions[id] = msg.m_version[id];
    }
    m_hasReply = true;
    if (m_listener)
        m_listener->OnFinished(0);  // may destroy this object: nothing follows
}

void CCtrlProtocol::OnTimeout()
{
    // The query stays outstanding: later queries answer 2 until the port reopens.
    m_timedOut = true;
    if (m_listener)
        m_listener->OnFinished(1);
}

}  // namespace Kivo::Protocol::Ctrl
