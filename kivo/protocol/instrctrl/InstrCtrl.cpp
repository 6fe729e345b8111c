/*
 * Sends control requests to the instrument over a USB port and passes its messages on to a
 * listener or a wx event handler. SetStrokeEnable and SetInstrParam note which acknowledgement
 * they await and start a timer, which the matching reply stops. There is one such slot, so a newer
 * request replaces the older expectation. Note parameters are sent without waiting for a reply,
 * and are dropped once the port has closed until it opens again.
 */
#include "kivo/protocol/instrctrl/InstrCtrl.h"

#include <algorithm>
#include <string>

#include "kivo/port/Durations.h"
#include "tumo/NameHash.h"

namespace Kivo::Protocol::InstrCtrl {

namespace I = Tumo::Protocol::InstrCtrl;

wxDEFINE_EVENT(EVT_INSTRCTRL_STROKE, CStrokeEvent);

CStrokeEvent::CStrokeEvent(int32_t kind, int32_t closed, int32_t word, int32_t third, int32_t fourth)
    : wxEvent(-1, EVT_INSTRCTRL_STROKE), m_kind(kind), m_closed(closed), m_word(word), m_third(third),
      m_fourth(fourth)
{
    // A plain wxEvent does not propagate by default; this lets a stroke climb from a window to its
    // parents.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

void ToInstrumentName(const wxString& name, I::SName& out)
{
    const std::string bytes = Tumo::WideToWindows1252Replacing(name.ToStdWstring());
    out.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

wxString FromInstrumentName(const I::SName& name)
{
    return wxString(Tumo::Windows1252ToWide(std::string(name.text, name.Length())));
}

CInstrCtrl::CInstrCtrl(Tumo::Port::CPortUSBBase& port, int32_t version, IInstrCtrl* listener)
    : CInstrCtrlBase(&port, version), m_port(port), m_listener(listener)
{
    m_port.RegisterProtocol(*this);
}

CInstrCtrl::CInstrCtrl(Tumo::Port::CPortUSBBase& port, int32_t version, wxEvtHandler* target)
    : CInstrCtrlBase(&port, version), m_port(port), m_target(target)
{
    m_port.RegisterProtocol(*this);
}

CInstrCtrl::~CInstrCtrl()
{
    m_port.UnregisterProtocol(*this);
    StopTimeout();
}

void CInstrCtrl::Post(const Tumo::Port::CMsgBase& msg, uint8_t* buffer, uint32_t size)
{
    // The stream's capacity is given in bits, so a 64-byte buffer would be passed as 512.
    Tumo::CBitStreamO s(buffer, 8 * size);
    msg.Write(s);
    Send(s);
}

void CInstrCtrl::SetStrokeEnable(bool enable)
{
    I::CReqStrokeEnable msg(*this);
    msg.m_enable = enable;
    Post(msg, m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    // Acknowledgements are matched against m_awaited, while m_state decides whether port errors
    // are reported, so both are set.
    m_state = m_awaited = kICWaitStrokeEnable;
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
}

void CInstrCtrl::SetInstrParam(int32_t value)
{
    I::CReqSetInstrParam msg(*this);
    msg.m_param = 0;
    msg.m_value = value;
    Post(msg, m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    m_state = m_awaited = kICWaitInstrParam;
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
}

void CInstrCtrl::SetNoteParam(int32_t param, int32_t note, int32_t value)
{
    // Leaves m_state and m_awaited alone, so a request still awaiting its reply is not disturbed.
    if (m_state == kICPortClosed)
        return;
    I::CReqSetNoteParam msg(*this);
    msg.m_note = note;
    msg.m_param = param;
    msg.m_value = value;
    Post(msg, m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
}

void CInstrCtrl::SetNoteParam0(int32_t note, int32_t value)
{
    SetNoteParam(0, note, value);
}

void CInstrCtrl::SetNoteParam1(int32_t note, int32_t value)
{
    SetNoteParam(1, note, value);
}

void CInstrCtrl::SetNoteParamMap(int32_t param, const int32_t* values)
{
    if (m_state == kICPortClosed)
        return;
    I::CReqSetNoteParamMap msg(*this);
    msg.m_first = param;
    // The caller must supply at least kNotes values; neither the length nor a null pointer is
    // checked.
    std::copy(values, values + I::kNotes, msg.m_values);
    Post(msg, m_mapBuffer.data(), static_cast<uint32_t>(m_mapBuffer.size()));
}

void CInstrCtrl::SetNoteParamMap0(const int32_t* values)
{
    SetNoteParamMap(0, values);
}

void CInstrCtrl::SetNoteParamMap1(const int32_t* values)
{
    SetNoteParamMap(1, values);
}

void CInstrCtrl::OnPortOpen()
{
    m_state = kICIdle;
}

void CInstrCtrl::OnPortClose()
{
    m_state = kICPortClosed;
    // The handler learns of the closing through a stroke event with its closed field set to 1.
    // AddPendingEvent queues a clone, so the local event may go out of scope.
    if (m_target) {
        CStrokeEvent closed(1, 1, -1, -1, 0);
        m_target->AddPendingEvent(closed);
    }
}

void CInstrCtrl::OnPortError(const Tumo::Port::SPortError& error)
{
    // Errors while idle or in states 2 to 5 are dropped; in any other state the listener gets
    // status 1 with the port's text.
    const bool quiet = m_state == kICIdle || (m_state >= 2 && m_state <= 5);
    if (!quiet && m_listener)
        m_listener->OnResult(1, wxString(GetPortErrorText(error)));
}

void CInstrCtrl::OnMessage(const I::CAckStrokeEnable& msg)
{
    if (m_awaited != kICWaitStrokeEnable)
        return;  // nothing outstanding, or it timed out already
    // The wait is cleared before the listener runs, so a request made from inside OnResult keeps
    // its own timer and state.
    StopTimeout();
    m_awaited = 0;
    m_state = kICIdle;
    if (!m_listener)
        return;
    if (msg.m_result == 0)
        m_listener->OnResult(0, "Success");
    else
        m_listener->OnResult(msg.m_result, "StrokePlayedEnable failed");
}

void CInstrCtrl::OnMessage(const I::CAckSetInstrParam&)
{
    // A matching reply only ends the wait; its content is not examined and the listener is not
    // told.
    if (m_awaited != kICWaitInstrParam)
        return;
    StopTimeout();
    m_awaited = 0;
    m_state = kICIdle;
}

void CInstrCtrl::OnMessage(const I::CStroke& msg)
{
    // Kinds 0 and 1 pass unchanged and everything else becomes 2, so a 7 arrives as 2.
    const int32_t kind = msg.m_kind == 0 ? 0 : msg.m_kind == 1 ? 1 : 2;
    CStrokeEvent event(kind, 0, static_cast<int32_t>(msg.m_word), msg.m_third, msg.m_fourth);
    // The handler gets a queued copy later, whereas the listener is called directly, before this
    // method returns.
    if (m_target)
        m_target->AddPendingEvent(event);
    if (m_listener)
        m_listener->OnStrokeEvent(event);
}

void CInstrCtrl::OnTimeout()
{
    // With nothing awaited, a late acknowledgement is ignored and cannot follow the time-out
    // result with a success.
    m_awaited = 0;
    if (!m_listener)
        return;
    m_state = kICTimedOut;
    m_listener->OnResult(8, "Timeout: No reply from synth");
}

}  // namespace Kivo::Protocol::InstrCtrl
