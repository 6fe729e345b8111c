#pragma once
// A sound card without hardware, for tests and the diagnostic tool: scripted host APIs and
// devices, output captured into memory, input from a generator or a block of samples, and
// buffers that run either synchronously (Pump, on the calling thread), from a thread of
// its own at simulated real time, or not at all (stalled). Switches make initialise, open
// or start fail with a given error code.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kivo/audio/AudioBackend.h"

namespace Kivo::Audio {

struct SNullDevice {
    SDeviceInfo info;
    std::vector<SampleFormat> inputFormats;
    std::vector<SampleFormat> outputFormats;
    std::vector<double> rates;
};

class CNullBackend : public IAudioBackend {
public:
    enum class EOp { kInitialize, kOpen, kStart };
    // Input sample value of one channel of one frame (frames count from the first buffer).
    using InputGenerator = std::function<float(int64_t frame, int channel)>;

    // Starts with the default script (see DefaultScript).
    CNullBackend();
    ~CNullBackend() override;

    // Host API "Null": "Null Duplex" (2 in, 2 out, 16/24-bit, 44100/48000/96000 Hz),
    // "Null Mono In" (1 in), "Null Eight Out" (8 out), "Null Mono Out" (1 out) and
    // "Null 16-bit In" (2 in, refuses 24-bit).
    static std::vector<SNullDevice> DefaultScript();
    // Replaces hosts and devices; takes effect at the next Initialize.
    void SetScript(std::vector<std::string> hostApis, std::vector<SNullDevice> devices);
    // Makes an operation fail with the code (0 clears).
    void SetFailure(EOp op, int code);

    void SetInputGenerator(InputGenerator generator);
    // Interleaved samples of `channels` channels, repeated as often as needed.
    void SetInputSamples(std::vector<float> samples, int channels);
    // Keeps every output buffer, decoded to floats (on by default).
    void SetCaptureOutput(bool capture);
    std::vector<float> GetCapturedOutput() const;
    int GetCapturedChannels() const { return m_capturedChannels; }
    void ClearCapturedOutput();

    // Runs the callback of every started stream once with `frames` frames, on the calling
    // thread; answers how many streams ran. Does nothing while stalled.
    int Pump(unsigned long frames);
    void SetStalled(bool stalled) { m_stalled = stalled; }
    // Threaded mode: a thread of its own calls Pump with the buffer size of the started
    // stream at the pace of its sample rate, `speed` times faster.
    void StartThread(double speed = 1.0);
    // Runs first on the thread StartThread makes (tests mark it as the audio thread).
    void SetThreadHook(std::function<void()> hook) { m_threadHook = std::move(hook); }
    void StopThread();
    // Waits until the thread has run at least `buffers` buffers in all.
    void WaitForBuffers(uint64_t buffers);
    uint64_t GetBufferCount() const { return m_buffers.load(); }
    int GetOpenStreamCount() const;

    const char* GetName() const override { return "null"; }
    int Initialize() override;
    int Terminate() override;
    int GetHostApiCount() const override { return int(m_hostApis.size()); }
    int GetDefaultHostApi() const override;
    const SHostApiInfo* GetHostApiInfo(int index) const override;
    int GetDeviceCount() const override { return int(m_devices.size()); }
    const SDeviceInfo* GetDeviceInfo(int index) const override;
    int IsFormatSupported(const SStreamParameters* input, const SStreamParameters* output,
                          double rate) const override;
    int OpenStream(StreamHandle* stream, const SStreamParameters* input,
                   const SStreamParameters* output, double rate, unsigned long framesPerBuffer,
                   StreamCallback callback, FinishedCallback finished, void* user) override;
    int CloseStream(StreamHandle stream) override;
    int StartStream(StreamHandle stream) override;
    int StopStream(StreamHandle stream) override;
    int AbortStream(StreamHandle stream) override;
    int IsStreamStopped(StreamHandle stream) const override;
    int IsStreamActive(StreamHandle stream) const override;
    std::string GetErrorText(int code) const override { return GetStandardErrorText(code); }

private:
    struct SStream;

    int Check(const SStreamParameters& p, bool input, double rate) const;
    void RunStream(SStream& s, unsigned long frames);
    void FillInput(SStream& s, unsigned long frames);
    void Capture(const SStream& s, unsigned long frames);
    int StopWith(StreamHandle stream);
    void ThreadMain();

    std::vector<std::string> m_scriptHosts;
    std::vector<SNullDevice> m_scriptDevices;
    std::vector<SHostApiInfo> m_hostApis;
    std::vector<SNullDevice> m_devices;
    bool m_initialized = false;
    int m_failInit = 0, m_failOpen = 0, m_failStart = 0;

    mutable std::mutex m_mutex;  // streams, input and capture; held while a buffer runs
    std::vector<SStream*> m_streams;
    InputGenerator m_generator;
    std::vector<float> m_inputSamples;
    int m_inputChannels = 0;
    int64_t m_inputFrame = 0;
    bool m_capture = true;
    std::vector<float> m_captured;
    int m_capturedChannels = 0;

    std::atomic<bool> m_stalled{false};
    std::atomic<uint64_t> m_buffers{0};
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    double m_speed = 1.0;
    std::function<void()> m_threadHook;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCond;
};

}  // namespace Kivo::Audio
