#include "src/tab/logic/GenerateJobs.h"

#include "codec/EncodeOutputNames.h"
#include "codec/Project2Struct.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/thread/ThreadBase.h"

namespace TabLogic {

namespace {

// Reads the media files' headers; the failure text is read by the GUI thread after the
// job's finished event.
class CMediaCheckJob : public Kivo::Thread::CThreadBase {
public:
    explicit CMediaCheckJob(std::shared_ptr<const Codec::CMediaCheck> check) : m_check(std::move(check)) {}
    int32_t Run() override
    {
        m_failure = m_check->Run();
        return m_failure.empty() ? 0 : 1;
    }
    const std::string& GetFailure() const { return m_failure; }

private:
    const std::shared_ptr<const Codec::CMediaCheck> m_check;
    std::string m_failure;
};

}  // namespace

CCodecJobs::CCodecJobs() = default;

CCodecJobs::~CCodecJobs() { DropMediaCheck(); }

int32_t CCodecJobs::Convert(const Kivo::Codec::CodecVersion& version, const Project::CProject& project,
                            const Codec::EncodeOutputNames& names, Kivo::Codec::Util::IProgress* progress)
{
    m_input.reset();
    m_input = std::make_unique<Codec::CProject2Struct>(version, project, progress);
    // Each encode job builds and renders its own stroke on the worker pool, as "codec
    // generate" does: the GUI thread only snapshots the values and reads each media file's
    // header, and no rendering of every stroke is held at once.
    m_input->SetDeferredRendering(true);
    // The headers are read by CheckMedia, off the GUI thread.
    m_input->SetMediaCheckLater(true);
    return m_input->Convert(names);
}

void CCodecJobs::CheckMedia(MediaCheckDone done)
{
    DropMediaCheck();
    std::shared_ptr<const Codec::CMediaCheck> check = m_input ? m_input->TakeMediaCheck() : nullptr;
    if (!check || check->IsEmpty()) {
        done(std::string());
        return;
    }
    m_checkDone = std::move(done);
    Kivo::Thread::IThreadHandler* listener = this;
    m_checkHandler = std::make_unique<Kivo::Thread::CThreadHandler>(1, listener);
    if (m_checkHandler->Start(new CMediaCheckJob(check)) != 0) {
        // No thread: read them here rather than not at all.
        DropMediaCheck();
        m_checkDone = MediaCheckDone();
        done(check->Run());
    }
}

void CCodecJobs::OnJobFinished(int32_t, Kivo::Thread::CThreadBase* job)
{
    const auto* check = dynamic_cast<const CMediaCheckJob*>(job);
    MediaCheckDone done = std::move(m_checkDone);
    m_checkDone = MediaCheckDone();
    if (check && done)
        done(check->GetFailure());
}

void CCodecJobs::DropMediaCheck()
{
    // The job holds its own copy of what it reads: it may finish after its handler is gone.
    m_checkDone = MediaCheckDone();
    m_checkHandler.reset();
}

void CCodecJobs::CancelConvert()
{
    if (m_input)
        m_input->Cancel();
}

int32_t CCodecJobs::StartEncode(const Kivo::Codec::CodecVersion& version, const wxString& outputPath,
                                Kivo::Codec::Util::IProgress* progress, Kivo::Codec::Util::INotifyEncode* notify)
{
    if (!m_input)
        return Kivo::Codec::Util::kEncodeFailed;
    m_bundle.reset();
    m_finished = Kivo::FileManager::CLocalFileRef();
    m_bundle = std::make_unique<Kivo::Codec::Util::CEncodeBundle>(version, outputPath, progress, notify);
    m_bundle->SetMaxThreads(m_maxThreads);
    // The listener reads the new file's CRC: that reads the whole file, so it is done here,
    // on the finish job's thread.
    m_bundle->SetAfterFinish([this, outputPath] {
        Kivo::FileManager::CLocalFileRef file = Kivo::FileManager::CLocalFile::Create(outputPath);
        int32_t error = 0;
        if (Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error); meta && error == 0)
            meta->GetCRC();
        file->ReleaseFileHandle();
        m_finished = file;
    });
    return m_bundle->Start(m_input->GetSmpFile(), m_input->GetItems());
}

void CCodecJobs::CancelEncode()
{
    if (m_bundle)
        m_bundle->Cancel();
}

void CCodecJobs::ReleaseInput()
{
    DropMediaCheck();
    m_input.reset();
}

Kivo::FileManager::CLocalFileRef CCodecJobs::TakeFinishedFile(const wxString& outputPath)
{
    Kivo::FileManager::CLocalFileRef file = m_finished;
    m_finished = Kivo::FileManager::CLocalFileRef();
    if (file && file->GetFullPath() == outputPath)
        return file;
    return IGenerateJobs::TakeFinishedFile(outputPath);
}

wxString CCodecJobs::GetWriteFailure() const
{
    return m_bundle ? m_bundle->GetErrorText() : wxString();
}

}  // namespace TabLogic
