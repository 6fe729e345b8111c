#include "kivo/codec/util/DecodeMultiThreaded.h"

#include <limits>

#include <wx/filename.h>

#include "kivo/codec/SectionStroke.h"
#include "kivo/codec/util/DecodeResult.h"
#include "kivo/codec/util/InputVaskFile.h"

namespace Kivo::Codec::Util {

CNotifyDecode& GetEmptyDecodeNotify()
{
    static CNotifyDecode empty;
    return empty;
}

CDecodeData::CDecodeData(int32_t strokeId, CSmpDecode* decoder, const DUzoInputVaskFile* file)
    : m_decoder(decoder), m_strokeId(strokeId), m_file(file)
{
}

CDecodeData::~CDecodeData() = default;

void CDecodeData::Decode()
{
    m_result = kDecodeFailed;
    try {
        DUzoStreamAt input(*m_file);
        m_settings = std::make_unique<VR1::SStrokeSettings>();
        m_output = std::make_unique<CSmpStreamBridgeDecode>();
        m_decoder->DecodeStroke(m_strokeId, input, *m_settings, *m_output);
        m_result = kDecodeSucceeded;
    } catch (...) {
        // Every failure of a stroke, the decoder's exception or another, gives 1.
        m_output.reset();
        m_settings.reset();
    }
}

CDecodeStrokeThread::~CDecodeStrokeThread() = default;

int32_t CDecodeStrokeThread::Run()
{
    if (!m_state->Enter())
        return 2;
    m_data->Decode();
    const int32_t rc = m_data->GetResult() == kDecodeSucceeded ? 0 : 2;
    m_state->Leave();
    return rc;
}

CDecodeMultiThreaded::CDecodeMultiThreaded(const wxString& inputPath, INotifyDecode* notify)
    : m_inputPath(inputPath), m_notify(notify)
{
}

CDecodeMultiThreaded::~CDecodeMultiThreaded()
{
    // Jobs cut off from a deleted pool may still be decoding: they end before the decoder,
    // the content and their records go.
    DeleteThreadHandler();
    m_state->Abandon();
    DropRun();
}

int32_t CDecodeMultiThreaded::ReadHeaderStep(VR1::SSmpFile& record)
{
    m_record = &record;
    DropRun();
    auto file = std::make_unique<DUzoInputVaskFile>(m_inputPath);
    if (!file->IsOpen())
        return kDecodeOpenFailed;
    const int64_t length = file->GetLength();
    // Positions in the byte streams are 32-bit.
    if (length < 0 || length > std::numeric_limits<int32_t>::max())
        return kDecodeOpenFailed;
    // The header sections are read on demand here; the stroke jobs read by position.
    m_content = std::make_unique<DUzoStreamFile>(std::move(file));
    m_contentSize = static_cast<uint32_t>(m_content->Flush());
    m_version = ProbeCodecVersion(*m_content);
    if (m_version.format == 0) {
        DropRun();
        return kDecodeUnknownFormat;
    }
    const wxString name = wxFileName(m_inputPath).GetName();
    m_decoder.reset(m_version.CreateDecoder(name.ToAscii('_')));
    const int32_t rc = ReadHeaders(*m_content, record);
    if (rc != kDecodeSucceeded) {
        DropRun();
        return MapResult(rc);
    }
    return kDecodeSucceeded;
}

int32_t CDecodeMultiThreaded::ReadHeaders(DUzoStream& content, VR1::SSmpFile& record)
{
    try {
        m_decoder->ReadHeaderSections(content, record);
    } catch (CSmpDecode::EException e) {
        return DecodeExceptionResult(e);
    } catch (...) {
        return kDecodeFailed;
    }
    return kDecodeSucceeded;
}

int32_t CDecodeMultiThreaded::StartStrokeJobs(EncodeItemList& items)
{
    const std::vector<VR1::SMapStroke>& strokes = m_record->m_map.m_strokes;
    // Every map stroke needs a stroke section of its own: a count the file cannot hold
    // fails before anything is made for it.
    const uint64_t least = uint64_t(strokes.size()) * uint64_t(VR1::CSectionStroke::FixedPartBytes(m_version.format));
    if (least > m_contentSize) {
        DropRun();
        return kDecodeUnknownError;
    }
    m_items = &items;
    items.reserve(items.size() + strokes.size());
    for (const VR1::SMapStroke& s : strokes)
        m_jobs.push_back(std::make_unique<CDecodeData>(s.m_strokeId, m_decoder.get(), &m_content->File()));
    CreateThreadHandler(static_cast<uint32_t>(m_jobs.size()), m_maxThreads);
    m_running = true;
    m_reportAbort = true;
    if (!StartJobs()) {
        // The abort that follows waits for the jobs already started and reports nothing.
        m_reportAbort = false;
        return kDecodeFailed;
    }
    return kDecodeSucceeded;
}

Kivo::Thread::CThreadBase* CDecodeMultiThreaded::CreateJob(uint32_t index)
{
    if (index >= m_jobs.size())
        return nullptr;
    return new CDecodeStrokeThread(m_jobs[index].get(), m_state);
}

void CDecodeMultiThreaded::OnAllJobsDone()
{
    // A pending abort wins over the jobs that still ended well.
    if (!m_running || IsAbortPending() || !m_content)
        return;
    const int32_t result = FinishDecode(*m_content, *m_record);
    if (m_items) {
        for (auto& job : m_jobs)
            m_items->push_back(std::make_unique<SEncodeItem>(job->TakeSettings(), job->TakeOutput(), true));
    }
    Report(result);
}

void CDecodeMultiThreaded::OnJobFailed(Kivo::Thread::CThreadBase*)
{
    AbortJobs(kDecodeFailed);
}

void CDecodeMultiThreaded::OnAborted(int32_t result)
{
    if (!m_running)
        return;
    DropRun();
    if (m_reportAbort) {
        Report(result);
        return;
    }
    m_running = false;
}

void CDecodeMultiThreaded::DropRun()
{
    m_jobs.clear();
    m_decoder.reset();
    m_content.reset();
    m_contentSize = 0;
}

void CDecodeMultiThreaded::Report(int32_t result)
{
    m_running = false;
    if (m_notify)
        m_notify->OnDecodeFinished(result);
}

}  // namespace Kivo::Codec::Util
