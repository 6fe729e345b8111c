/*
 * Converts single programs and whole bundles to the formats a model takes, with the target chosen
 * from a per-model rule table. ConvertFiles walks a list, sends bundles to ConvertBundleInRun and
 * programs to ConvertProgramFile, and ends in an error box or a summary. A bundle is unpacked, its
 * programs are converted into a staging folder, its dependencies are copied or relinked, and the
 * result is packed with a report and a new meta.xml. The archive calls back into OnZipProgress
 * meanwhile. m_running turns away nested runs; the failure texts and m_handledFiles carry state
 * between the steps.
 */
#include "programs/convert/frontend/ProgramConverter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include <wx/defs.h>
#include <wx/evtloop.h>

#include <wx/filename.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/FileOps.h"
#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/protocolmanager/Progress.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/frontend/BundleLibrary.h"
#include "programs/convert/frontend/ConversionSummary.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "programs/convert/frontend/LibrarySoundIdentifier.h"

namespace Programs::programConverter {

namespace {

struct SModelRule {
    int m_modelId;
    SConversionRule m_rule;
};

// Lookups take the first matching row of a model, so a source extension belongs there once per
// model. Several sources may share a target: vm6p is made from both vu2p and vm5p.
const SModelRule kRuleTable[] = {
    {kModelTovin4, {"vt3f", "vt4p", 0, 1}},
    {kModelTovin4, {"vt3fb", "vt4pbundle", 1, 1}},
    {kModelMerko6, {"vu2p", "vm6p", 0, 1}},
    {kModelMerko6, {"vu2pbundle", "vm6pbundle", 1, 0}},
    {kModelMerko6, {"vm5p", "vm6p", 0, 1}},
    {kModelMerko6, {"vm5pbundle", "vm6pbundle", 1, 0}},
};

// The folder exists afterwards; false with errno set when it could not be made.
bool MakeFolder(const wxString& folder)
{
    if (wxFileName::DirExists(folder))
        return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.utf8_string()), error);
    // The folder is looked for again instead of trusting the error code, so one that appeared in
    // the meantime counts as success.
    if (wxFileName::DirExists(folder))
        return true;
    // The code can be empty although no folder is there; ENOTDIR then gives the caller a reason.
    // Callers must read errno at once, before another call changes it.
    errno = error ? error.value() : ENOTDIR;
    return false;
}

void YieldToEvents()
{
    // Without an active loop there is nothing to run. Passing true makes a yield inside another
    // yield return quietly instead of asserting.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->Yield(true);
}

CProgramConverter::YieldHook& Hook()
{
    // Local to the function, so it is constructed on first use even if that comes during static
    // initialisation. An empty hook selects YieldToEvents.
    static CProgramConverter::YieldHook hook;
    return hook;
}

// Marks a run for its lifetime.
class CRunGuard {
public:
    explicit CRunGuard(bool& running) : m_running(running) { m_running = true; }
    // Clears the flag on every way out, early returns and exceptions included. Copying is deleted
    // because the end of a copy would clear the flag while the run goes on.
    ~CRunGuard() { m_running = false; }
    CRunGuard(const CRunGuard&) = delete;
    CRunGuard& operator=(const CRunGuard&) = delete;

private:
    bool& m_running;
};

wxString ErrorText(int code)
{
    switch (code) {
    case kConversionFailed:
    case kVersionNotSupported:
    case kProgramCorrupted:
    case kUnknownFileType:
        return wxString::FromUTF8(ConversionResultText(code));
    // kUnknownError ends up here too, so callers with a better reason must supply it themselves.
    default:
        return wxS("Unknown error");
    }
}

}  // namespace

CProgramConverter& CProgramConverter::GetInstance()
{
    static CProgramConverter standIn;
    // The program's conversions identify sounds through the sound library.
    InstallLibrarySoundIdentifier();
    // An installed converter takes precedence; the static one, built from the same rule table,
    // answers when there is none.
    return Kivo::TService<CProgramConverter>::GetOr(standIn);
}

CProgramConverter::CProgramConverter()
{
    // The model id is the index into m_rules, so each id in the table must lie below kModelCount.
    for (const SModelRule& entry : kRuleTable)
        m_rules[size_t(entry.m_modelId)].push_back(entry.m_rule);
}

void CProgramConverter::SetYieldHook(YieldHook hook)
{
    // The hook is kept outside the objects, so setting it affects all converters at once.
    Hook() = std::move(hook);
}

const std::vector<SConversionRule>* CProgramConverter::RulesOf(int modelId) const
{
    // Guards the array index: -1, which stands for no current product, and ids from kModelCount up
    // have no list.
    if (modelId < 0 || modelId >= kModelCount)
        return nullptr;
    return &m_rules[size_t(modelId)];
}

const std::vector<SConversionRule>& CProgramConverter::GetRules(int modelId) const
{
    // Lets an unknown model be answered by reference too, so callers loop over nothing instead of
    // testing for null.
    static const std::vector<SConversionRule> none;
    const std::vector<SConversionRule>* rules = RulesOf(modelId);
    return rules ? *rules : none;
}

bool CProgramConverter::CanConvert(int modelId, const std::string& ext) const
{
    const auto& rules = GetRules(modelId);
    return std::any_of(rules.begin(), rules.end(), [&](const SConversionRule& r) { return r.m_sourceExt == ext; });
}

std::string CProgramConverter::GetTargetExtension(int modelId, const std::string& ext) const
{
    for (const SConversionRule& r : GetRules(modelId)) {
        if (r.m_sourceExt == ext)
            return r.m_targetExt;
    }
    // Empty means that no rule applies, and the conversions below test for exactly that.
    return std::string();
}

bool CProgramConverter::IsBundleExtension(int modelId, const std::string& ext) const
{
    const auto& rules = GetRules(modelId);
    return std::any_of(rules.begin(), rules.end(),
                       [&](const SConversionRule& r) { return r.m_isBundle == 1 && r.m_sourceExt == ext; });
}

bool CProgramConverter::KeepsBundleDependencies(int modelId, const std::string& ext) const
{
    for (const SConversionRule& r : GetRules(modelId)) {
        if (r.m_isBundle == 1 && r.m_sourceExt == ext)
            return r.m_relinkDependencies == 0;
    }
    // An extension that is no bundle answers the same as a bundle that is relinked; a caller that
    // must tell them apart also asks IsBundleExtension.
    return false;
}

std::vector<std::string> CProgramConverter::GetSourceExtensions(int modelId, const std::string& targetExt) const
{
    std::vector<std::string> sources;
    for (const SConversionRule& r : GetRules(modelId)) {
        // Results keep the table's order: vm6p on kModelMerko6 gives vu2p, then vm5p.
        if (r.m_targetExt == targetExt)
            sources.push_back(r.m_sourceExt);
    }
    return sources;
}

int CProgramConverter::ConvertFiles(const wxString& noun, int modelId,
                                    const Kivo::FileManager::CLocalFileCollection& inputs,
                                    Kivo::FileManager::CLocalFileCollection& outputs)
{
    // Boxes and archive progress let other handlers run; one of them may send again.
    if (m_running)
        return kUnknownError;
    if (inputs.Size() == 0)
        return kConverted;
    CRunGuard guard(m_running);
    // A reason left from an earlier run would otherwise appear in this run's error box.
    m_writeFailure.clear();
    int result = kConverted;
    size_t programCount = 0;
    std::vector<SProgramReport> reports;
    for (uint32_t i = 0; i < inputs.Size(); ++i) {
        const Kivo::FileManager::CLocalFileRef file = inputs.At(i);
        SProgramReport report(file->GetName().utf8_string());
        const std::string ext = file->GetExt().utf8_string();
        const std::string targetExt = GetTargetExtension(modelId, ext);
        // A file without a rule for the model is passed over without an error, and the rest of the
        // list is still converted.
        if (targetExt.empty())
            continue;
        if (IsBundleExtension(modelId, ext)) {
            const int code = ConvertBundleInRun(modelId, file, outputs);
            // Codes up to kConvertedWithIssues are successes. A higher one ends the loop, while
            // files made before it stay in outputs.
            if (code > kConvertedWithIssues) {
                result = code;
                break;
            }
            result = std::max(result, code);
            continue;
        }
        // Only single programs count towards the summary, since a bundle carries its report
        // inside; a list of bundles alone ends without one.
        ++programCount;
        // Each program gets a folder of its own, so two inputs of the same name do not overwrite
        // each other. The folder has to outlast this scope because outputs holds a path into it.
        Kivo::FileSystem::CTempFolder folder(1);
        wxString targetPath = folder.GetPath();
        targetPath += wxFILE_SEP_PATH;
        targetPath += file->GetName();
        targetPath += '.';
        targetPath += wxString::FromUTF8(targetExt);
        // A folder that cannot be made is named with the system's reason, as a file would be.
        std::string writeError = folder.GetErrorText().utf8_string();
        const int code = folder.GetPath().empty() ? int(kUnknownError)
                                                  : ConvertProgramFile(targetPath.utf8_string(),
                                                                       file->GetFullPath().utf8_string(), report, 0,
                                                                       &writeError);
        if (code > kConvertedWithIssues) {
            // Stays empty when the conversion itself failed, and the box then shows the text for
            // the code.
            m_writeFailure = wxString::FromUTF8(writeError);
            result = code;
            break;
        }
        outputs.Add(targetPath);
        reports.push_back(std::move(report));
        // The maximum keeps an earlier kConvertedWithIssues when a later file converts without
        // any.
        result = std::max(result, code);
    }
    // Cancelling was the user's own choice, so no error box follows.
    if (result == kConversionCancelled)
        return result;
    if (result > kConvertedWithIssues) {
        // A file that could not be written is named with the system's reason, under what
        // failed (the conversion), never under a code that says nothing.
        const wxString text =
            m_writeFailure.empty() ? ErrorText(result) : ErrorText(kConversionFailed) + "\n\n" + m_writeFailure;
        Kivo::GetUserPrompt().MessageBox(text, wxS("Conversion Error"), wxOK | wxICON_ERROR);
        return result;
    }
    // Failures have returned above, so a 1 here means Cancel in the summary. outputs still lists
    // what was made.
    if (programCount > 0 && ShowConversionResult(noun, reports, result) == 1)
        return kConversionCancelled;
    return result;
}

// Runs one bundle under the same guard as ConvertFiles but shows no box or summary itself, so the
// caller has to act on the code.
int CProgramConverter::ConvertBundle(int modelId, const Kivo::FileManager::CLocalFileRef& bundleFile,
                                     Kivo::FileManager::CLocalFileCollection& outputs)
{
    if (m_running)
        return kUnknownError;
    CRunGuard guard(m_running);
    return ConvertBundleInRun(modelId, bundleFile, outputs);
}

bool CProgramConverter::SaveBundleMeta(const Kivo::FileManager::Feature::CBundleMeta& meta)
{
    // The member is handed over to receive the reason; the caller uses a text of its own if it
    // stays empty.
    return meta.Save(&m_bundleFailure);
}

int CProgramConverter::FailBundle(const wxString& reason)
{
    // The first reason is kept, so a more general failure reported later cannot hide the cause.
    // Returning the code lets callers record and leave in one statement.
    if (m_bundleFailure.empty())
        m_bundleFailure = reason;
    return kUnknownError;
}

int CProgramConverter::FailBundleWrite(const wxString& reason)
{
    // Kept in both texts because the error box of ConvertFiles reads m_writeFailure and not
    // m_bundleFailure.
    if (m_writeFailure.empty())
        m_writeFailure = reason;
    return FailBundle(reason);
}

void CProgramConverter::OfferToLibrary(const wxString& dependencyPath)
{
    const wxString fileName = wxFileName(dependencyPath).GetFullName();
    const std::wstring key = fileName.ToStdWstring();
    // The key is the file name without its folder, so a name that occurs in several programs'
    // dependencies is offered once per bundle.
    if (m_handledFiles.count(key))
        return;
    IBundleLibrary& library = Library();
    // The index is matched by base name: a name given with its extension never matches there.
    const wxString baseName = wxFileName(dependencyPath).GetName();
    if (!library.FindItemByFileName(baseName, 0, 1) && !library.IsDownloaded(wxS("file://") + fileName))
        library.AddToLocalCache(dependencyPath);
    // Recorded even when the library already had the file, which spares later programs both
    // checks.
    m_handledFiles.insert(key);
}

IBundleLibrary& CProgramConverter::Library()
{
    return m_library ? *m_library : GetProcessBundleLibrary();
}

// Has three outcomes: the name unchanged when the library cannot identify the sound, nothing when
// it knows the sound but has no file for it, and otherwise the library's name in the original
// folder with the extension taken from the URL.
std::optional<wxString> CProgramConverter::RelinkedName(const wxString& dep, int modelId)
{
    IBundleLibrary& library = Library();
    wxString folderPart, baseName;
    wxFileName::SplitPath(dep, &folderPart, &baseName, nullptr);
    wxString libraryName;
    if (library.IdentifySoundByName(libraryName, baseName, modelId) != 0)
        return dep;
    wxString url = library.GetFileUrl(libraryName);
    // Identified but without a file in the library: the dependency is left out.
    if (url.empty())
        return std::nullopt;
    // With a trailing slash the last component would be empty and the extension lost.
    if (url.EndsWith(wxS("/")))
        url.RemoveLast();
    const wxString lastComponent = url.AfterLast('/');
    const wxString ext = lastComponent.Contains(wxS(".")) ? lastComponent.AfterLast('.') : wxString();
    // A dependency without a folder stays relative: no leading separator.
    wxString relinked = folderPart.empty() ? wxString() : folderPart + wxFileName::GetPathSeparator();
    // For set/old.wav, a library name of New and a URL ending in /n.abc, this gives New.abc in the
    // folder set.
    relinked += libraryName + wxS(".") + ext;
    return relinked;
}

int CProgramConverter::ConvertBundleInRun(int modelId, const Kivo::FileManager::CLocalFileRef& bundleFile,
                                          Kivo::FileManager::CLocalFileCollection& outputs)
{
    namespace Feature = Kivo::FileManager::Feature;
    // A list can hold several bundles, and each starts with its own handled names and failure
    // text.
    m_handledFiles.clear();
    m_bundleFailure.clear();
    // The unpack and staging folders go with the run, whatever its outcome.
    Kivo::FileSystem::CTempFolder unpack(0);
    Kivo::FileSystem::CTempFolder staging(0);
    if (unpack.GetPath().empty() || staging.GetPath().empty())
        return FailBundleWrite(unpack.GetPath().empty() ? unpack.GetErrorText() : staging.GetErrorText());
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString unpackDir = unpack.GetPath();
    const wxString stagingDir = staging.GetPath();

    const std::string bundleExt = bundleFile->GetExt().utf8_string();
    const std::string bundleTargetExt = GetTargetExtension(modelId, bundleExt);
    if (bundleTargetExt.empty())
        return FailBundle(wxS("the model takes no bundle of this kind"));
    if (m_progress)
        m_progress->SetStatusText(wxS("Converting bundle..."));
    bool copyDependencies = false;
    for (const SConversionRule& r : GetRules(modelId)) {
        if (r.m_isBundle == 1 && r.m_sourceExt == bundleExt) {
            // 0 means the dependencies travel inside the new bundle; otherwise only their relinked
            // names do.
            copyDependencies = r.m_relinkDependencies == 0;
            break;
        }
    }
    // Has to precede the extraction, whose callbacks read the phase in OnZipProgress.
    SetArchivePhase(true, copyDependencies);

    {
        // The inner scope ends the archive object before the conversion starts; passing this
        // object routes progress back to OnZipProgress.
        Kivo::Zip::CArchive source(bundleFile->GetFullPath(), *this);
        const int unpacked = source.Extract(unpackDir);
        // Cancelling has its own code and records no failure text.
        if (unpacked == Kivo::Zip::kZipCancelled)
            return kConversionCancelled;
        if (unpacked != Kivo::Zip::kZipOk)
            return FailBundle("cannot unpack " + bundleFile->GetFullPath() +
                              (source.GetError().empty() ? wxString() : ": " + source.GetError()));
    }

    // Names that could leave the unpack folder fail the load.
    Feature::CBundleMeta sourceMeta(unpackDir + sep + wxS("meta.xml"));
    if (!sourceMeta.Load())
        return FailBundle(wxS("the bundle's meta.xml cannot be read") +
                          (sourceMeta.GetError().empty() ? wxString() : ": " + sourceMeta.GetError()));
    Feature::CBundleMeta newMeta = Feature::CBundleMeta::Create(stagingDir + sep + wxS("meta.xml"));

    std::vector<SProgramReport> reports;
    std::vector<wxString> toPack;
    std::set<wxString> packed;
    // toPack keeps the order while packed drops repeats; the dependency loop also asks packed
    // which copies already exist.
    auto pack = [&](const wxString& path) {
        if (packed.insert(path).second)
            toPack.push_back(path);
    };
    int worst = kConverted;
    int withIssues = 0;
    std::set<wxString> programNames;
    std::map<wxString, std::optional<wxString>> relinkedDeps;
    // Collected before the main loop because a program may name one listed after it as a
    // dependency, and that file must stay in place until its turn.
    for (const Feature::CBundleMeta::SFile& entry : sourceMeta.GetFiles())
        programNames.insert(entry.m_name);
    for (const Feature::CBundleMeta::SFile& entry : sourceMeta.GetFiles()) {
        const wxString& name = entry.m_name;
        const wxFileName nameParts(name);
        const std::string targetExt = GetTargetExtension(modelId, nameParts.GetExt().utf8_string());
        // The extension test also protects the next step: BeforeLast gives an empty string for a
        // name without a dot.
        if (targetExt.empty() || !nameParts.HasExt())
            return FailBundle("no conversion for " + name);
        // Only the last extension changes and the folder stays: on kModelMerko6, a/x.vm5p becomes
        // a/x.vm6p.
        const wxString newName = name.BeforeLast('.') + wxS(".") + wxString::FromUTF8(targetExt);
        const wxString sourceProgram = unpackDir + sep + name;
        const wxString targetProgram = stagingDir + sep + newName;
        const wxString targetFolder = wxFileName(targetProgram).GetPath();
        // Names in a bundle may include folders, which must exist in staging before the program is
        // written.
        if (!MakeFolder(targetFolder))
            return FailBundle("cannot create " + targetFolder + ": " + Kivo::FileSystem::SystemErrorText(errno));

        wxArrayString newDeps;
        for (const wxString& dep : entry.m_dependencies) {
            if (copyDependencies) {
                // Listed before the check for an existing copy, so each program that shares the
                // file still names it in the new meta.xml.
                newDeps.Add(dep);
                const wxString copy = stagingDir + sep + dep;
                // A dependency shared by several programs is copied and packed once.
                if (packed.count(copy))
                    continue;
                const wxString folder = wxFileName(copy).GetPath();
                if (!MakeFolder(folder))
                    return FailBundle("cannot create " + folder + ": " + Kivo::FileSystem::SystemErrorText(errno));
                // The unpacked file is the run's own: it moves into the staging folder, which
                // keeps the run's disk use near twice the bundle. A program file named as a
                // dependency is still to be converted, and a failed move falls back to a copy.
                const wxString from = unpackDir + sep + dep;
                std::error_code moveError;
                if (programNames.count(dep) == 0)
                    std::filesystem::rename(std::filesystem::path(from.utf8_string()),
                                            std::filesystem::path(copy.utf8_string()), moveError);
                // moveError stays clear when the move was skipped for a program, so the two
                // conditions cover separate cases.
                if ((programNames.count(dep) || moveError) && !Kivo::FileManager::GetFileOps().CopyFile(from, copy))
                    return FailBundle("cannot copy " + from + " to " + copy);
                pack(copy);
                continue;
            }
            // In this mode the file goes to the library and is not packed; the new bundle carries
            // only the name.
            OfferToLibrary(unpackDir + sep + dep);
            // A dependency shared by several programs is looked up once per run.
            auto known = relinkedDeps.find(dep);
            if (known == relinkedDeps.end())
                known = relinkedDeps.emplace(dep, RelinkedName(dep, modelId)).first;
            // An empty value is a remembered answer too: the library has no file for the sound, so
            // every program that names it leaves it out.
            if (known->second)
                newDeps.Add(*known->second);
        }

        SProgramReport report(nameParts.GetName().utf8_string());
        std::string writeError;
        const int code =
            ConvertProgramFile(targetProgram.utf8_string(), sourceProgram.utf8_string(), report, 1, &writeError);
        // A failed write has a reason and is reported with it under kUnknownError; other failures
        // keep their code, from which ErrorText can pick a text.
        if (code > kConvertedWithIssues)
            return writeError.empty() ? code : FailBundleWrite(wxString::FromUTF8(writeError));
        if (code == kConvertedWithIssues)
            ++withIssues;
        // Reached only after a successful conversion, so meta.xml, the pack list and the reports
        // gain their entries together.
        newMeta.AddFile(newName, newDeps);
        pack(targetProgram);
        reports.push_back(std::move(report));
        worst = std::max(worst, code);
    }

    NormalizeReports(reports);
    const wxString reportPath = stagingDir + sep + wxS("conversion-report.html");
    wxString reportError;
    if (!WriteReport(reports, reportPath, &reportError))
        return FailBundleWrite(reportError.empty() ? "cannot write " + reportPath : reportError);
    pack(reportPath);

    newMeta.SetVersion(1);
    newMeta.SetContentVersion(0);
    newMeta.SetProduct(modelId);
    newMeta.SetProductVersion(145);
    newMeta.SetSource(0);
    newMeta.SetConverted();
    newMeta.SetConversionCount(static_cast<int32_t>(reports.size()));
    newMeta.SetIssueCount(withIssues);
    // Saved after all entries and counts are set and before packing, so the archive receives the
    // finished meta.xml.
    if (!SaveBundleMeta(newMeta))
        return FailBundleWrite(m_bundleFailure.empty() ? "cannot write " + stagingDir + sep + wxS("meta.xml")
                                                       : m_bundleFailure);
    pack(stagingDir + sep + wxS("meta.xml"));

    // Unlike the unpack and staging folders this one must survive the run, since the caller
    // receives a path into it.
    Kivo::FileSystem::CTempFolder output(1);
    if (output.GetPath().empty())
        return FailBundleWrite(output.GetErrorText());
    const wxString bundlePath =
        output.GetPath() + sep + bundleFile->GetName() + wxS(".") + wxString::FromUTF8(bundleTargetExt);
    // Switches the progress scale before the packing callbacks begin.
    SetArchivePhase(false, copyDependencies);
    Kivo::Zip::CArchive target(bundlePath, *this);
    const int created = target.Create(toPack, stagingDir);
    if (created == Kivo::Zip::kZipCancelled)
        return kConversionCancelled;
    if (created != Kivo::Zip::kZipOk)
        return FailBundle("cannot pack " + bundlePath +
                          (target.GetError().empty() ? wxString() : ": " + target.GetError()));
    // Added only once the archive is complete, so a cancelled or failed bundle leaves outputs as
    // it was.
    outputs.Add(bundlePath);
    return worst;
}

int CProgramConverter::OnZipProgress(double percent)
{
    // Runs even without a progress display, so the interface stays responsive. Handlers started
    // here may ask for another conversion, which m_running refuses.
    if (Hook())
        Hook()();
    else
        YieldToEvents();
    if (!m_progress)
        return 0;
    double shown = percent;
    // With two phases, unpacking fills the lower half and packing the upper: 40 percent shows as
    // 20, then as 70. With one phase unpacking uses the whole bar, and packing holds it at 100.
    if (m_twoPhaseProgress)
        shown = m_unpacking ? percent / 2 : 50 + percent / 2;
    else if (!m_unpacking)
        shown = 100;
    Kivo::ProtocolManager::SProgressRecord record;
    record.m_percent = shown;
    record.m_estimateValid = false;
    record.m_command = kProgressCommand;
    return m_progress->SetPercent(record) ? 1 : 0;
}

void CSourceExtensionsAdapter::GetSourceExtensions(const wxString& extension, int32_t modelId, wxArrayString& out)
{
    const CProgramConverter& converter = m_converter ? *m_converter : CProgramConverter::GetInstance();
    // Appends in table order and leaves what out already holds.
    for (const std::string& source : converter.GetSourceExtensions(modelId, extension.utf8_string()))
        out.Add(wxString::FromUTF8(source));
}

Kivo::FileManager::Util::ISourceExtensions& GetSourceExtensionsAdapter()
{
    static CSourceExtensionsAdapter adapter;
    return adapter;
}

}  // namespace Programs::programConverter
