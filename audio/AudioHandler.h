#pragma once
// The single owner of everything that touches the sound card: the device object with its
// lists and open stream, three player slots (mode 2, mode 1, mode 0; one is current) and
// the recorder, which exists while input is metered, armed or recorded. It is its players'
// and recorder's client and passes their notifications on to the view. GUI thread only.

#include <array>
#include <memory>

#include <wx/string.h>

#include "audio/AudioDevice.h"
#include "audio/Player.h"
#include "kivo/audio/Recorder.h"

class wxConfigBase;

namespace NAudio {

class CAudioHandler : public IPlayClient, public Kivo::Audio::IRecordClient {
public:
    // The configuration keeps the stream spec ("/Audio/...").
    CAudioHandler(IPlayClient* playClient, Kivo::Audio::IRecordClient* recordClient, wxConfigBase& config);
    ~CAudioHandler() override;
    CAudioHandler(const CAudioHandler&) = delete;
    CAudioHandler& operator=(const CAudioHandler&) = delete;

    // Opens the configured devices again; a failure shows no box (see GetOpenError).
    void ReopenFromConfig();
    void CloseDevices();
    // The user's choice: a failure shows the error box when box is true.
    void OpenDevice(const CAudioDevice::SDeviceInfo& pair, bool box = true);
    // Why no stream is open, in the user's words; empty while one is open.
    const wxString& GetOpenError() const { return m_device->GetOpenError(); }
    // Says which scanned devices cannot run at the program's rate; empty when none.
    wxString GetRateNote() const { return m_device->RateNote(); }
    void CloseStream();
    const std::vector<CAudioDevice::SHostApi>& GetHostApis() const { return m_device->GetHostApis(); }
    const std::vector<CAudioDevice::SDeviceInfo>& GetDevices() const { return m_device->GetDevices(); }
    CAudioDevice::SDeviceInfo GetSelectedDevices() const { return m_device->GetSelected(); }
    bool HasStream() const { return m_device->HasStream(); }
    int GetPlayerMode() const { return HasStream() ? m_playerMode : 2; }

    void Play(int noLoop, int begin, int length, int semitones);
    void Stop();
    bool IsPlaying();
    void UpdatePlayer(Project::CProject& project, const Project::CSyncInfo& changes, IRealTimeNotify* target);
    void OnProjectOpen();
    void OnProjectClose() {}
    void SetRealTimeTarget(IRealTimeNotify* target);

    // Input metering on or off; the players meter their output alike.
    void SetMonitoring(bool on);
    void ArmRecording(const wxString& path);
    void StartRecording();
    void StopRecording(bool notify);
    void UpdateRecordThreshold();
    wxString GetRecordFileName() const;
    // Frames of the take written so far (its file gets its name only when the take stops).
    uint64_t GetRecordFrameCount() const { return m_recorder ? m_recorder->GetFramesWritten() : 0; }
    // Frames of input the take has heard so far, written or not.
    uint64_t GetRecordInputFrames() const { return m_recorder ? m_recorder->GetFramesHeard() : 0; }
    bool IsRecordArmed() const { return m_recorder && m_recorder->IsArmed(); }
    bool IsRecordRunning() const { return m_recorder && m_recorder->IsRecording(); }
    bool IsRecording() const { return IsRecordArmed() || IsRecordRunning(); }
    void SaveStreamConfig();

    // The mode a project asks for: 2 without a focused media file, else 1 when "tabFocus"
    // is set, else 0.
    static int GetPlayerModeFor(const Project::CProject& project);
    IPlayer* GetActivePlayer();
    CAudioDevice& GetDevice() { return *m_device; }
    Kivo::Audio::CRecorder* GetRecorder() const { return m_recorder.get(); }
    bool GetMonitoringWish() const { return m_monitoring; }
    IRealTimeNotify* GetRealTimeTarget() const { return m_target; }

    // IPlayClient
    void OnPlayStarting() override;
    void OnPlayStarted() override;
    void OnPlayStopped() override;
    void OnPlayLevels(const float* levels) override;
    // IRecordClient
    void OnRecordStopped() override;
    void OnRecordArmed() override;
    void OnRecordStarted() override;
    void OnRecordAborted() override;
    void OnRecordLevels(const Kivo::Audio::CRecorder::SLevels* levels) override;

private:
    enum : size_t { kSlotMode2 = 0, kSlotMode1 = 1, kSlotMode0 = 2 };
    static size_t SlotOf(int mode) { return mode == 0 ? kSlotMode0 : mode == 1 ? kSlotMode1 : kSlotMode2; }

    void CreatePlayers();
    void DeletePlayers();
    void EnsurePlayers();
    void EnsureRecorder();
    // On every player slot.
    void SetPlayerMetering(bool on);
    void AbortActiveRecorder();
    void DropIdleRecorder();

    IPlayClient* m_playClient;
    Kivo::Audio::IRecordClient* m_recordClient;
    int m_playerMode = 2;
    std::array<std::unique_ptr<IPlayer>, 3> m_players;
    IRealTimeNotify* m_target = nullptr;
    std::unique_ptr<Kivo::Audio::CRecorder> m_recorder;
    std::unique_ptr<CAudioDevice> m_device;
    bool m_monitoring = false;
    wxConfigBase& m_config;
};

}  // namespace NAudio
