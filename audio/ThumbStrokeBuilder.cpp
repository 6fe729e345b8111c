#include "audio/ThumbStrokeBuilder.h"

#include <condition_variable>
#include <mutex>

#include "kivo/thread/ThreadBase.h"
#include "kivo/thread/ThreadHandler.h"

namespace NAudio {

namespace {

// What one build reads and makes. The worker only touches it between its start and its
// finished event, and gives its reference back before it reports having left, so the
// stroke copy is released on the GUI thread.
struct SBuild {
    std::shared_ptr<CAStroke> stroke;
    SRenderSettings settings;
    double x = 0.0;
    std::shared_ptr<CAThumbStroke> result;
};

// Set once the worker has left the build (it holds nothing of it any more).
struct SLeft {
    std::mutex mutex;
    std::condition_variable wake;
    bool left = false;
};

class CBuildJob : public Kivo::Thread::CThreadBase {
public:
    CBuildJob(std::shared_ptr<SBuild> build, std::shared_ptr<SLeft> left)
        : m_build(std::move(build)), m_left(std::move(left))
    {
    }

    int32_t Run() override
    {
        m_build->result = std::make_shared<CAThumbStroke>(m_build->stroke, m_build->settings, m_build->x);
        m_build.reset();
        {
            std::lock_guard<std::mutex> lock(m_left->mutex);
            m_left->left = true;
        }
        m_left->wake.notify_all();
        return 0;
    }

private:
    std::shared_ptr<SBuild> m_build;
    const std::shared_ptr<SLeft> m_left;
};

}  // namespace

class CThumbStrokeBuilder::CImpl : public Kivo::Thread::CThreadHandler, private Kivo::Thread::IThreadHandler {
public:
    CImpl() : CThreadHandler(1, this) {}

    ~CImpl() override
    {
        if (m_left) {
            std::unique_lock<std::mutex> lock(m_left->mutex);
            m_left->wake.wait(lock, [this] { return m_left->left; });
        }
        // Cut a job that has not reported yet off from this handler while it is still whole:
        // its finished notice must not reach a handler in the middle of its destruction.
        EndAll();
    }

    bool Request(std::shared_ptr<SBuild> build, TDone done)
    {
        m_next = std::move(build);
        m_nextDone = std::move(done);
        return m_running ? true : StartNext();
    }

    void Cancel()
    {
        m_next.reset();
        m_nextDone = nullptr;
        m_runningDone = nullptr;
    }

    bool IsPending() const { return m_next || m_runningDone; }

private:
    bool StartNext()
    {
        auto left = std::make_shared<SLeft>();
        if (Start(new CBuildJob(m_next, left)) != 0) {
            Cancel();
            return false;
        }
        m_running = std::move(m_next);
        m_runningDone = std::move(m_nextDone);
        m_nextDone = nullptr;
        m_left = std::move(left);
        return true;
    }

    void OnJobFinished(int32_t, Kivo::Thread::CThreadBase*) override
    {
        const std::shared_ptr<SBuild> build = std::move(m_running);
        TDone done = std::move(m_runningDone);
        m_running.reset();
        m_runningDone = nullptr;
        m_left.reset();
        if (m_next) {
            // A newer request replaced this one while it ran.
            StartNext();
            return;
        }
        if (done && build)
            done(build->result);
    }

    void OnAllStopped() override {}

    std::shared_ptr<SBuild> m_running;
    TDone m_runningDone;
    std::shared_ptr<SLeft> m_left;
    std::shared_ptr<SBuild> m_next;
    TDone m_nextDone;
};

CThumbStrokeBuilder::CThumbStrokeBuilder() : m_impl(std::make_unique<CImpl>()) {}

CThumbStrokeBuilder::~CThumbStrokeBuilder() = default;

bool CThumbStrokeBuilder::Request(std::shared_ptr<CAStroke> copy, const SRenderSettings& settings, double x,
                                  TDone done)
{
    auto build = std::make_shared<SBuild>();
    build->stroke = std::move(copy);
    build->settings = settings;
    build->x = x;
    return m_impl->Request(std::move(build), std::move(done));
}

void CThumbStrokeBuilder::Cancel() { m_impl->Cancel(); }

bool CThumbStrokeBuilder::IsPending() const { return m_impl->IsPending(); }

}  // namespace NAudio
