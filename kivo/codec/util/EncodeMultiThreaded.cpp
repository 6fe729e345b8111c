#include "kivo/codec/util/EncodeMultiThreaded.h"

#include <algorithm>

#include <wx/thread.h>

#include "kivo/codec/Encode.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/thread/ThreadHandler.h"

namespace Kivo::Codec::Util {

bool CEncodeRunState::Enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_abandoned)
        return false;
    ++m_inside;
    return true;
}

void CEncodeRunState::Leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_inside;
    }
    m_idle.notify_all();
}

void CEncodeRunState::Abandon()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_abandoned = true;
    m_idle.wait(lock, [this] { return m_inside == 0; });
}

int32_t CEncodeStrokeThread::Code(SEncodeJob& job)
{
    int32_t rc = 0;
    try {
        job.m_input->Acquire();
        job.m_encoder->EncodeStroke(*job.m_settings, *job.m_input);
        job.m_result = kEncodeSucceeded;
    } catch (CSmpEncode::EException e) {
        job.m_result = EncodeExceptionResult(e);
        rc = 2;
    } catch (...) {
        job.m_result = kEncodeFailed;
        rc = 2;
    }
    job.m_input->Release();
    return rc;
}

int32_t CEncodeStrokeThread::Run()
{
    if (!m_state->Enter())
        return kEncodeFailed;
    int32_t rc = 0;
    // The started stroke is always coded; the next ones are taken here, without a round
    // trip through the event loop, until a stop is asked for.
    for (uint32_t index = m_first; index < m_queue->jobs.size(); index = m_queue->next.fetch_add(1)) {
        if (index != m_first && IsStopRequested())
            break;
        SEncodeJob& job = *m_queue->jobs[index];
        rc = Code(job);
        if (rc != 0) {
            m_failed = &job;
            break;
        }
        PostProgress(static_cast<long>(index));
    }
    m_state->Leave();
    return rc;
}

int32_t CEncodeFinishThread::Run()
{
    if (!m_state->Enter())
        return 0;  // the runner is gone; its destructor dropped the unfinished file
    m_result = m_runner.FinishFile();
    m_state->Leave();
    return 0;
}

CEncodeMultiThreaded::CEncodeMultiThreaded(const CodecVersion& version, const wxString& outputPath,
                                           IProgress* progress, INotifyEncode* notify)
    : m_version(version),
      m_outputPath(outputPath),
      m_notify(notify),
      m_progressListener(progress),
      m_progress(std::make_unique<CProgressEx>(progress))
{
}

CEncodeMultiThreaded::~CEncodeMultiThreaded()
{
    // Jobs cut off from a deleted pool still run: nothing they use goes before they end.
    DeleteThreadHandler();
    m_state->Abandon();
}

int32_t CEncodeMultiThreaded::Start(VR1::SSmpFile& input, EncodeItemList& items)
{
    m_items = &items;
    m_finishing = false;
    m_done = 0;
    m_precisions.clear();
    m_jobTotal = static_cast<uint32_t>(items.size());
    if (!m_progress)
        m_progress = std::make_unique<CProgressEx>(m_progressListener);
    SEncodeSettings settings;
    settings.precision = 14;
    settings.order0Only = 0;
    settings.fixedWidth = 0;
    settings.scalingMode = 2;
    m_encoder.reset(m_version.CreateEncoder(settings, *m_progress));
    m_jobs.clear();
    m_queue = std::make_shared<SEncodeQueue>();
    for (uint32_t i = 0; i < m_jobTotal; ++i) {
        auto job = std::make_unique<SEncodeJob>();
        job->m_index = static_cast<int32_t>(i);
        job->m_encoder = m_encoder.get();
        job->m_settings = items[i]->m_settings;
        job->m_input = items[i]->m_input;
        m_queue->jobs.push_back(job.get());
        m_jobs.push_back(std::move(job));
    }
    // One worker per thread allowed, each taking strokes until none is left.
    const int limit = Kivo::Thread::CThreadHandler::ComputeLimit(m_maxThreads, wxThread::GetCPUCount());
    CreateThreadHandler(std::min(m_jobTotal, static_cast<uint32_t>(limit)), m_maxThreads);
    const int32_t prepared = Prepare(input);
    if (prepared != kEncodeSucceeded) {
        DropRun();
        DeleteThreadHandler();
        return Cleanup(prepared);
    }
    m_running = true;
    // A thread that cannot be created aborts with -1 through the timer.
    StartJobs();
    return kEncodeSucceeded;
}

void CEncodeMultiThreaded::Cancel()
{
    // The finish cannot be taken back half way: its result is reported as it comes.
    if (m_running && !m_finishing)
        AbortJobs(kEncodeCancelled);
}

void CEncodeMultiThreaded::AbandonJobs()
{
    DeleteThreadHandler();
    m_state->Abandon();
}

Kivo::Thread::CThreadBase* CEncodeMultiThreaded::CreateJob(uint32_t index)
{
    if (index >= GetJobCount() || !m_queue)
        return nullptr;
    return new CEncodeStrokeThread(m_queue, m_state);
}

void CEncodeMultiThreaded::OnJobDone(Kivo::Thread::CThreadBase*)
{
    // A worker ended with no stroke left: its strokes were counted as they were coded.
}

void CEncodeMultiThreaded::OnJobProgress(Kivo::Thread::CThreadBase*, long value)
{
    if (!m_running || value < 0 || static_cast<size_t>(value) >= m_jobs.size())
        return;
    ++m_done;
    const SEncodeJob& done = *m_jobs[static_cast<size_t>(value)];
    if (auto* coder = dynamic_cast<VR1::CEncode*>(m_encoder.get()))
        if (const VR1::SStrokeEncode* coded = coder->GetStroke(done.m_settings->m_strokeId))
            m_precisions[done.m_settings->m_strokeId] = coded->finalPrecision;
    if (m_progressListener && m_jobTotal != 0)
        m_progressListener->OnPercent(static_cast<uint32_t>(uint64_t(m_done) * 100 / m_jobTotal));
}

void CEncodeMultiThreaded::OnAllJobsDone()
{
    // A pending abort wins over the jobs that still ended well.
    if (!m_running || IsAbortPending() || m_finishing)
        return;
    m_finishing = true;
    Kivo::Thread::CThreadHandler* handler = GetThreadHandler();
    if (handler && handler->Start(new CEncodeFinishThread(*this, m_state)) == 0)
        return;
    // No thread for the finish: it runs here.
    m_finishing = false;
    Report(FinishFile());
}

int32_t CEncodeMultiThreaded::FinishFile()
{
    const int32_t result = Finish();
    if (result != kEncodeSucceeded)
        Cleanup(result);
    return result;
}

void CEncodeMultiThreaded::OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* job)
{
    if (auto* finish = dynamic_cast<CEncodeFinishThread*>(job)) {
        m_finishing = false;
        Report(finish->GetResult());
        return;
    }
    CMultiThreadBase::OnJobFinished(result, job);
}

void CEncodeMultiThreaded::OnJobFailed(Kivo::Thread::CThreadBase* job)
{
    // A worker that found its runner gone failed without a stroke of its own.
    auto* stroke = dynamic_cast<CEncodeStrokeThread*>(job);
    AbortJobs(stroke && stroke->GetJob() ? stroke->GetJob()->m_result : kEncodeFailed);
}

void CEncodeMultiThreaded::OnAborted(int32_t result)
{
    if (!m_running)
        return;
    DropRun();
    Cleanup(result);
    Report(result);
}

void CEncodeMultiThreaded::DropRun()
{
    m_encoder.reset();
    m_jobs.clear();
    m_queue.reset();
    m_progress.reset();
    m_jobTotal = 0;
}

void CEncodeMultiThreaded::Report(int32_t result)
{
    m_running = false;
    if (m_notify)
        m_notify->OnEncodeFinished(result);
}

}  // namespace Kivo::Codec::Util
