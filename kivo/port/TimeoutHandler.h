#pragma once
// The reply timer every protocol client derives from: one-shot, armed after a send,
// stopped when the awaited reply arrives; its expiry calls OnTimeout. The Ex form adds
// an independent one-shot poll timer. Both run on the clock seam, so tests drive them
// with a manual clock. GUI thread only.

#include <memory>

#include "kivo/app/Clock.h"

namespace Kivo::Port {

class CTimeoutHandler {
public:
    CTimeoutHandler();
    CTimeoutHandler(const CTimeoutHandler&) = delete;
    CTimeoutHandler& operator=(const CTimeoutHandler&) = delete;
    virtual ~CTimeoutHandler();

    // Starts the reply timer for that time; a running timer starts over from the full time.
    bool StartTimeout(int milliseconds);
    // Stops the timer when it runs; nothing otherwise.
    void StopTimeout();
    bool IsTimeoutRunning() const;

    // The reply timer expired (once per start). The handler may be destroyed inside it.
    virtual void OnTimeout() = 0;

private:
    std::unique_ptr<ITimer> m_timer;
};

class CTimeoutHandlerEx : public CTimeoutHandler {
public:
    CTimeoutHandlerEx();
    ~CTimeoutHandlerEx() override;

    // False, leaving its expiry unchanged, while the poll timer runs; else starts it.
    bool StartPollTimer(int milliseconds);
    void StopPollTimer();
    bool IsPollTimerRunning() const;

    virtual void OnPollTimer() = 0;

private:
    std::unique_ptr<ITimer> m_poll;
};

}  // namespace Kivo::Port
