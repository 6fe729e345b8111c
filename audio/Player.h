#pragma once
// Players: the output callback of the one open stream. On the audio thread a player pulls
// float frames from its source, scales them to 16-bit output with the volume, fades out
// when stopped and meters peaks; on the GUI thread it is started, stopped and updated and
// reports to its IPlayClient.
//
// Shared between the threads without locks: playing and in-callback form the stop
// handshake (sequentially consistent: the callback sets in-callback, then reads playing;
// Stop clears playing, then waits for in-callback to clear, so that once the wait ends no
// callback reaches ReadFrames until the next Play). Output scale, gain, the fade-out, the
// levels and the end of data are atomics. The end of data reaches the GUI thread through
// the stream's poll as EVT_PLAYER_END_OF_DATA.

#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/event.h>

#include "audio/AStroke.h"
#include "kivo/app/Clock.h"
#include "kivo/audio/Stream.h"

namespace Project {
class CProject;
class CSyncInfo;
}  // namespace Project

namespace NAudio {

// A thread event: the command event belongs to the GUI library, which this one does not link.
wxDECLARE_EVENT(EVT_PLAYER_END_OF_DATA, wxThreadEvent);

// The listener of a player (the audio handler). GUI thread.
class IPlayClient {
public:
    virtual ~IPlayClient() = default;
    virtual void OnPlayStarting() = 0;
    virtual void OnPlayStarted() = 0;
    virtual void OnPlayStopped() = 0;
    // RMS first and second channel, peak first and second channel, dB.
    virtual void OnPlayLevels(const float* levels) = 0;
};

// GUI thread.
class IPlayer : public wxEvtHandler {
public:
    // length -1: the rest of the data.
    virtual void Play(int noLoop, int begin, int length, int semitones) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // keep 1: the handler stayed in the stroke-player mode.
    virtual void Update(Project::CProject& project, const Project::CSyncInfo& changes, int keep,
                        IRealTimeNotify* target) = 0;
    virtual void Reset() = 0;
    virtual void SetMetering(bool on) = 0;
};

// Fills a slot that has no real player: silent, never playing.
class CPlayerDummy : public IPlayer {
public:
    void Play(int, int, int, int) override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    void Update(Project::CProject&, const Project::CSyncInfo&, int, IRealTimeNotify*) override {}
    void Reset() override {}
    void SetMetering(bool) override {}
};

class CPlayerBase : public IPlayer, public Kivo::Audio::ICallback {
public:
    // Float frames of one pass through the source: 4096 stereo frames.
    static constexpr int kBufferFloats = 8192;
    static constexpr int kMaxStopSleeps = 50;  // of 5 ms: 250 ms

    // Registers the player as the stream's callback and starts the stream.
    CPlayerBase(Kivo::Audio::CStreamBase* stream, IPlayClient* client);
    ~CPlayerBase() override;
    CPlayerBase(const CPlayerBase&) = delete;
    CPlayerBase& operator=(const CPlayerBase&) = delete;

    void Play(int noLoop, int begin, int length, int semitones) override;
    void Stop() override;
    bool IsPlaying() const override { return m_playing.load(); }
    void Update(Project::CProject& project, const Project::CSyncInfo& changes, int keep,
                IRealTimeNotify* target) override;
    void SetMetering(bool on) override;

    // Audio thread.
    int OnAudio(Kivo::Audio::CStreamBase& stream, const void* input, void* output,
                unsigned long frames) override;
    void OnFinished(Kivo::Audio::CStreamBase&) override {}
    void Detach(Kivo::Audio::CStreamBase&) override {}
    // GUI thread: posts EVT_PLAYER_END_OF_DATA once the audio thread has raised the end.
    void OnPoll(Kivo::Audio::CStreamBase& stream) override;

    // The levels collected since the last report (any thread).
    void GetLevels(float* levels) const;
    bool IsFading() const { return m_fade.active.load(); }
    bool IsEndOfData() const { return m_endOfData.load(); }
    float GetOutputScale() const { return m_outputScale.load(); }
    float GetFullScale() const;
    double GetSampleRate() const { return m_sampleRate; }
    int GetOutputChannels() const { return m_channels; }

protected:
    // Audio thread: n interleaved frames of the output's channel count; 1 when the data
    // has ended, else 0.
    virtual int ReadFrames(int n, float* buffer) = 0;
    // GUI thread: positions the source; false refuses to play.
    virtual bool Prepare(int noLoop, int begin, int length, int semitones) = 0;
    // GUI thread: at the end of every Stop that found the player playing.
    virtual void OnStopped() = 0;
    // GUI thread, from the stream's poll: the source's own hand-offs.
    virtual void PollSource() {}
    // Stops the timer, ends playing, aborts the stream and removes the callback; the
    // concrete player calls it before it deletes what ReadFrames reads. Idempotent.
    void ReleaseStream();

    Kivo::Audio::CStreamBase* GetStream() const { return m_stream; }
    float GetGain() const { return m_gain.load(); }
    IRealTimeNotify* GetTarget() const { return m_target; }

private:
    struct SFadeOut {
        std::atomic<bool> active{false};
        std::atomic<int> remaining{0};
        std::atomic<int> length{0};
        std::atomic<float> startScale{1.0f};
    };

    void OnTimer();
    void OnEndOfData(wxThreadEvent& event);
    void ClearFade();
    void EndPlaying();
    // Processes one piece of at most kBufferFloats / channels frames.
    void ProcessPiece(int16_t* out, int n, float fullScale);
    void RaiseLevel(int index, float db);

    IPlayClient* m_client;
    double m_sampleRate;
    int m_channels;
    int m_bytesPerSample;
    std::atomic<float> m_outputScale;
    IRealTimeNotify* m_target = nullptr;
    std::unique_ptr<Kivo::ITimer> m_timer;
    SFadeOut m_fade;
    Kivo::Audio::CStreamBase* m_stream;
    bool m_released = false;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_endOfData{false};
    std::atomic<bool> m_endPending{false};  // raised by the audio thread, taken by OnPoll
    std::atomic<float> m_gain{1.0f};
    std::atomic<bool> m_inCallback{false};
    std::atomic<float> m_levels[4];
    std::atomic<int64_t> m_meteredFrames{0};
    std::atomic<bool> m_metering{false};
    float m_buffer[kBufferFloats] = {};
};

}  // namespace NAudio
