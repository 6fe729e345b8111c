#pragma once
// What the generation engine runs and reaches: the codec's two jobs (the project turned
// into encoder input, then the encode on the worker pool) and the instrument actions that
// download the finished file. The program uses CCodecJobs and the shell's instrument
// transfer; tests fake both. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/util/EncodeNotify.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/thread/ThreadHandler.h"

namespace Codec {
class CProject2Struct;
class EncodeOutputNames;
}  // namespace Codec
namespace Kivo::Codec::Util {
class CEncodeBundle;
}
namespace Project {
class CProject;
}

namespace TabLogic {

class IGenerateJobs {
public:
    virtual ~IGenerateJobs() = default;
    // Replaces the input by the project's: 0, or 1 when cancelled; throws
    // Codec::CConvertError when a stroke does not render or a gain is 0 or below.
    virtual int32_t Convert(const Kivo::Codec::CodecVersion& version, const Project::CProject& project,
                            const Codec::EncodeOutputNames& names, Kivo::Codec::Util::IProgress* progress) = 0;
    // Asks the running conversion to stop before its next stroke.
    virtual void CancelConvert() = 0;
    // After a conversion that succeeded, before the encode: checks that every stroke's
    // media file can be read, and calls done (on the GUI thread, now or later) with an
    // empty text, or the failure of the first stroke whose file cannot be read. At most
    // one check runs; ReleaseInput drops a running one unheard.
    using MediaCheckDone = std::function<void(const std::string& failure)>;
    virtual void CheckMedia(MediaCheckDone done) { done(std::string()); }
    // Replaces the encoder and starts it on the input: 0 when started (notify is then
    // called once), else the result code.
    virtual int32_t StartEncode(const Kivo::Codec::CodecVersion& version, const wxString& outputPath,
                                Kivo::Codec::Util::IProgress* progress, Kivo::Codec::Util::INotifyEncode* notify) = 0;
    // Stops the running encode with result 7.
    virtual void CancelEncode() = 0;
    virtual void ReleaseInput() = 0;
    // The file an encode that succeeded wrote at outputPath, for the listener.
    virtual Kivo::FileManager::CLocalFileRef TakeFinishedFile(const wxString& outputPath)
    {
        return Kivo::FileManager::CLocalFile::Create(outputPath);
    }
    // Why the last encode could not write its file ("cannot write FILE: No space left on
    // device"); empty when it could, or when it failed for another reason.
    virtual wxString GetWriteFailure() const { return wxString(); }
};

// The instrument actions as far as a generation uses them.
class IInstrumentActions {
public:
    virtual ~IInstrumentActions() = default;
    virtual bool IsInstrumentAvailable() = 0;
    // 0 started (the result follows later), 1 the instrument had the file, 2 failed,
    // 3 cancelled.
    virtual int TransferDownload(const wxString& path) = 0;
};

// The codec's own jobs: Codec::CProject2Struct, whose strokes each encode job builds and
// renders on the worker pool (the program's own cache never holds a rendering made only
// for the file), and Kivo::Codec::Util::CEncodeBundle, which writes through "<target>.tmp"
// and, on its finish job's thread, reads the new file's record and CRC back.
//
// The conversion on the GUI thread only snapshots the project; CheckMedia reads each media
// file's header once, on a job of its own, and reports through the thread handler's event.
class CCodecJobs : public IGenerateJobs, private Kivo::Thread::IThreadHandler {
public:
    CCodecJobs();
    ~CCodecJobs() override;

    int32_t Convert(const Kivo::Codec::CodecVersion& version, const Project::CProject& project,
                    const Codec::EncodeOutputNames& names, Kivo::Codec::Util::IProgress* progress) override;
    void CancelConvert() override;
    void CheckMedia(MediaCheckDone done) override;
    int32_t StartEncode(const Kivo::Codec::CodecVersion& version, const wxString& outputPath,
                        Kivo::Codec::Util::IProgress* progress, Kivo::Codec::Util::INotifyEncode* notify) override;
    void CancelEncode() override;
    void ReleaseInput() override;
    // The file read back by the finish job (its record and CRC already known).
    Kivo::FileManager::CLocalFileRef TakeFinishedFile(const wxString& outputPath) override;
    wxString GetWriteFailure() const override;

    // The encoder of the last generation, kept after it finished; null before.
    const Kivo::Codec::Util::CEncodeBundle* GetBundle() const { return m_bundle.get(); }
    // Concurrent encode jobs; 0 for the processor count.
    void SetMaxThreads(int maxThreads) { m_maxThreads = maxThreads; }

private:
    // Kivo::Thread::IThreadHandler: the media check's end.
    void OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* job) override;
    void OnAllStopped() override {}
    void DropMediaCheck();

    std::unique_ptr<Codec::CProject2Struct> m_input;
    // The running media check's job handler and its caller's continuation.
    std::unique_ptr<Kivo::Thread::CThreadHandler> m_checkHandler;
    MediaCheckDone m_checkDone;
    // Written by the finish job's thread, read on the GUI thread after the report; declared
    // before the bundle, whose destructor waits for that job.
    Kivo::FileManager::CLocalFileRef m_finished;
    std::unique_ptr<Kivo::Codec::Util::CEncodeBundle> m_bundle;
    int m_maxThreads = 0;
};

}  // namespace TabLogic
