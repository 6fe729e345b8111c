#pragma once
// Runs a decode: the file's header sections are read and decoded on the GUI thread, then
// every map stroke is decoded by a job of its own on the worker pool, each job reading its
// stroke from the open file by position, so the jobs read in parallel.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStreamBridgeDecode.h"
#include "kivo/codec/UzoStream.h"
#include "kivo/codec/util/EncodeItem.h"
#include "kivo/codec/util/EncodeMultiThreaded.h"
#include "kivo/codec/util/InputVaskFile.h"
#include "kivo/codec/util/UzoStreamRef.h"
#include "kivo/thread/MultiThreadBase.h"
#include "kivo/thread/ThreadBase.h"

namespace Kivo::Codec::Util {

class INotifyDecode {
public:
    virtual ~INotifyDecode() = default;
    // GUI thread; once per decode whose Decode returned 0.
    virtual void OnDecodeFinished(int32_t result) = 0;
};

class CNotifyDecode : public INotifyDecode {
public:
    void OnDecodeFinished(int32_t) override {}
};

// The process-wide listener that hears nothing.
CNotifyDecode& GetEmptyDecodeNotify();

// One map stroke's job. Its streams and settings are made by the job on its worker thread,
// so that only running jobs hold memory; the GUI thread reads them once the job's end was
// reported.
class CDecodeData {
public:
    CDecodeData(int32_t strokeId, CSmpDecode* decoder, const DUzoInputVaskFile* file);
    virtual ~CDecodeData();
    CDecodeData(const CDecodeData&) = delete;
    CDecodeData& operator=(const CDecodeData&) = delete;

    // Worker thread: decodes the stroke; sets the result to 0, or 1 on any failure.
    void Decode();
    int32_t GetResult() const { return m_result; }
    int32_t GetStrokeId() const { return m_strokeId; }
    // Hand the decoded stroke over (null when it was not decoded).
    CSmpStreamBridgeDecode* TakeOutput() { return m_output.release(); }
    VR1::SStrokeSettings* TakeSettings() { return m_settings.release(); }

private:
    int32_t m_result = 1;
    CSmpDecode* m_decoder;  // the runner's
    int32_t m_strokeId;
    const DUzoInputVaskFile* m_file;  // the runner's
    std::unique_ptr<CSmpStreamBridgeDecode> m_output;
    std::unique_ptr<VR1::SStrokeSettings> m_settings;
};

class CDecodeStrokeThread : public Kivo::Thread::CThreadBase {
public:
    CDecodeStrokeThread(CDecodeData* data, std::shared_ptr<CEncodeRunState> state)
        : m_data(data), m_state(std::move(state))
    {
    }
    ~CDecodeStrokeThread() override;
    // 0, or 2 when the stroke failed (the job's result is then 1).
    int32_t Run() override;
    CDecodeData* GetData() const { return m_data; }

private:
    CDecodeData* m_data;  // not owned
    std::shared_ptr<CEncodeRunState> m_state;
};

class CDecodeMultiThreaded : public Kivo::Thread::CMultiThreadBase {
public:
    CDecodeMultiThreaded(const wxString& inputPath, INotifyDecode* notify);
    ~CDecodeMultiThreaded() override;

    // The version probed from the file (all zero until then, or when there is none).
    const CodecVersion& GetVersion() const { return m_version; }
    // Concurrent jobs; 0 for the processor count.
    void SetMaxThreads(int maxThreads) { m_maxThreads = maxThreads; }
    bool IsRunning() const { return m_running; }

protected:
    // Reads the file and its header sections into the record: 0, 2 (unreadable), 3 (no
    // known format) or MapResult of the header sections' result.
    int32_t ReadHeaderStep(VR1::SSmpFile& record);
    // One job per map stroke on the worker pool: 0 when they were started, else the result.
    int32_t StartStrokeJobs(EncodeItemList& items);

    Kivo::Thread::CThreadBase* CreateJob(uint32_t index) override;
    void OnJobDone(Kivo::Thread::CThreadBase*) override {}
    void OnAllJobsDone() override;
    void OnJobFailed(Kivo::Thread::CThreadBase* job) override;
    void OnAborted(int32_t result) override;

    // The header sections: 0 or a decode result code.
    virtual int32_t ReadHeaders(DUzoStream& content, VR1::SSmpFile& record);
    // The decoder's last step, after every stroke: 0 or a decode result code.
    virtual int32_t FinishDecode(DUzoStream& content, VR1::SSmpFile& record) = 0;
    // What a failed header step answers.
    virtual int32_t MapResult(int32_t code) = 0;
    // Forgets the decoder, the content and the jobs.
    void DropRun();
    CSmpDecode* GetDecoder() const { return m_decoder.get(); }

private:
    void Report(int32_t result);

    wxString m_inputPath;
    std::unique_ptr<CSmpDecode> m_decoder;
    CodecVersion m_version;
    VR1::SSmpFile* m_record = nullptr;  // the caller's
    INotifyDecode* m_notify;
    EncodeItemList* m_items = nullptr;  // the caller's
    // The open file, read on demand; open until DropRun.
    std::unique_ptr<DUzoStreamFile> m_content;
    uint32_t m_contentSize = 0;
    std::vector<std::unique_ptr<CDecodeData>> m_jobs;
    std::shared_ptr<CEncodeRunState> m_state = std::make_shared<CEncodeRunState>();
    int m_maxThreads = 0;
    bool m_running = false;
    // A start that failed was answered by its return value: the abort reports nothing.
    bool m_reportAbort = true;
};

}  // namespace Kivo::Codec::Util
