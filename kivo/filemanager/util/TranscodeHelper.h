#pragma once
// Converts local sample files that the connected instrument cannot take before they are
// sent: finds them, asks the user (unless quiet), runs one transcode job per conversion and
// hands the owner the files ready to send. GUI thread only: the questions are modal and the
// jobs report through the event loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/transcode/Transcode.h"

namespace Kivo {
class CAppIdentity;
}

namespace Kivo::FileManager::Util {

// AskConvert answers.
enum EAskConvert : int {
    kNothingToConvert = 1,
    kConversionStarted = 2,
    kConversionDeclined = 3,
    kConversionNotStarted = 4,
};

// The owner's side.
class ITranscodeHelper {
public:
    virtual ~ITranscodeHelper() = default;
    // result 0: converted; 4: failed. files: the files ready to send that this conversion
    // hands over (pass-through files waiting for it, then its own outputs).
    virtual void OnTranscodeDone(int32_t result, CLocalFileCollection& files) = 0;
    virtual void OnTranscodeText(const wxString& text) = 0;
    virtual void OnTranscodeProgress(uint32_t percent) = 0;
};

// Who converted a file, as the job writes it into the new file.
struct SCreatorInfo {
    int32_t m_creatorCode = 4;
    int32_t m_build = 0;

    // 2 for "Vask Sample Editor", 4 for any other name.
    static int32_t CreatorCodeFor(const wxString& appName);
    static SCreatorInfo From(const Kivo::CAppIdentity& identity);
};

// One transcode job as the helper drives it; CTranscodeMulti in the program.
class ITranscodeJob {
public:
    virtual ~ITranscodeJob() = default;
    // 0 when started; else a status code and nothing follows.
    virtual int32_t Start() = 0;
    virtual std::vector<wxString> GetOutputFiles() const = 0;
    virtual wxString StatusText(int32_t code) const = 0;
};

using TTranscodeJobFactory = std::function<std::unique_ptr<ITranscodeJob>(
    Kivo::Transcode::ITranscode* listener, const Kivo::Transcode::STranscodeSettings& settings,
    const std::vector<wxString>& sources)>;

class CTranscodeHelper {
public:
    // factory empty: CTranscodeMulti into its own temporary folder.
    explicit CTranscodeHelper(ITranscodeHelper* owner, TTranscodeJobFactory factory = {});
    ~CTranscodeHelper();
    CTranscodeHelper(const CTranscodeHelper&) = delete;
    CTranscodeHelper& operator=(const CTranscodeHelper&) = delete;

    // An EAskConvert value.
    int AskConvert(const CLocalFileCollection& files, bool quiet);
    bool StartConversion(const CLocalFileCollection& files);
    wxString GetLastText() const { return m_lastText; }
    size_t GetJobCount() const { return m_jobs.size(); }

    // The format the current model's sample partition takes: version 4 unless it takes
    // version 3 only.
    static Kivo::Codec::CodecVersion ChooseTargetVersion();
    // True for a version 3 file (path, name or URL) on a model that takes version 4 only.
    static bool NeedsConversion(const wxString& name);
    // Such a file grows by 1 %; others keep their size.
    static int64_t EstimateConvertedSize(const wxString& name, int64_t size);

private:
    class CJobListener;
    struct SJob {
        std::unique_ptr<CJobListener> m_listener;
        std::unique_ptr<ITranscodeJob> m_job;
    };

    void OnJobFinished(CJobListener* listener, int32_t code);

    ITranscodeHelper* m_owner;  // not owned
    TTranscodeJobFactory m_factory;
    std::vector<SJob> m_jobs;
    // Every file handed over or waiting to be; only grows.
    CLocalFileCollection m_results;
    // Pass-through files the next finished conversion hands over.
    CLocalFileCollection m_waiting;
    wxString m_lastText;
};

}  // namespace Kivo::FileManager::Util
