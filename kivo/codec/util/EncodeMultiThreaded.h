#pragma once
// Runs an encode: one job per stroke on the worker pool, then one job that writes the end of
// the file, closes and renames it; the GUI thread only starts them and hears their reports.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/util/EncodeItem.h"
#include "kivo/codec/util/EncodeNotify.h"
#include "kivo/codec/util/ProgressEx.h"
#include "kivo/thread/MultiThreadBase.h"
#include "kivo/thread/ThreadBase.h"

namespace Kivo::Codec::Util {

class DUzoOutputVaskFile;

// One stroke's job. The worker writes only m_result; the GUI thread reads it after the
// job's end was reported.
struct SEncodeJob {
    int32_t m_index = 0;
    CSmpEncode* m_encoder = nullptr;        // the runner's
    int32_t m_result = 1;
    const VR1::SStrokeSettings* m_settings = nullptr;  // the item's
    CSmpStream* m_input = nullptr;                     // the item's
};

// Lets the runner's destructor wait for strokes still being coded, and keeps jobs that
// start after it from touching anything.
class CEncodeRunState {
public:
    // Worker thread: false once the runner is gone.
    bool Enter();
    void Leave();
    // GUI thread: no job enters afterwards; returns once none is inside.
    void Abandon();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_inside = 0;
    bool m_abandoned = false;
};

// The strokes of one run; each worker takes the next one not yet taken.
struct SEncodeQueue {
    std::vector<SEncodeJob*> jobs;  // the runner's
    std::atomic<uint32_t> next{0};
};

// One worker: codes the stroke it was started with, then takes the next ones until none
// is left, a stroke fails or a stop is asked for. Each stroke coded is posted as progress
// (its index in the run).
class CEncodeStrokeThread : public Kivo::Thread::CThreadBase {
public:
    // Takes its first stroke from the queue now.
    CEncodeStrokeThread(std::shared_ptr<SEncodeQueue> queue, std::shared_ptr<CEncodeRunState> state)
        : m_queue(std::move(queue)), m_state(std::move(state)), m_first(m_queue->next.fetch_add(1))
    {
    }
    // 0, or 2 with the failed stroke's job (GetJob) holding the failure code.
    int32_t Run() override;
    // The stroke that failed, or null.
    SEncodeJob* GetJob() const { return m_failed; }

private:
    // 0, or 2 with the job's result set to the failure code.
    static int32_t Code(SEncodeJob& job);

    std::shared_ptr<SEncodeQueue> m_queue;
    std::shared_ptr<CEncodeRunState> m_state;
    uint32_t m_first;
    SEncodeJob* m_failed = nullptr;
};

class CEncodeMultiThreaded;

// The last job of a run: finishes the file (Finish, then Cleanup when that failed) off the
// event-loop thread, where closing and syncing a large file would stall the window.
class CEncodeFinishThread : public Kivo::Thread::CThreadBase {
public:
    CEncodeFinishThread(CEncodeMultiThreaded& runner, std::shared_ptr<CEncodeRunState> state)
        : m_runner(runner), m_state(std::move(state))
    {
    }
    // Always 0: the finish's own result is GetResult, read once the job's end was reported.
    int32_t Run() override;
    int32_t GetResult() const { return m_result; }

private:
    CEncodeMultiThreaded& m_runner;
    std::shared_ptr<CEncodeRunState> m_state;
    int32_t m_result = 1;
};

class CEncodeMultiThreaded : public Kivo::Thread::CMultiThreadBase {
public:
    CEncodeMultiThreaded(const CodecVersion& version, const wxString& outputPath, IProgress* progress,
                         INotifyEncode* notify);
    ~CEncodeMultiThreaded() override;

    // 0 when the jobs were started (OnEncodeFinished follows, once), else the result code
    // (nothing follows). The input and items must outlive the report.
    int32_t Start(VR1::SSmpFile& input, EncodeItemList& items);
    // Aborts a running encode with result 7; ignored once the file is being finished.
    void Cancel();
    // Concurrent jobs; 0 for the processor count.
    void SetMaxThreads(int maxThreads) { m_maxThreads = maxThreads; }
    bool IsRunning() const { return m_running; }
    // The strokes are coded and the finish job writes the file.
    bool IsFinishing() const { return m_finishing; }

    const wxString& GetOutputPath() const { return m_outputPath; }
    // The precision each coded stroke ended at, by stroke id (filled as jobs end).
    const std::map<int32_t, int32_t>& GetFinalPrecisions() const { return m_precisions; }

    void OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* job) override;

protected:
    Kivo::Thread::CThreadBase* CreateJob(uint32_t index) override;
    void OnJobDone(Kivo::Thread::CThreadBase* job) override;
    void OnJobProgress(Kivo::Thread::CThreadBase* job, long value) override;
    void OnAllJobsDone() override;
    void OnJobFailed(Kivo::Thread::CThreadBase* job) override;
    void OnAborted(int32_t result) override;

    // Opens the output and writes the header sections: 0 or a result code.
    virtual int32_t Prepare(VR1::SSmpFile& input) = 0;
    // Writes the finished file: 0 or a result code.
    virtual int32_t Finish() = 0;
    // Drops the output after a failure; returns the result.
    virtual int32_t Cleanup(int32_t result) = 0;
    // Prepare, Finish and Cleanup run on the event-loop thread, except that Finish and a
    // Cleanup after it run on the finish job's thread while IsFinishing.

    // For a derived destructor: no job runs or starts afterwards, so what the jobs use may go.
    void AbandonJobs();
    virtual DUzoOutputVaskFile* GetOutputFile() = 0;

    CSmpEncode* GetEncoder() const { return m_encoder.get(); }
    const CProgressEx* GetProgress() const { return m_progress.get(); }

    CodecVersion m_version;
    wxString m_outputPath;

private:
    friend class CEncodeFinishThread;

    void DropRun();
    void Report(int32_t result);
    // Finish, and Cleanup when it failed: the result.
    int32_t FinishFile();

    INotifyEncode* m_notify;
    IProgress* m_progressListener;
    std::unique_ptr<CSmpEncode> m_encoder;
    std::unique_ptr<CProgressEx> m_progress;
    uint32_t m_done = 0;
    uint32_t m_jobTotal = 0;
    EncodeItemList* m_items = nullptr;
    std::vector<std::unique_ptr<SEncodeJob>> m_jobs;
    std::shared_ptr<SEncodeQueue> m_queue;
    std::shared_ptr<CEncodeRunState> m_state = std::make_shared<CEncodeRunState>();
    std::map<int32_t, int32_t> m_precisions;
    int m_maxThreads = 0;
    bool m_running = false;
    bool m_finishing = false;
};

}  // namespace Kivo::Codec::Util
