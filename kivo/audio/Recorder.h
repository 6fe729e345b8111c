#pragma once
// Records the input of an open stream into a WAV file and meters its level. Armed, it keeps
// the last second of input as a pre-roll and starts by itself once the input peak rises
// above a threshold, writing the pre-roll first. GUI thread only: the input arrives as the
// stream's queued CEvent copies, and a timer (100 ms, then every 50 ms) moves it on.
//
// A file that cannot be created, an append that fails, or a recording that reaches the WAV
// size limit ends the recording: the file is closed (still a valid WAV), the recorder goes
// idle and the client hears OnRecordAborted.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "kivo/app/Clock.h"
#include "kivo/audio/AudioBackend.h"

namespace Kivo::Audio {

class CEvent;
class CRingBuffer;
class CStreamBase;
class IRecordClient;

// The file a recording goes into; the program's is a WAV file (PCM, sizes kept current with
// every append), tests inject faults.
class IRecordFile {
public:
    virtual ~IRecordFile() = default;
    virtual bool IsOk() const = 0;
    // False when not every frame was stored.
    virtual bool Append(const void* frames, int32_t frameCount) = 0;
    // Bytes of the whole file.
    virtual uint64_t GetLength() const = 0;
    // Puts the take in place; false when it could not be stored whole.
    virtual bool Close() { return IsOk(); }
    // Why the file could not be created, appended to or put in place; empty if unknown.
    virtual wxString GetErrorText() const { return {}; }
};

class IRecordFileFactory {
public:
    virtual ~IRecordFileFactory() = default;
    virtual std::unique_ptr<IRecordFile> Create(const wxString& path, int channels, int bytesPerSample,
                                                uint32_t sampleRate) = 0;
};

// WAV files through the chunk layer.
class CWaveRecordFileFactory : public IRecordFileFactory {
public:
    std::unique_ptr<IRecordFile> Create(const wxString& path, int channels, int bytesPerSample,
                                        uint32_t sampleRate) override;
};

class CRecorder : public wxEvtHandler {
public:
    enum : int { kIdle = 0, kArmed = 1, kRecording = 2 };
    // The largest WAV file whose 32-bit RIFF and data sizes stay correct.
    static constexpr uint64_t kMaxWaveBytes = 0xFFFFFFFFull;

    struct SLevels {
        explicit SLevels(const CStreamBase& stream);
        void Reset();
        // n interleaved samples of the input format.
        void Measure(const void* samples, int n);
        // The threshold lies below the peak of either channel.
        bool Exceeds(float threshold) const { return threshold < m_peak0 || threshold < m_peak1; }

        int m_channels;
        int m_format;
        int m_bytesPerSample;
        double m_sampleRate;
        int m_count = 2;
        float m_rms0 = -120.0f;
        float m_rms1 = -120.0f;
        float m_peak0 = -120.0f;
        float m_peak1 = -120.0f;
    };

    // Takes the stream's input events and starts the timer.
    CRecorder(CStreamBase* stream, IRecordClient* client);
    ~CRecorder() override;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    void Arm(const wxString& fileName, float thresholdDb);
    void Start();
    void Stop(bool notify);
    void SetMetering(bool on) { m_metering = on; }
    void SetThreshold(float thresholdDb) { m_threshold = thresholdDb; }
    bool IsActive() const { return m_state != kIdle || m_metering; }
    bool IsArmed() const { return m_state == kArmed; }
    bool IsRecording() const { return m_state == kRecording; }
    bool IsFileOk() const { return m_file && m_file->IsOk(); }
    const wxString& GetFileName() const { return m_fileName; }
    // Why the last take ended without a file (the system's reason for a failed write).
    const wxString& GetAbortReason() const { return m_abortReason; }
    // Frames stored in the current take so far. The take is written beside its name and lands
    // there only when it stops, so a reader during the recording asks here, not the file.
    uint64_t GetFramesWritten() const { return m_framesWritten; }
    // Frames of input that reached the recorder since the take was armed, kept or not.
    uint64_t GetFramesHeard() const { return m_framesHeard; }
    int GetState() const { return m_state; }
    bool IsMetering() const { return m_metering; }
    float GetThreshold() const { return m_threshold; }
    const SLevels& GetLevels() const { return *m_levels; }
    const CRingBuffer& GetCaptureRing() const { return *m_capture; }
    const CRingBuffer& GetPreRollRing() const { return *m_preRoll; }

    // Tests: another file layer (not owned; none restores WAV files) and a lower limit.
    void SetFileFactory(IRecordFileFactory* factory) { m_factory = factory; }
    void SetSizeLimit(uint64_t bytes) { m_sizeLimit = bytes; }

    void OnAudioInput(CEvent& event);
    // One tick; the timer calls it.
    void OnTimer();

private:
    bool OpenFile();
    void Abort(const wxString& reason);
    // Appends whole frames up to the size limit; false when the recording had to end.
    bool Append(const uint8_t* samples, uint64_t count);
    void KeepPreRoll(const uint8_t* samples, uint64_t count);

    wxString m_fileName;
    wxString m_abortReason;
    IRecordClient* m_client;
    std::unique_ptr<IRecordFile> m_file;
    CStreamBase* m_stream;
    std::unique_ptr<SLevels> m_levels;
    int m_channels;
    int m_bytesPerSample;
    double m_sampleRate;
    std::unique_ptr<CRingBuffer> m_capture;
    std::unique_ptr<CRingBuffer> m_preRoll;
    std::unique_ptr<Kivo::ITimer> m_timer;
    int m_state = kIdle;
    bool m_metering = false;
    float m_threshold = 0.0f;
    bool m_firstTick = true;
    IRecordFileFactory* m_factory = nullptr;
    uint64_t m_sizeLimit = kMaxWaveBytes;
    uint64_t m_framesWritten = 0;
    uint64_t m_framesHeard = 0;
    std::vector<uint8_t> m_block;

    wxDECLARE_CLASS(CRecorder);
};

// The recorder's listener. GUI thread.
class IRecordClient {
public:
    virtual ~IRecordClient() = default;
    virtual void OnRecordStopped() = 0;
    virtual void OnRecordArmed() = 0;
    virtual void OnRecordStarted() = 0;
    // The recording ended without a usable file (or the handler closed an active recorder).
    virtual void OnRecordAborted() = 0;
    virtual void OnRecordLevels(const CRecorder::SLevels* levels) = 0;
};

}  // namespace Kivo::Audio
