#pragma once
// The generation of the instrument's sample file behind the encode page: the project is
// converted (phase 1, "buffering": its values taken on the GUI thread, then its media files'
// headers read on a job), encoded on the worker pool (phase 2) and, when asked
// and an instrument is connected, handed to the instrument actions (state 3). Every step
// is reported through the global progress object (texts, one bar over both phases,
// application states) and to the listener of the generation. GUI thread only; the codec
// reports reach it as queued events on that thread.

#include <cstdint>
#include <optional>
#include <string>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/util/EncodeNotify.h"
#include "src/tab/logic/GenerateJobs.h"

class IEncode;

namespace Progress {
class CProgress;
}
namespace Project {
class CProject;
}

namespace TabLogic {

// The size that a generated file counts for at project open: its size when it is not
// older than the project's last change (whole seconds; a time beyond the signed 32-bit
// range counts as -1), else 0. 0 also when the file is missing or unreadable.
int64_t GeneratedFileSize(const wxString& path, int64_t projectModifyDate);

class CGenerateEngine : public Kivo::Codec::Util::INotifyEncode, public Kivo::Codec::Util::IProgress {
public:
    enum EState : int {
        kStateIdle = 0,
        kStateBuffering = 1,
        kStateGenerating = 2,
        kStateTransferring = 3,
    };

    // progress: null takes the global one when used.
    CGenerateEngine(IGenerateJobs& jobs, IInstrumentActions& actions, Progress::CProgress* progress = nullptr);
    ~CGenerateEngine() override;
    CGenerateEngine(const CGenerateEngine&) = delete;
    CGenerateEngine& operator=(const CGenerateEngine&) = delete;

    // Generates the current project's file at the output names' path and, with transfer,
    // sends it. True when the generation goes on (its end is reported later, a media file
    // that cannot be read included). A call while a generation or a transfer runs is
    // refused: false, and nothing changes.
    bool Generate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names, bool transfer,
                  IEncode* listener);

    // The instrument actions' result: kind 0 success, 1 cancelled by the user, else failed.
    void OnDownloadResult(int kind, const wxString& text);
    void OnDownloadCancelled();
    // The instrument went away: a transfer ends at once.
    void OnDisconnected();
    // At project open: vsmpSize from the file at outputPath (see GeneratedFileSize).
    static void UpdateGeneratedSize(Project::CProject& project, const wxString& outputPath);

    int GetState() const { return m_state; }
    const wxString& GetOutputPath() const { return m_outputPath; }
    bool IsTransferAfter() const { return m_transferAfter; }

    // Kivo::Codec::Util::INotifyEncode
    void OnEncodeFinished(int32_t result) override;
    // Kivo::Codec::Util::IProgress
    void OnPercent(uint32_t percent) override;
    void OnText(const std::string& text) override;
    // Also called on worker threads: ignored.
    void OnDetail(const std::string&) override {}

private:
    // The conversion failed or was cancelled: nothing is generated. Returns false.
    bool OnConvertFailed();
    // The media check's answer (empty: every file reads): starts the encode or ends the
    // generation as a failed conversion. True when the encode was started.
    bool OnMediaChecked(const std::string& failure);
    // Returns whether a transfer is under way.
    bool OnGenerated();
    void OnGenerateFailed(int32_t code);
    // "Nothing generated": the listener learns it as a failure with the empty file.
    void TellNothingGenerated();
    Progress::CProgress* GetProgress() const;
    void SetAppState(int state, const wxString& text, int percent);
    void SetText(const wxString& text);
    static void SetCursorIdle(bool idle);

    IGenerateJobs& m_jobs;
    IInstrumentActions& m_actions;
    Progress::CProgress* m_progress;
    IEncode* m_listener = nullptr;
    int m_state = kStateIdle;
    bool m_transferAfter = false;
    wxString m_outputPath;
    Kivo::Codec::CodecVersion m_version{};
    // Inside the media check's call: an answer given at once waits in m_checkAnswer.
    bool m_checking = false;
    std::optional<std::string> m_checkAnswer;
};

}  // namespace TabLogic
