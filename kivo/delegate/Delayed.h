#pragma once
// A deferred call on the GUI thread: Start arms a one-shot timer of the installed clock
// (Kivo::GetClock()) and the call runs once when it fires. Starting again before it fires
// moves the deadline, so the call still runs once; Stop cancels it. GUI thread only.

#include <functional>
#include <memory>

#include "kivo/app/Clock.h"

namespace Kivo::Delegate {

class CDelayed {
public:
    explicit CDelayed(std::function<void()> call);
    template <class T>
    CDelayed(T* object, void (T::*method)()) : CDelayed([object, method] { (object->*method)(); })
    {
    }
    ~CDelayed();
    CDelayed(const CDelayed&) = delete;
    CDelayed& operator=(const CDelayed&) = delete;

    void Start(int milliseconds);
    void Stop();
    bool IsRunning() const;

private:
    std::function<void()> m_call;
    std::unique_ptr<Kivo::ITimer> m_timer;
};

}  // namespace Kivo::Delegate
