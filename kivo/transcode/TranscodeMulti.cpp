#include "kivo/transcode/TranscodeMulti.h"

#include <algorithm>

#include <unistd.h>

#include <wx/filename.h>

#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/StandardFolders.h"

namespace Kivo::Transcode {

namespace {
// The deferred call that lets a job finish before it is deleted.
constexpr int kFinishDelayMs = 1;
}  // namespace

CTranscodeMulti::CTranscodeMulti(ITranscode* listener, const STranscodeSettings& settings,
                                 const std::vector<wxString>& sources, bool besideSource)
    : m_timer(std::make_unique<Kivo::Delegate::CDelayed>(this, &CTranscodeMulti::OnTimer)),
      m_listener(listener),
      m_settings(settings),
      m_besideSource(besideSource),
      m_sources(sources),
      m_tempFolder(std::make_unique<Kivo::FileSystem::CTempFolder>(1))
{
}

CTranscodeMulti::~CTranscodeMulti()
{
    m_timer->Stop();
    m_timer.reset();
    // A folder holding results stays until the program exits; an empty one goes now.
    if (const wxString folder = m_tempFolder->GetPath(); !folder.empty())
        ::rmdir(folder.fn_str());
    m_tempFolder.reset();
    m_job.reset();
}

wxString CTranscodeMulti::TargetExtension(int32_t format)
{
    switch (format) {
    case 1:
    case 2: return "vsmp";
    case 4: return "vsmp4";
    default: return "vsmp3";
    }
}

int32_t CTranscodeMulti::Start()
{
    if (m_busy)
        return kTranscodeBusy;
    const wxString extension = TargetExtension(m_settings.m_target.format);
    const wxString separator = wxFileName::GetPathSeparator();
    m_targets.clear();
    m_madeFolders.clear();
    for (const wxString& source : m_sources) {
        wxFileName name(source);
        // A bare file name is beside the working folder, never at the root.
        name.MakeAbsolute();
        wxString folder = m_tempFolder->GetPath();
        if (m_besideSource)
            folder = name.GetPath() + separator + extension;
        // A temporary folder that could not be made has no path: never write beside the root.
        if (m_besideSource || folder.empty()) {
            const bool existed = !folder.empty() && wxFileName::DirExists(folder);
            if (folder.empty() || !Kivo::FileSystem::CreateFolder(folder)) {
                RemoveEmptyMadeFolders();
                // The temporary folder that could not be made is named by where it was asked for.
                const wxString named = folder.empty() ? Kivo::FileSystem::GetTempFolder() : folder;
                m_listener->OnTranscodeMessage(kTranscodeFileError, "Unable to create folder '" + named + "'");
                return kTranscodeFileError;
            }
            if (!existed && std::find(m_madeFolders.begin(), m_madeFolders.end(), folder) == m_madeFolders.end())
                m_madeFolders.push_back(folder);
        }
        m_targets.push_back(folder + separator + name.GetName() + "." + extension);
    }
    m_index = 0;
    if (m_sources.empty()) {
        // Nothing to convert: success, from the event loop like every other end.
        m_busy = true;
        m_pendingResult = kTranscodeSucceeded;
        m_pendingStats = SEncodeStats{};
        m_timer->Start(kFinishDelayMs);
        return kTranscodeSucceeded;
    }
    return StartNext();
}

void CTranscodeMulti::RemoveEmptyMadeFolders()
{
    // Only an empty folder goes: one holding a converted file or anything else stays.
    for (const wxString& folder : m_madeFolders)
        Kivo::FileSystem::RemoveEmptyFolder(folder);
    m_madeFolders.clear();
}

int32_t CTranscodeMulti::StartNext()
{
    m_job = std::make_unique<CTranscode>(m_settings, m_sources[m_index], m_targets[m_index], this);
    if (m_job->Start() != 0) {
        RemoveEmptyMadeFolders();
        return kTranscodeDecodeError;
    }
    m_busy = true;
    return kTranscodeSucceeded;
}

void CTranscodeMulti::OnTranscodeFinished(int32_t result, const SEncodeStats& stats)
{
    m_pendingResult = result;
    m_pendingStats = stats;
    m_timer->Start(kFinishDelayMs);
}

void CTranscodeMulti::OnTimer()
{
    m_busy = false;
    if (m_pendingResult != kTranscodeSucceeded) {
        RemoveEmptyMadeFolders();
        // The failed job stays until this object goes, so StatusText can still tell it.
        m_listener->OnTranscodeFinished(m_pendingResult, m_pendingStats);
        return;
    }
    if (m_job) {
        OnTranscodeProgress(100);
        ++m_index;
        m_job.reset();
    }
    if (m_index >= m_sources.size()) {
        m_listener->OnTranscodeFinished(kTranscodeSucceeded, m_pendingStats);
        return;
    }
    const int32_t rc = StartNext();
    if (rc != kTranscodeSucceeded)
        m_listener->OnTranscodeFinished(rc, m_pendingStats);
}

void CTranscodeMulti::OnTranscodeProgress(uint32_t percent)
{
    const size_t n = m_sources.size();
    if (n == 0)
        return;
    uint32_t total;
    if (percent >= 100 && m_index + 1 >= n) {
        // The shares below lose their fractions: the last file's end is exactly 100.
        total = 100;
    } else {
        const float share = static_cast<float>(100.0 / double(n));
        total = static_cast<uint32_t>(share * float(percent) / 100.0f) + static_cast<uint32_t>(m_index * 100 / n);
    }
    m_listener->OnTranscodeProgress(total);
}

void CTranscodeMulti::OnTranscodeMessage(int32_t code, const wxString& text)
{
    m_listener->OnTranscodeMessage(code, text);
}

wxString CTranscodeMulti::StatusText(int32_t code) const
{
    const wxString current = m_job ? m_job->GetStatusText() : wxString("Unknown");
    switch (code) {
    case kTranscodeSucceeded: return "Success";
    case kTranscodeFileError: return "File error";
    case kTranscodeDecodeError: return "Decode error: " + current;
    case kTranscodeEncodeError: return "Encode error: " + current;
    case kTranscodeBusy: return "Busy";
    default: return "Unknown error";
    }
}

}  // namespace Kivo::Transcode
