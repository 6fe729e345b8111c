/*
 * Renders a list of strokes piece by piece, so that the thread running the timer is held for one
 * piece at a time. Each timer shot enters Notify, which calls RenderStep for the current job and
 * arms the timer again while the job then current is unfinished. RenderStep stays with a job until
 * it is complete, tells the owner, and lets Advance choose the next one.
 */
#include "audio/StrokeRenderer.h"

#include <algorithm>

namespace NAudio {

namespace {

// Stands in when there is no current job; its rendered and target are both -1, so it counts as
// finished.
const SRenderJob kEmptyJob;

}  // namespace

CStrokeRenderer::CStrokeRenderer(IStrokeRenderer* owner)
    : m_owner(owner), m_timer(Kivo::GetClock().CreateTimer([this] { Notify(); }))
{
}

CStrokeRenderer::~CStrokeRenderer()
{
    m_timer->Stop();
}

// A play end of 48000 gives a target of 48000 with an active loop and 49024 without one, both
// capped at kMaxRenderFrames.
SRenderJob CStrokeRenderer::MakeJob(const std::shared_ptr<CAStroke>& stroke)
{
    SRenderJob j;
    j.stroke = stroke;
    j.strokeId = int(stroke->GetStrokeId());
    j.rendered = 0;
    j.readPos = 0;
    int64_t target = std::min<int64_t>(stroke->GetPlayEndFrame(), kMaxRenderFrames);
    if (!stroke->IsLoopActive())
        target = std::min<int64_t>(target + 1024, kMaxRenderFrames);
    // A play end at or before frame 0 leaves nothing to render: the job is finished.
    j.target = int(std::max<int64_t>(target, 0));
    return j;
}

const SRenderJob& CStrokeRenderer::CurrentJob() const
{
    // Remove leaves m_current as it is, so the index can lie past the end of the list.
    if (m_current >= 0 && m_current < int(m_jobs.size()))
        return m_jobs[m_current];
    return kEmptyJob;
}

void CStrokeRenderer::Arm()
{
    if (!m_timer->IsRunning())
        m_timer->StartOnce(kRenderTimerMs);
}

void CStrokeRenderer::Add(const std::shared_ptr<CAStroke>& stroke)
{
    m_jobs.push_back(MakeJob(stroke));
    if (m_enabled)
        Arm();
}

// Starts the stroke's job over from frame 0 and, when enabled, renders the first piece at once
// instead of waiting for the timer.
void CStrokeRenderer::Restart(const std::shared_ptr<CAStroke>& stroke)
{
    const int id = int(stroke->GetStrokeId());
    if (CurrentJob().strokeId != id) {
        const int found = FindJob(id);
        if (found < 0) {  // not listed: a new job, never another stroke's
            Add(stroke);
            return;
        }
        m_current = found;
    }
    m_jobs[m_current] = MakeJob(stroke);
    if (m_enabled) {
        Arm();
        RenderStep();
    }
}

int CStrokeRenderer::FindJob(int strokeId) const
{
    // A stroke has one job. The cache restarts its strokes in the jobs' order, so the
    // search starts after the current job.
    const int count = int(m_jobs.size());
    const int from = m_current >= 0 && m_current < count ? m_current + 1 : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (from + k) % count;
        if (m_jobs[size_t(i)].strokeId == strokeId)
            return i;
    }
    return -1;
}

void CStrokeRenderer::Remove(const std::shared_ptr<CAStroke>& stroke)
{
    const int id = int(stroke->GetStrokeId());
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [id](const SRenderJob& j) { return j.strokeId == id; });
    if (it != m_jobs.end())
        m_jobs.erase(it);
}

void CStrokeRenderer::SetEnabled(bool on)
{
    m_enabled = on;
    if (on)
        Arm();
    else if (m_timer->IsRunning())
        m_timer->Stop();
}

void CStrokeRenderer::RenderStep()
{
    if (m_current >= 0 && m_current < int(m_jobs.size())) {
        SRenderJob& j = m_jobs[m_current];
        if (j.strokeId != -1 && !j.IsFinished()) {
            // A target of 49024 takes three steps: 16384, 16384 and 16256 frames.
            const int n = std::clamp(j.target - j.rendered, 0, kRenderStepFrames);
            CAStroke& s = *j.stroke;
            if (j.rendered == 0)
                s.Reserve({0, j.target});
            s.Seek(s.GetChannelCount() == 1 ? 0 : -1, j.readPos);
            s.Read(n, m_scratch.data());
            s.EndRead();
            j.rendered += n;
            j.readPos += n;
            if (!j.IsFinished())
                return;
            // The fade stage holds every frame a read asks for now: what the stages before
            // it hold is only needed again after a change.
            s.ReleaseSourceMemory();
            // The owner may add jobs from this call, which can move the list's storage, so j is
            // not used afterwards.
            m_owner->OnStrokeRendered();
        }
    }
    Advance();
}

void CStrokeRenderer::Advance()
{
    const int count = int(m_jobs.size());
    if (count == 0)
        return;
    // One round at most: with four jobs and job 2 current, it checks 2, 3, 0 and 1, then stops on
    // 2 again. Landing on a finished job is what ends the timer chain in Notify.
    const int stop = m_current >= 0 ? std::min(count - 1, m_current) : 0;
    for (;;) {
        if (!CurrentJob().IsFinished())
            return;
        m_current = (m_current + 1) % count;
        if (m_current == stop)
            return;
    }
}

void CStrokeRenderer::Notify()
{
    RenderStep();
    if (CurrentJob().IsFinished())
        return;
    m_enabled = true;
    Arm();
}

}  // namespace NAudio
