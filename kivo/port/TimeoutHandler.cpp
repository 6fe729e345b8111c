/*
 * Wraps one-shot clock timers whose expiry calls the derived class's OnTimeout or OnPollTimer. The
 * two differ on a repeated start: the reply timer begins again, the poll timer refuses.
 */
#include "kivo/port/TimeoutHandler.h"

namespace Kivo::Port {

CTimeoutHandler::CTimeoutHandler() : m_timer(GetClock().CreateTimer([this] { OnTimeout(); })) {}

CTimeoutHandler::~CTimeoutHandler() = default;

bool CTimeoutHandler::StartTimeout(int milliseconds)
{
    m_timer->StartOnce(milliseconds);
    return m_timer->IsRunning();
}

void CTimeoutHandler::StopTimeout()
{
    if (m_timer->IsRunning())
        m_timer->Stop();
}

bool CTimeoutHandler::IsTimeoutRunning() const
{
    return m_timer->IsRunning();
}

CTimeoutHandlerEx::CTimeoutHandlerEx() : m_poll(GetClock().CreateTimer([this] { OnPollTimer(); })) {}

CTimeoutHandlerEx::~CTimeoutHandlerEx() = default;

bool CTimeoutHandlerEx::StartPollTimer(int milliseconds)
{
    // Keeps repeated requests from pushing a poll back: with 750 ms started, a call after 700 ms
    // still leaves 50 ms.
    if (m_poll->IsRunning())
        return false;
    m_poll->StartOnce(milliseconds);
    return m_poll->IsRunning();
}

void CTimeoutHandlerEx::StopPollTimer()
{
    if (m_poll->IsRunning())
        m_poll->Stop();
}

bool CTimeoutHandlerEx::IsPollTimerRunning() const
{
    return m_poll->IsRunning();
}

}  // namespace Kivo::Port
