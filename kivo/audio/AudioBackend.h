#pragma once
// The sound card as the stream layer sees it. The values of formats, error codes and
// device indices are the sound-card library's own, because the configuration stores them.
// Two implementations: the PortAudio backend and the null/loopback backend for tests.

#include <cstdint>
#include <memory>
#include <string>

namespace Kivo::Audio {

using SampleFormat = uint32_t;

enum : SampleFormat {
    kFormatFloat32 = 0x01,
    kFormatInt32 = 0x02,
    kFormatInt24 = 0x04,
    kFormatInt16 = 0x08,
    kFormatInt8 = 0x10,
    kFormatUInt8 = 0x20,
};

enum : int {
    kNoError = 0,
    kNotInitialized = -10000,
    kUnanticipatedHostError = -9999,
    kInvalidChannelCount = -9998,
    kInvalidSampleRate = -9997,
    kInvalidDevice = -9996,
    kSampleFormatNotSupported = -9994,
    kBadIODeviceCombination = -9993,
    kInsufficientMemory = -9992,
    kBadStreamPtr = -9988,
    kInternalError = -9986,
    kDeviceUnavailable = -9985,
    kStreamIsStopped = -9983,
    kStreamIsNotStopped = -9982,
    kHostApiNotFound = -9979,
};

constexpr int kNoDevice = -1;
constexpr unsigned long kFramesPerBufferUnspecified = 0;

struct SHostApiInfo {
    std::string name;
    int deviceCount = 0;
    int defaultInputDevice = kNoDevice;
    int defaultOutputDevice = kNoDevice;
};

struct SDeviceInfo {
    std::string name;
    int hostApi = 0;
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
    double defaultLowInputLatency = 0.0;
    double defaultLowOutputLatency = 0.0;
    double defaultHighInputLatency = 0.0;
    double defaultHighOutputLatency = 0.0;
    double defaultSampleRate = 0.0;
};

// The library's stream parameter record, field for field.
struct SStreamParameters {
    int device = kNoDevice;
    int channelCount = 1;
    SampleFormat sampleFormat = kFormatInt16;
    double suggestedLatency = 0.1;
    void* hostApiSpecificStreamInfo = nullptr;
};

// Called on the audio thread for every buffer; the answer is ignored (always continue).
using StreamCallback = void (*)(const void* input, void* output, unsigned long frames, void* user);
// Called once the stream has stopped, on a thread of the backend's choosing.
using FinishedCallback = void (*)(void* user);
using StreamHandle = void*;

// Every method runs on the GUI thread; only the stream callback runs elsewhere.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual const char* GetName() const = 0;

    virtual int Initialize() = 0;
    virtual int Terminate() = 0;

    virtual int GetHostApiCount() const = 0;
    // Index of the default host API, or a negative error.
    virtual int GetDefaultHostApi() const = 0;
    virtual const SHostApiInfo* GetHostApiInfo(int index) const = 0;
    virtual int GetDeviceCount() const = 0;
    virtual const SDeviceInfo* GetDeviceInfo(int index) const = 0;
    // 0 when the combination is supported, else an error.
    virtual int IsFormatSupported(const SStreamParameters* input, const SStreamParameters* output,
                                  double rate) const = 0;

    virtual int OpenStream(StreamHandle* stream, const SStreamParameters* input,
                           const SStreamParameters* output, double rate,
                           unsigned long framesPerBuffer, StreamCallback callback,
                           FinishedCallback finished, void* user) = 0;
    virtual int CloseStream(StreamHandle stream) = 0;
    virtual int StartStream(StreamHandle stream) = 0;
    virtual int StopStream(StreamHandle stream) = 0;
    virtual int AbortStream(StreamHandle stream) = 0;
    // 1 yes, 0 no, negative error.
    virtual int IsStreamStopped(StreamHandle stream) const = 0;
    virtual int IsStreamActive(StreamHandle stream) const = 0;

    virtual std::string GetErrorText(int code) const = 0;
};

// Bytes of one sample of a format (0 for an unknown one).
int GetSampleSize(SampleFormat format);

// The library's text for an error code, for backends that have none of their own.
const char* GetStandardErrorText(int code);

std::unique_ptr<IAudioBackend> MakePortAudioBackend();

}  // namespace Kivo::Audio
