#pragma once
// Converts a list of sample files to one target version, one file after another, into
// the transcode's temporary folder or into a sub-folder beside each source. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/delegate/Delayed.h"
#include "kivo/filesystem/TempFolder.h"
#include "kivo/transcode/Transcode.h"

namespace Kivo::Transcode {

class CTranscodeMulti : public ITranscode {
public:
    CTranscodeMulti(ITranscode* listener, const STranscodeSettings& settings, const std::vector<wxString>& sources,
                    bool besideSource);
    virtual ~CTranscodeMulti();
    CTranscodeMulti(const CTranscodeMulti&) = delete;
    CTranscodeMulti& operator=(const CTranscodeMulti&) = delete;

    // 0 when the conversion has started: progress after each file and one
    // OnTranscodeFinished follow, from the event loop. Else a status code, and nothing
    // follows. The listener may delete this object inside its OnTranscodeFinished.
    int32_t Start();
    bool IsBusy() const { return m_busy; }
    // One target per source, in source order (made by Start).
    const std::vector<wxString>& GetTargets() const { return m_targets; }
    wxString StatusText(int32_t code) const;

    // The extension of converted files of a format.
    static wxString TargetExtension(int32_t format);

    // From the current file's job.
    void OnTranscodeFinished(int32_t result, const SEncodeStats& stats) override;
    void OnTranscodeProgress(uint32_t percent) override;
    void OnTranscodeMessage(int32_t code, const wxString& text) override;

private:
    int32_t StartNext();
    void OnTimer();
    // Removes the folders beside the sources this run made, when they are still empty.
    void RemoveEmptyMadeFolders();

    std::unique_ptr<Kivo::Delegate::CDelayed> m_timer;
    int32_t m_pendingResult = 0;
    SEncodeStats m_pendingStats;
    ITranscode* m_listener;  // not owned
    STranscodeSettings m_settings;
    bool m_besideSource;
    std::unique_ptr<CTranscode> m_job;
    std::vector<wxString> m_sources;
    std::vector<wxString> m_targets;
    std::vector<wxString> m_madeFolders;  // beside the sources, made by Start
    uint32_t m_index = 0;
    std::unique_ptr<Kivo::FileSystem::CTempFolder> m_tempFolder;
    bool m_busy = false;
};

}  // namespace Kivo::Transcode
