#pragma once
// Worker jobs delete themselves on their own threads after the runner let them go; the
// tool waits for them before it returns, so that the toolkit's clean-up at exit never
// meets a thread still winding down.

#include <chrono>

#include <wx/utils.h>

#include "kivo/thread/ThreadBase.h"

namespace VaskTool {

inline void WaitForWorkerJobs()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Kivo::Thread::CThreadBase::GetLiveCount() > 0 && std::chrono::steady_clock::now() < deadline)
        wxMilliSleep(1);
    // The last one may still be leaving its thread's entry.
    wxMilliSleep(5);
}

}  // namespace VaskTool
