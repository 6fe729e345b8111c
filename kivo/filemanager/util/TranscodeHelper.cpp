/*
 * AskConvert splits the files into those the current product cannot take and the rest, parks the
 * rest in m_waiting and passes the others to StartConversion, which registers a job with its own
 * listener and then starts it. The job's report returns through that listener to OnJobFinished,
 * which takes the job out of m_jobs, joins the parked files with the job's outputs and calls the
 * owner last. The three static functions at the end use no job state; they depend only on the
 * extensions that the model's sample partition accepts.
 */
#include "kivo/filemanager/util/TranscodeHelper.h"

#include <algorithm>

#include <wx/defs.h>

#include "kivo/app/AppIdentity.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/product/ProductBase.h"
#include "kivo/transcode/TranscodeMulti.h"

namespace Kivo::FileManager::Util {

using Kivo::Codec::CodecVersion;
using Kivo::Transcode::CTranscodeMulti;
using Kivo::Transcode::STranscodeSettings;

namespace {

const CodecVersion kVersion4{4, 0, 2, 5};  // "v4 (vsmp4)"
const CodecVersion kVersion3{3, 0, 2, 12};  // "v3 A (vsmp3)"

// Adapts CTranscodeMulti to the interface the helper drives. The listener is passed on as a raw
// pointer, so it has to outlive this object.
class CMultiJob : public ITranscodeJob {
public:
    CMultiJob(Kivo::Transcode::ITranscode* listener, const STranscodeSettings& settings,
              const std::vector<wxString>& sources)
        : m_multi(listener, settings, sources, false)
    {
    }
    int32_t Start() override { return m_multi.Start(); }
    std::vector<wxString> GetOutputFiles() const override { return m_multi.GetTargets(); }
    wxString StatusText(int32_t code) const override { return m_multi.StatusText(code); }

private:
    CTranscodeMulti m_multi;
};

// Takes the text after the last dot with its case kept; a name without a dot gives an empty text.
// A URL keeps its tail: "kick.vsmp3?id=7" gives "vsmp3?id=7".
wxString ExtensionOf(const wxString& name)
{
    return name.Contains('.') ? name.AfterLast('.') : wxString();
}

bool SampLibAccepts(const wxString& extension)
{
    return ModelPartitionNamed("Samp Lib").m_fileSpecs.FindByExtension(extension) == 0;
}

}  // namespace

// Forwards one job's reports, so that each finished job is told apart.
class CTranscodeHelper::CJobListener final : public Kivo::Transcode::ITranscode {
public:
    explicit CJobListener(CTranscodeHelper* helper) : m_helper(helper) {}
    ~CJobListener() = default;

    // May delete this object and its job.
    void OnTranscodeFinished(int32_t result, const Kivo::Transcode::SEncodeStats&) override
    {
        m_helper->OnJobFinished(this, result);
    }
    // Progress and texts pass straight to the owner without saying which job sent them; only the
    // finish is told apart by listener.
    void OnTranscodeProgress(uint32_t percent) override { m_helper->m_owner->OnTranscodeProgress(percent); }
    void OnTranscodeMessage(int32_t, const wxString& text) override { m_helper->m_owner->OnTranscodeText(text); }

private:
    CTranscodeHelper* m_helper;
};

int32_t SCreatorInfo::CreatorCodeFor(const wxString& appName)
{
    return appName == "Vask Sample Editor" ? 2 : 4;
}

SCreatorInfo SCreatorInfo::From(const Kivo::CAppIdentity& identity)
{
    return {CreatorCodeFor(identity.GetAppName()), identity.GetBuild()};
}

CTranscodeHelper::CTranscodeHelper(ITranscodeHelper* owner, TTranscodeJobFactory factory)
    : m_owner(owner), m_factory(std::move(factory))
{
    // Calling an empty std::function throws, so the default is filled in here and StartConversion
    // can call m_factory unchecked.
    if (!m_factory) {
        m_factory = [](Kivo::Transcode::ITranscode* listener, const STranscodeSettings& settings,
                       const std::vector<wxString>& sources) -> std::unique_ptr<ITranscodeJob> {
            return std::make_unique<CMultiJob>(listener, settings, sources);
        };
    }
}

CTranscodeHelper::~CTranscodeHelper()
{
    // Jobs before their listeners: a job's destructor may still reach its listener.
    for (SJob& job : m_jobs)
        job.m_job.reset();
}

int CTranscodeHelper::AskConvert(const CLocalFileCollection& files, bool quiet)
{
    const Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
    CLocalFileCollection toConvert;
    CLocalFileCollection passThrough;
    wxString extension;
    for (auto it = files.Begin(); it != files.End(); ++it) {
        const CLocalFileRef file = *it;
        if (product.NeedsTranscode(file->GetFullPath())) {
            // Overwritten on each hit, so the question names the extension of the last file that
            // needs converting.
            extension = file->GetExt();
            toConvert.AddRef(file);
        } else if (!m_results.Contains(file)) {
            passThrough.AddRef(file);
        }
    }
    // Returns before anything is recorded: the pass-through files are not parked, and the owner
    // gets no OnTranscodeDone for them.
    if (toConvert.Size() == 0)
        return kNothingToConvert;

    if (!quiet) {
        wxString question = product.GetName() + " does not support samples in ." + extension + " format.\n\n";
        // One file to convert is named; 5 of 5 reads "these 5 samples"; 2 of 5 reads "2 of the
        // samples".
        if (toConvert.Size() == 1)
            question += wxString::Format("Do you want to convert \"%s\"", toConvert.At(0)->GetName());
        else if (toConvert.Size() == files.Size())
            question += wxString::Format("Do you want to convert these %d samples", int(toConvert.Size()));
        else
            question += wxString::Format("Do you want to convert %d of the samples", int(toConvert.Size()));
        question += " to the supported format before download?";
        if (Kivo::GetUserPrompt().MessageBox(question, "Sample Conversion Required", wxYES_NO) != wxYES)
            return kConversionDeclined;
    }

    // Parked only after consent and before the start, because OnJobFinished hands over whatever
    // m_waiting holds when the report comes.
    for (auto it = passThrough.Begin(); it != passThrough.End(); ++it) {
        m_results.AddRef(*it);
        m_waiting.AddRef(*it);
    }
    return StartConversion(toConvert) ? kConversionStarted : kConversionNotStarted;
}

bool CTranscodeHelper::StartConversion(const CLocalFileCollection& files)
{
    wxArrayString paths;
    files.GetPaths(paths);
    std::vector<wxString> sources(paths.begin(), paths.end());

    STranscodeSettings settings;
    // The fallback identity carries the name that CreatorCodeFor maps to 2, so without a
    // registered identity the new files are marked with code 2.
    const Kivo::CAppIdentity standIn("Vask Sample Editor");
    const SCreatorInfo creator = SCreatorInfo::From(Kivo::TService<const Kivo::CAppIdentity>::GetOr(standIn));
    settings.m_appCode = creator.m_creatorCode;
    settings.m_appBuild = creator.m_build;
    settings.m_target = ChooseTargetVersion();

    m_owner->OnTranscodeText(sources.size() < 2 ? "Converting sample..." : "Converting samples...");

    SJob entry;
    // The factory needs the listener's address, so the listener comes first. Both objects are held
    // by unique_ptr, so their addresses stay the same when the entry moves into m_jobs or the
    // vector grows.
    entry.m_listener = std::make_unique<CJobListener>(this);
    entry.m_job = m_factory(entry.m_listener.get(), settings, sources);
    // Taken before the move empties entry. The entry is registered before Start because
    // OnJobFinished ignores a listener it cannot find in m_jobs.
    ITranscodeJob* job = entry.m_job.get();
    m_jobs.push_back(std::move(entry));
    const int32_t started = job->Start();
    if (started != 0) {
        // The job stays until the helper goes; it never reports.
        m_owner->OnTranscodeText(job->StatusText(started));
        return false;
    }
    return true;
}

void CTranscodeHelper::OnJobFinished(CJobListener* listener, int32_t code)
{
    // The listener's address identifies the job, so several jobs can run and finish in any order.
    auto found = std::find_if(m_jobs.begin(), m_jobs.end(),
                              [listener](const SJob& job) { return job.m_listener.get() == listener; });
    if (found == m_jobs.end())
        return;
    // Moving the entry out keeps the job alive for the status text and outputs below, while
    // GetJobCount no longer counts it when the owner is called.
    SJob finished = std::move(*found);
    m_jobs.erase(found);

    // Taken whatever the code is, so a failed conversion still delivers the files that waited for
    // it, only without outputs.
    CLocalFileCollection handOver = m_waiting;
    m_waiting.Clear();
    if (code != 0) {
        m_lastText = finished.m_job->StatusText(code);
    } else {
        for (const wxString& path : finished.m_job->GetOutputFiles()) {
            const CLocalFileRef file = CLocalFile::Create(path);
            m_results.AddRef(file);
            handOver.AddRef(file);
        }
    }
    // We are inside the job's own report: it may go now, its listener with it.
    finished.m_job.reset();
    finished.m_listener.reset();

    int32_t result = 0;
    if (code != 0) {
        m_owner->OnTranscodeText("Conversion failed");
        result = 4;
    } else {
        m_lastText = "Success";
        m_owner->OnTranscodeText("Conversion finished");
    }
    // Comes last and works on a local collection, so a conversion the owner starts from inside
    // this call finds m_waiting already cleared.
    m_owner->OnTranscodeDone(result, handOver);
}

CodecVersion CTranscodeHelper::ChooseTargetVersion()
{
    // A model that takes both formats, or neither, gets version 4.
    return !SampLibAccepts("vsmp4") && SampLibAccepts("vsmp3") ? kVersion3 : kVersion4;
}

bool CTranscodeHelper::NeedsConversion(const wxString& name)
{
    const wxString ext = ExtensionOf(name);
    // Contains rather than equality lets a URL's tail after the extension pass. For "kick.vsmp3"
    // on a model that takes only vsmp4, both early returns are skipped and the last line gives
    // true.
    if (ext.Contains("vsmp3") && SampLibAccepts("vsmp3"))
        return false;
    if (ext.Contains("vsmp4") && SampLibAccepts("vsmp4"))
        return false;
    return ext.Contains("vsmp3") && SampLibAccepts("vsmp4");
}

int64_t CTranscodeHelper::EstimateConvertedSize(const wxString& name, int64_t size)
{
    // The cast drops the fraction: 150 bytes become 151.5 and then 151. A size of -1 becomes -1.01
    // and is cut back to -1.
    if (NeedsConversion(name))
        return static_cast<int64_t>(static_cast<double>(size) * 1.01);
    return size;
}

}  // namespace Kivo::FileManager::Util
