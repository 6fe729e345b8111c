/*
 * Sends the upstream-enable request and routes the instrument's answers and notes to the receiver
 * given at construction. EnableUpstream sets m_outstanding and starts the reply timer; the
 * acknowledgement or the time-out clears the flag, so an answer that comes too late completes
 * nothing. Notes and a port closure go out as events whatever the flag says.
 */
#include "kivo/protocol/midix/MIDIX.h"

#include "kivo/port/Durations.h"

namespace Kivo::Protocol::MIDIX {

namespace M = Tumo::Protocol::MIDIX;

wxDEFINE_EVENT(EVT_MIDIX, CMIDIXEvent);

CMIDIXEvent::CMIDIXEvent(int32_t kind, int32_t note, int32_t value)
    : wxEvent(-1, EVT_MIDIX), m_kind(kind), m_note(note), m_value(value)
{
    // A plain wxEvent does not propagate by default, so without this level only the target itself
    // would see the event.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

CMIDIX::CMIDIX(Tumo::Port::CPortUSBBase& port, IMIDIX* listener)
    : CMIDIXBase(&port), m_port(port), m_listener(listener)
{
    m_port.RegisterProtocol(*this);
}

CMIDIX::CMIDIX(Tumo::Port::CPortUSBBase& port, wxEvtHandler* target) : CMIDIXBase(&port), m_port(port), m_target(target)
{
    m_port.RegisterProtocol(*this);
}

CMIDIX::~CMIDIX()
{
    m_port.UnregisterProtocol(*this);
    StopTimeout();
}

void CMIDIX::EnableUpstream(bool enable)
{
    M::CReqUpstreamEnable msg(*this);
    msg.m_enable = enable;
    // The stream takes its size in bits: 128 bytes give 1024.
    Tumo::CBitStreamO s(m_buffer.data(), 8 * static_cast<uint32_t>(m_buffer.size()));
    msg.Write(s);
    Send(s);
    m_outstanding = true;
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
}

void CMIDIX::Deliver(CMIDIXEvent& event)
{
    if (m_target)
        m_target->ProcessEvent(event);
    if (m_listener)
        m_listener->OnEvent(event);
}

void CMIDIX::OnPortClose()
{
    CMIDIXEvent event(kMIDIXPortClosed, 0, 0);
    Deliver(event);
}

void CMIDIX::OnMessage(const M::CAckUpstreamEnable& msg)
{
    if (!m_outstanding)
        return;  // a duplicate, or late after the time-out
    StopTimeout();
    // Cleared before the receivers are called, so that one which calls EnableUpstream from its
    // handler keeps the new request outstanding.
    m_outstanding = false;
    if (m_target) {
        CMIDIXEvent event(kMIDIXAcknowledged, 0, 0);
        m_target->ProcessEvent(event);
    }
    if (m_listener)
        m_listener->OnResult(static_cast<int32_t>(msg.m_result));
}

void CMIDIX::OnMessage(const M::CNoteOn& msg)
{
    CMIDIXEvent event(kMIDIXNoteOn, static_cast<int32_t>(msg.m_note), static_cast<int32_t>(msg.m_third));
    Deliver(event);
}

void CMIDIX::OnMessage(const M::CNoteOff& msg)
{
    CMIDIXEvent event(kMIDIXNoteOff, static_cast<int32_t>(msg.m_note), static_cast<int32_t>(msg.m_third));
    Deliver(event);
}

void CMIDIX::OnTimeout()
{
    m_outstanding = false;
    if (m_target) {
        CMIDIXEvent event(kMIDIXTimedOut, 0, 0);
        m_target->ProcessEvent(event);
    }
    if (m_listener)
        m_listener->OnResult(kMIDIXTimeoutResult);
}

}  // namespace Kivo::Protocol::MIDIX
