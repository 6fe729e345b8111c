// A process that shuts the toolkit down while a job's thread is still on its way out: the
// shut-down must wait until the thread has left, or the thread runs the toolkit's thread
// and logging code after their clean-up (a crash or a hang at exit).
#include <cstdio>
#include <wx/init.h>
#include <wx/module.h>

#include "kivo/thread/ThreadBase.h"
#include "kivo/thread/ThreadHandler.h"
#include "tests/support/Gate.h"

namespace {

using Kivo::Thread::CThreadBase;
using Kivo::Thread::CThreadHandler;

VaskTest::CGate g_running;
VaskTest::CGate g_leave;

class CLingeringJob : public CThreadBase {
public:
    int32_t Run() override
    {
        g_running.Open();
        g_leave.Wait();
        return 0;
    }
};

class CNoListener : public Kivo::Thread::IThreadHandler {
public:
    void OnJobFinished(int32_t, CThreadBase*) override {}
    void OnAllStopped() override {}
};

}  // namespace

// Lets the job return only once the toolkit has begun to shut down, just before the jobs'
// own exit step (cleaned up before the modules it depends on).
class CLeaveAtExitModule : public wxModule {
public:
    CLeaveAtExitModule() { AddDependency("CJobExitModule"); }
    bool OnInit() override { return true; }
    void OnExit() override { g_leave.Open(); }

private:
    wxDECLARE_DYNAMIC_CLASS(CLeaveAtExitModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(CLeaveAtExitModule, wxModule);

int main(int argc, char** argv)
{
    {
        wxInitializer init(argc, argv);
        if (!init.IsOk()) {
            std::fputs("the toolkit did not start\n", stderr);
            return 2;
        }
        CNoListener listener;
        auto* handler = new CThreadHandler(1, &listener);
        if (handler->Start(new CLingeringJob) != 0) {
            std::fputs("the job did not start\n", stderr);
            return 2;
        }
        g_running.Wait();
        // The handler goes while the job runs: the job ends on its own after Run.
        delete handler;
    }
    if (CThreadBase::GetLiveCount() != 0) {
        std::fputs("a job's thread was still running after the toolkit had shut down\n", stderr);
        return 1;
    }
    return 0;
}
