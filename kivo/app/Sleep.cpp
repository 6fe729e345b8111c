/*
 * Looks the sleeper up on each call, so installing or removing one changes the very next wait.
 */
#include "kivo/app/Sleep.h"

#include <chrono>
#include <thread>

#include "kivo/app/Services.h"

namespace Kivo {

void SleepMillis(int milliseconds)
{
    if (ISleeper* sleeper = TService<ISleeper>::Get()) {
        sleeper->SleepMillis(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Kivo
