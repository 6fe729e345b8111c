#include "kivo/delegate/Delayed.h"

namespace Kivo::Delegate {

CDelayed::CDelayed(std::function<void()> call)
    : m_call(std::move(call)), m_timer(Kivo::GetClock().CreateTimer([this] {
          // The call may delete this object: nothing here touches it afterwards.
          std::function<void()> call = m_call;
          call();
      }))
{
}

CDelayed::~CDelayed()
{
    m_timer->Stop();
}

void CDelayed::Start(int milliseconds)
{
    m_timer->StartOnce(milliseconds);
}

void CDelayed::Stop()
{
    m_timer->Stop();
}

bool CDelayed::IsRunning() const
{
    return m_timer->IsRunning();
}

}  // namespace Kivo::Delegate
