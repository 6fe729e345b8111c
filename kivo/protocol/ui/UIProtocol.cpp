/*
 * Runs the host's side of the user-interface protocol with one send buffer and one state. Begin,
 * End and QueryInfo go through Request, which moves from idle to a wait state; the matching
 * answer, a port error or the time-out moves back to idle and then calls the listener. Text and
 * progress need the idle state but leave it unchanged, and the forms without a display number also
 * need a display count from an earlier QueryInfo.
 */
#include "kivo/protocol/ui/UIProtocol.h"

#include <string>

#include "kivo/port/Durations.h"
#include "tumo/NameHash.h"

namespace Kivo::Protocol::UI {

namespace U = Tumo::Protocol::UI;

CUIProtocol::CUIProtocol(Tumo::Port::CPortUSBBase& port, IUIFinish* listener)
    : CUIBase(&port), m_port(port), m_listener(listener), m_buffer(kBufferSize)
{
    m_port.RegisterProtocol(*this);
}

CUIProtocol::~CUIProtocol()
{
    m_port.UnregisterProtocol(*this);
}

Tumo::CBitStreamO CUIProtocol::Stream()
{
    return Tumo::CBitStreamO(m_buffer.data(), 8 * kBufferSize);
}

uint32_t CUIProtocol::Request(const Tumo::Port::CMsgBase& msg, EUIState waitState)
{
    // One state can track one request, so a second is refused before it touches the buffer or the
    // timer.
    if (m_state != kUIIdle)
        return kUIBusy;
    Tumo::CBitStreamO s = Stream();
    msg.Write(s);
    m_state = waitState;
    Send(s);
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
    return kUISent;
}

uint32_t CUIProtocol::Begin()
{
    return Request(U::CReqBegin(*this), kUIWaitBegin);
}

uint32_t CUIProtocol::End()
{
    return Request(U::CReqEnd(*this), kUIWaitEnd);
}

uint32_t CUIProtocol::QueryInfo()
{
    return Request(U::CQryInfo(*this), kUIWaitInfo);
}

uint32_t CUIProtocol::SendProgress(int32_t value, int32_t display)
{
    U::CReqProgress msg(*this);
    msg.m_display = display;
    const bool known = display >= 0 && display < static_cast<int32_t>(U::kMaxDisplays);
    // Style 1 needs a display inside the table whose second value is above 1: a second value of 4
    // gives 1, while 1 or display -1 gives 0. The range test stands first so that the table is not
    // indexed with a bad number.
    msg.m_style = known && m_displays[display].second > 1 ? 1 : 0;
    msg.m_value = value;
    Tumo::CBitStreamO s = Stream();
    msg.Write(s);
    Send(s);
    return kUISent;
}

uint32_t CUIProtocol::Progress(int32_t value)
{
    if (m_state != kUIIdle)
        return kUIBusy;
    if (m_displayCount == 0)
        return kUINoDisplay;
    return SendProgress(value, 0);
}

uint32_t CUIProtocol::ProgressAt(int32_t value, int32_t display)
{
    if (m_state != kUIIdle)
        return kUIBusy;
    return SendProgress(value, display);
}

uint32_t CUIProtocol::SendText(const wxString& text, int32_t display)
{
    std::string bytes;
    if (!Tumo::WideToWindows1252(text.ToStdWstring(), bytes))
        bytes.clear();
    U::CReqText msg(*this);
    msg.m_display = display;
    msg.SetText(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tumo::CBitStreamO s = Stream();
    msg.Write(s);
    Send(s);
    return kUISent;
}

uint32_t CUIProtocol::Text(const wxString& text)
{
    if (m_state != kUIIdle)
        return kUIBusy;
    if (m_displayCount == 0)
        return kUINoDisplay;
    return SendText(text, 0);
}

uint32_t CUIProtocol::TextAt(const wxString& text, int32_t display)
{
    if (m_state != kUIIdle)
        return kUIBusy;
    return SendText(text, display);
}

int32_t CUIProtocol::SendAndWait(Tumo::CBitStreamO& stream)
{
    const int32_t result = Send(stream);
    StartTimeout(Kivo::Port::kReplyTimeoutMs);
    return result;
}

void CUIProtocol::FailWaiting()
{
    // The state is saved and reset before the callback, so the listener may start its next request
    // from inside it. When nothing was waiting, the switch falls to its default and no one is
    // called.
    const int32_t waited = m_state;
    m_state = kUIIdle;
    StopTimeout();
    if (!m_listener)
        return;
    switch (waited) {
    case kUIWaitBegin: m_listener->OnBeginFinished(1); break;
    case kUIWaitEnd: m_listener->OnEndFinished(1); break;
    case kUIWaitInfo: m_listener->OnInfoFinished(1, 0, m_displays); break;
    default: break;
    }
}

void CUIProtocol::OnPortError(const Tumo::Port::SPortError&)
{
    if (m_state != kUIIdle)
        FailWaiting();
}

void CUIProtocol::OnTimeout()
{
    FailWaiting();
}

void CUIProtocol::OnMessage(const U::CAckBegin& msg)
{
    // An answer to another request, or one after the time-out, is dropped here without stopping
    // the timer of the request now waiting.
    if (m_state != kUIWaitBegin)
        return;
    StopTimeout();
    m_state = kUIIdle;
    if (m_listener)
        m_listener->OnBeginFinished(msg.m_status != 0 ? 1 : 0);
}

void CUIProtocol::OnMessage(const U::CAckEnd& msg)
{
    if (m_state != kUIWaitEnd)
        return;
    StopTimeout();
    m_state = kUIIdle;
    if (m_listener)
        m_listener->OnEndFinished(msg.m_status != 0 ? 1 : 0);
}

void CUIProtocol::OnMessage(const U::CRpyInfo& msg)
{
    if (m_state != kUIWaitInfo)
        return;
    StopTimeout();
    m_state = kUIIdle;
    // A refused query keeps the count and table of the last good reply; the listener is given a
    // count of 0 with that table.
    if (msg.m_status != 0) {
        if (m_listener)
            m_listener->OnInfoFinished(1, 0, m_displays);
        return;
    }
    m_displayCount = msg.m_count;
    // Entries past the new count are reset: if 1 display follows a reply of 2, index 1 no longer
    // holds the old one.
    for (uint32_t i = 0; i < U::kMaxDisplays; ++i)
        m_displays[i] = i < msg.m_count ? msg.m_displays[i] : SDisplay{};
    if (m_listener)
        m_listener->OnInfoFinished(0, m_displayCount, m_displays);
}

}  // namespace Kivo::Protocol::UI
