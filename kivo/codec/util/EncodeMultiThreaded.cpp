#include "kivo/codec/util/EncodeMultiThreaded.h"

#include "kivo/codec/Encode.h"
#include "kivo/codec/util/EncodeResult.h"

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

int32_t CEncodeStrokeThread::Run()
{
    if (!m_state->Enter())
        return kEncodeFailed;
    int32_t rc = 0;
    try {
        m_job->m_input->Acquire();
        m_job->m_encoder->EncodeStroke(*m_job->m_settings, *m_job->m_input);
        m_job->m_result = kEncodeSucceeded;
    } catch (CSmpEncode::EException e) {
        m_job->m_result = EncodeExceptionResult(e);
        rc = 2;
    } catch (...) {
        m_job->m_result = kEncodeFailed;
        rc = 2;
    }
    m_job->m_input->Release();
    m_state->Leave();
    return rc;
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
    for (uint32_t i = 0; i < m_jobTotal; ++i) {
        auto job = std::make_unique<SEncodeJob>();
        job->m_index = static_cast<int32_t>(i);
        job->m_encoder = m_encoder.get();
        job->m_settings = items[i]->m_settings;
        job->m_input = items[i]->m_input;
        m_jobs.push_back(std::move(job));
    }
    CreateThreadHandler(m_jobTotal, m_maxThreads);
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
    if (m_running)
        AbortJobs(kEncodeCancelled);
}

Kivo::Thread::CThreadBase* CEncodeMultiThreaded::CreateJob(uint32_t index)
{
    if (index >= m_jobs.size())
        return nullptr;
    return new CEncodeStrokeThread(m_jobs[index].get(), m_state);
}

void CEncodeMultiThreaded::OnJobDone(Kivo::Thread::CThreadBase* job)
{
    ++m_done;
    auto* stroke = dynamic_cast<CEncodeStrokeThread*>(job);
    auto* coder = dynamic_cast<VR1::CEncode*>(m_encoder.get());
    if (stroke && coder)
        if (const VR1::SStrokeEncode* coded = coder->GetStroke(stroke->GetJob()->m_settings->m_strokeId))
            m_precisions[stroke->GetJob()->m_settings->m_strokeId] = coded->finalPrecision;
    if (m_progressListener && m_jobTotal != 0)
        m_progressListener->OnPercent(static_cast<uint32_t>(uint64_t(m_done) * 100 / m_jobTotal));
}

void CEncodeMultiThreaded::OnAllJobsDone()
{
    // A pending abort wins over the jobs that still ended well.
    if (!m_running || IsAbortPending())
        return;
    const int32_t result = Finish();
    if (result != kEncodeSucceeded)
        Cleanup(result);
    Report(result);
}

void CEncodeMultiThreaded::OnJobFailed(Kivo::Thread::CThreadBase* job)
{
    auto* stroke = dynamic_cast<CEncodeStrokeThread*>(job);
    AbortJobs(stroke ? stroke->GetJob()->m_result : kEncodeFailed);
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
