/*
 * Runs one generation at a time as a small state machine: convert the project, check its media
 * files, encode, then optionally transfer. Each stage hands over to the next through a callback,
 * and m_state decides which half of the progress bar a percentage falls in and whether a new
 * request is accepted. The jobs object does the work and holds the input, which is released on
 * failure and at the end of the encode. Every way out has to bring m_state back to idle, otherwise
 * later requests are refused. The size stored in the project is reset at the start and set from
 * the file on disk after success.
 */
#include "src/tab/logic/GenerateEngine.h"

#include <limits>

#include <wx/datetime.h>
#include <wx/filename.h>

#include "codec/EncodeInput.h"
#include "codec/EncodeOutputNames.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/filemanager/LocalFile.h"
#include "project/ManagerServices.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/logic/EncodeListener.h"

namespace TabLogic {

namespace {

void SetGeneratedSize(Project::CProject& project, double bytes)
{
    project.SetSystemParam(Project::kSystemVsmpSize, Project::CParamValue::UInt(bytes));
}

int64_t FileBytes(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    // An unreadable size becomes -1 so that callers can tell it from an empty file of 0 bytes.
    if (size == wxInvalidSize)
        return -1;
    return int64_t(size.GetValue());
}

}  // namespace

int64_t GeneratedFileSize(const wxString& path, int64_t projectModifyDate)
{
    wxFileName file(path);
    if (!file.FileExists())
        return 0;
    wxDateTime modified;
    if (!file.GetTimes(nullptr, &modified, nullptr) || !modified.IsValid())
        return 0;
    // The wx time is in milliseconds and the division drops the fraction: 1999 ms counts as second
    // 1.
    int64_t seconds = modified.GetValue().GetValue() / 1000;
    // The upper limit itself is excluded too. The resulting -1 is older than any project date from
    // 0 upwards, so such a file then counts as size 0.
    if (seconds < 0 || seconds >= int64_t(std::numeric_limits<int32_t>::max()))
        seconds = -1;
    // A file written in the same second as the last change still counts as current.
    if (seconds < projectModifyDate)
        return 0;
    const int64_t bytes = FileBytes(path);
    return bytes < 0 ? 0 : bytes;
}

CGenerateEngine::CGenerateEngine(IGenerateJobs& jobs, IInstrumentActions& actions, Progress::CProgress* progress)
    : m_jobs(jobs), m_actions(actions), m_progress(progress)
{
}

CGenerateEngine::~CGenerateEngine() = default;

Progress::CProgress* CGenerateEngine::GetProgress() const
{
    // The global object is looked up on each call and may be null, which is why callers test the
    // result.
    return m_progress ? m_progress : Progress::CProgress::Get();
}

void CGenerateEngine::SetAppState(int state, const wxString& text, int percent)
{
    if (Progress::CProgress* progress = GetProgress())
        progress->SetAppState(state, text, percent);
}

void CGenerateEngine::SetText(const wxString& text)
{
    if (Progress::CProgress* progress = GetProgress())
        progress->SetText(text);
}

void CGenerateEngine::SetCursorIdle(bool idle) { Project::GetAppShell().SetCursorIdle(idle); }

void CGenerateEngine::TellNothingGenerated()
{
    if (m_listener)
        m_listener->OnEncodeFinished(true, Kivo::FileManager::CLocalFile::GetEmpty());
}

bool CGenerateEngine::Generate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names,
                               bool transfer, IEncode* listener)
{
    // A second generation would replace the running encoder under its jobs.
    Project::CProjectManager* manager = Project::CProjectManager::Get();
    if (m_state != kStateIdle || !manager)
        return false;
    // Stored only after the check above, so a refused call leaves the running generation's
    // listener in place.
    m_listener = listener;
    Project::CProject& project = manager->GetProject();
    if (project.GetEnabledZoneCount() == 0) {
        SetText("Nothing to generate.");
        SetAppState(kError, "No Zones Enabled", -1);
        // Here the listener hears the end without a start, because OnEncodeStarted is sent further
        // down.
        TellNothingGenerated();
        return false;
    }
    m_transferAfter = transfer;
    SetCursorIdle(false);
    SetGeneratedSize(project, 0);
    m_outputPath = names.GetFileName();
    if (Progress::CProgress* progress = GetProgress())
        progress->SetCancelEnabled(true);
    // Set before anything is reported, so that a nested Generate call is refused and the
    // converter's percentages land in the first half of the bar.
    m_state = kStateBuffering;
    SetAppState(kGenerating, "Buffering...", 0);
    if (m_listener)
        m_listener->OnEncodeStarted();

    int32_t converted = 1;
    try {
        converted = m_jobs.Convert(version, project, names, this);
    } catch (const Codec::CConvertError&) {
        // A thrown conversion error ends the same way as a non-zero result.
        converted = 1;
    }
    if (converted != 0)
        return OnConvertFailed();
    // The media files are read off the GUI thread; the encode starts once they all can be.
    m_version = version;
    m_checking = true;
    m_checkAnswer.reset();
    // The callback keeps a plain pointer to this engine, so the engine must still exist when a
    // late answer arrives.
    m_jobs.CheckMedia([this](const std::string& failure) {
        if (m_checking)
            m_checkAnswer = failure;  // answered at once: Generate goes on below
        else
            OnMediaChecked(failure);
    });
    // From here on an answer goes straight to OnMediaChecked instead of being stored.
    m_checking = false;
    // No answer yet means the check is still running. The callback carries the generation on
    // later, and a failure then reaches the caller through the listener, not through this return
    // value.
    if (!m_checkAnswer)
        return true;
    const std::string failure = *m_checkAnswer;
    m_checkAnswer.reset();
    return OnMediaChecked(failure);
}

bool CGenerateEngine::OnConvertFailed()
{
    m_jobs.ReleaseInput();
    SetCursorIdle(true);
    // Idle comes before the reports, so a listener told below can already request another
    // generation.
    m_state = kStateIdle;
    SetAppState(kError, kAppStateNoMessage, -1);
    TellNothingGenerated();
    return false;
}

bool CGenerateEngine::OnMediaChecked(const std::string& failure)
{
    // A user's cancel while the files were read ends the generation as a cancelled
    // conversion does.
    Progress::CProgress* progress = GetProgress();
    if (!failure.empty() || (progress && progress->IsCancelled()))
        return OnConvertFailed();
    // Switched before the encode starts, so that its percentages count for the second half of the
    // bar.
    m_state = kStateGenerating;
    SetText("Generating...");
    const int32_t started = m_jobs.StartEncode(m_version, m_outputPath, this, this);
    // A failed start is reported like a failed encode, with the input released first as
    // OnEncodeFinished does.
    if (started != 0) {
        m_jobs.ReleaseInput();
        OnGenerateFailed(started);
        return false;
    }
    return true;
}

void CGenerateEngine::OnPercent(uint32_t percent)
{
    Progress::CProgress* progress = GetProgress();
    if (!progress)
        return;
    // Each phase fills half the bar, rounded down: 80 percent shows as 40 while buffering and as
    // 90 while generating. The 64-bit product cannot overflow for any 32-bit percentage.
    const int32_t half = int32_t(uint64_t(percent) * 50 / 100);
    if (m_state == kStateBuffering) {
        // A true answer from SetProgress is taken as the wish to cancel, and goes to whichever job
        // is running in this phase.
        if (progress->SetProgress(half))
            m_jobs.CancelConvert();
    } else if (m_state == kStateGenerating) {
        if (progress->SetProgress(half + 50))
            m_jobs.CancelEncode();
    }
}

void CGenerateEngine::OnText(const std::string& text) { SetText(wxString::FromUTF8(text)); }

void CGenerateEngine::OnEncodeFinished(int32_t result)
{
    if (Progress::CProgress* progress = GetProgress()) {
        progress->SetCancelEnabled(false);
        progress->SetYield(false);
    }
    // Released before the result is looked at, so success and failure both free the input.
    m_jobs.ReleaseInput();
    if (result != 0) {
        OnGenerateFailed(result);
        return;
    }
    SetAppState(kGenerateComplete, "Generate completed.", -1);
    if (m_listener)
        m_listener->OnEncodeFinished(false, m_jobs.TakeFinishedFile(m_outputPath));
    // The statistics count the payload only; the status shows the file's size on disk.
    if (Project::CProjectManager* manager = Project::CProjectManager::Get()) {
        const int64_t bytes = FileBytes(m_outputPath);
        // A size that cannot be read is stored as 0.
        SetGeneratedSize(manager->GetProject(), double(bytes < 0 ? 0 : bytes));
    }
    OnGenerated();
}

bool CGenerateEngine::OnGenerated()
{
    const bool connected = m_actions.IsInstrumentAvailable();
    if (m_transferAfter && connected) {
        SetAppState(kDownloading, "Initiating file transfer...", 0);
        // Set before the call, so that a result reported from inside TransferDownload is already
        // accepted by OnDownloadResult.
        m_state = kStateTransferring;
        const int result = m_actions.TransferDownload(m_outputPath);
        // The transfer is under way: m_state stays at transferring until OnDownloadResult or
        // OnDisconnected ends it, though the cursor is already normal again.
        if (result == 0) {
            SetCursorIdle(true);
            return true;
        }
        // Nothing is being sent in these cases, so the transfer is closed here: 1 counts as a
        // success because the instrument already has the file, 2 as an error.
        if (result == 1)
            SetAppState(kDownloadComplete, "Synth is up to date", -1);
        else if (result == 2)
            SetAppState(kError, "Download error", -1);
    } else if (m_transferAfter) {
        SetText("Generate complete. Not downloading since synth is not connected.");
    } else {
        SetText("Generate complete.");
        // Without an instrument this step is left out, and the completed state set by
        // OnEncodeFinished is not replaced here.
        if (connected)
            SetAppState(kIdle, kAppStateNoMessage, -1);
    }
    SetCursorIdle(true);
    m_state = kStateIdle;
    return false;
}

void CGenerateEngine::OnDownloadResult(int kind, const wxString& text)
{
    // A result arriving after OnDisconnected has ended the transfer reports no application state.
    if (m_state == kStateTransferring) {
        if (kind == 0)
            SetAppState(kDownloadComplete, "Download completed successfully.", 100);
        else if (kind == 1)
            SetAppState(kCancel, "Cancelled By User", -1);
        else
            SetAppState(kError, text, -1);
    }
    SetCursorIdle(true);
    m_state = kStateIdle;
}

// Only the application state changes; m_state is left for OnDownloadResult or OnDisconnected to
// reset.
void CGenerateEngine::OnDownloadCancelled() { SetAppState(kCancel, kAppStateNoMessage, -1); }

void CGenerateEngine::OnDisconnected()
{
    SetCursorIdle(true);
    m_state = kStateIdle;
}

void CGenerateEngine::OnGenerateFailed(int32_t code)
{
    TellNothingGenerated();
    SetAppState(kError, kAppStateNoMessage, -1);
    if (Progress::CProgress* progress = GetProgress()) {
        progress->SetCancelEnabled(false);
        progress->SetYield(false);
    }
    SetCursorIdle(true);
    // The state is reset before the message boxes below, which hold this method up until the user
    // answers.
    m_state = kStateIdle;
    // The encoder wrote "<target>.tmp" and removed it: the file at the output path is the
    // previous good one, so nothing is deleted here.
    if (code == 0)
        return;
    // A cancel is the user's own choice, so it gets a status text but no message box.
    if (code == Kivo::Codec::Util::kEncodeCancelled) {
        SetText("Generate cancelled.");
        return;
    }
    const long style = wxOK | wxICON_ERROR;
    if (code == Kivo::Codec::Util::kEncodeOpenFailed) {
        // The name with its extension but without folders: "/out/piano.bin" gives "piano.bin".
        const wxString name = wxFileName(m_outputPath).GetFullName();
        wxString text = "Unable to open ";
        text << m_outputPath << ".\n\nPlease verify that the output folder is not read-only (such as a CD/DVD), and that "
             << name
             << " is not marked as read-only.\n\nIf this does not solve the problem, please save your project in "
                "another folder and re-generate the instrument.";
        // The file and the system's reason ("Permission denied"), as for a full disk.
        if (const wxString failure = m_jobs.GetWriteFailure(); !failure.empty())
            text << "\n\n" << failure;
        Kivo::GetUserPrompt().MessageBox(text, "Generate Failed", style);
        wxString status = "Generate failed: Unable to open ";
        status << m_outputPath;
        SetText(status);
        return;
    }
    // Other codes share one message built from the result's text; the status line shows that text
    // alone, without the write failure's details.
    const wxString reason = Kivo::Codec::Util::EncodeResultText(code);
    // A file that could not be written names the file and the system's reason (a full disk).
    wxString text = reason;
    if (const wxString failure = m_jobs.GetWriteFailure(); !failure.empty())
        text << "\n\n" << failure;
    Kivo::GetUserPrompt().MessageBox(text, "Generate Failed", style);
    wxString status = "Generate failed: ";
    status << reason;
    SetText(status);
}

void CGenerateEngine::UpdateGeneratedSize(Project::CProject& project, const wxString& outputPath)
{
    // The value is written even when it is 0, so a missing or outdated file clears a size stored
    // earlier.
    SetGeneratedSize(project, double(GeneratedFileSize(outputPath, project.GetModifyDate())));
}

}  // namespace TabLogic
