#pragma once
// Background renderer of the stroke cache: renders every cached stroke completely, 16384
// frames per step on a 25 ms one-shot timer (GUI thread), one stroke after the other.

#include <memory>
#include <vector>

#include "audio/AStroke.h"
#include "kivo/app/Clock.h"

namespace NAudio {

class IStrokeRenderer {
public:
    virtual ~IStrokeRenderer() = default;
    // A stroke has been rendered completely.
    virtual void OnStrokeRendered() = 0;
};

// The renderer's one-shot timer comes from the runtime layer's clock (Kivo::GetClock()).
using IRenderTimer = Kivo::ITimer;

struct SRenderJob {
    std::shared_ptr<CAStroke> stroke;
    int strokeId = -1;
    int rendered = -1;
    int target = -1;
    int readPos = -1;
    bool IsFinished() const { return rendered == target; }
};

constexpr int kRenderStepFrames = 16384;
constexpr int kRenderTimerMs = 25;

class CStrokeRenderer {
public:
    // Takes its timer from the installed clock; the timer calls Notify.
    explicit CStrokeRenderer(IStrokeRenderer* owner);
    ~CStrokeRenderer();

    void Add(const std::shared_ptr<CAStroke>& stroke);
    void Restart(const std::shared_ptr<CAStroke>& stroke);
    void Remove(const std::shared_ptr<CAStroke>& stroke);
    void SetEnabled(bool on);
    // Renders the next piece of the current job, then moves on to an unfinished job.
    void RenderStep();
    // The timer fired.
    void Notify();

    bool IsEnabled() const { return m_enabled; }
    int GetCurrent() const { return m_current; }
    const std::vector<SRenderJob>& GetJobs() const { return m_jobs; }
    const SRenderJob& CurrentJob() const;
    bool IsTimerRunning() const { return m_timer->IsRunning(); }

    static SRenderJob MakeJob(const std::shared_ptr<CAStroke>& stroke);

private:
    void Arm();
    void Advance();
    // Index of the stroke's job, -1 when it has none.
    int FindJob(int strokeId) const;

    IStrokeRenderer* m_owner;
    std::unique_ptr<IRenderTimer> m_timer;
    std::vector<SRenderJob> m_jobs;
    int m_current = -1;
    bool m_enabled = true;
    // Receives the rendered frames (a step of stereo at most); never read. One per renderer,
    // so renderers on different threads never write the same memory.
    std::vector<float> m_scratch = std::vector<float>(2 * kRenderStepFrames);
};

}  // namespace NAudio
