// The only file that includes the sound-card library's header.
#include <portaudio.h>

#include <vector>

#include "kivo/audio/AudioBackend.h"

namespace Kivo::Audio {

namespace {

// ToPa hands sample formats over without translation, so the values must be identical.
static_assert(paInt16 == kFormatInt16 && paInt24 == kFormatInt24 && paInt32 == kFormatInt32 &&
              paFloat32 == kFormatFloat32);
// Results of the library are returned as they come, and callers compare them with this program's
// own codes. A mismatch would misreport errors, so it stops the build instead.
static_assert(int(paHostApiNotFound) == int(kHostApiNotFound) &&
              int(paInvalidDevice) == int(kInvalidDevice) &&
              int(paBadIODeviceCombination) == int(kBadIODeviceCombination) &&
              int(paNotInitialized) == int(kNotInitialized) &&
              int(paInvalidSampleRate) == int(kInvalidSampleRate) &&
              int(paSampleFormatNotSupported) == int(kSampleFormatNotSupported) &&
              int(paStreamIsStopped) == int(kStreamIsStopped));

// What the library's callbacks get as user data.
struct SPaStream {
    // Filled by Pa_OpenStream; null until then.
    PaStream* stream = nullptr;
    StreamCallback callback = nullptr;
    FinishedCallback finished = nullptr;
    void* user = nullptr;
};

// PortAudio calls this on its own audio thread, so the callback behind it must not block. It
// always answers paContinue, so a stream ends by stop, abort or close and never from within the
// callback.
int OnPaStream(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* user)
{
    auto* s = static_cast<SPaStream*>(user);
    s->callback(in, out, frames, s->user);
    return paContinue;
}

// PortAudio passes the same user pointer as to the stream callback, which is why one record serves
// both.
void OnPaFinished(void* user)
{
    auto* s = static_cast<SPaStream*>(user);
    if (s->finished)
        s->finished(s->user);
}

PaStreamParameters ToPa(const SStreamParameters& p)
{
    // The order follows the fields of PaStreamParameters.
    return {p.device, p.channelCount, p.sampleFormat, p.suggestedLatency,
            p.hostApiSpecificStreamInfo};
}

class CPortAudioBackend : public IAudioBackend {
public:
    ~CPortAudioBackend() override
    {
        // Each successful Pa_Initialize needs a matching Pa_Terminate. The flag leaves the call
        // out after a failed Initialize or when Terminate has already been called.
        if (m_initialized)
            Pa_Terminate();
    }
    const char* GetName() const override { return "portaudio"; }

    int Initialize() override
    {
        const int r = Pa_Initialize();
        m_initialized = r == paNoError;
        // Called after a failure too, where it just empties the tables, so no entries of an
        // earlier session remain.
        Snapshot();
        return r;
    }
    int Terminate() override
    {
        // Pointers handed out by GetHostApiInfo and GetDeviceInfo end here, and both counts drop
        // to 0.
        m_hostApis.clear();
        m_devices.clear();
        m_initialized = false;
        return Pa_Terminate();
    }
    int GetHostApiCount() const override { return int(m_hostApis.size()); }
    int GetDefaultHostApi() const override
    {
        // Index and error share the return value: errors are negative.
        return m_initialized ? Pa_GetDefaultHostApi() : paNotInitialized;
    }
    const SHostApiInfo* GetHostApiInfo(int i) const override
    {
        return i >= 0 && i < int(m_hostApis.size()) ? &m_hostApis[size_t(i)] : nullptr;
    }
    int GetDeviceCount() const override { return int(m_devices.size()); }
    const SDeviceInfo* GetDeviceInfo(int i) const override
    {
        return i >= 0 && i < int(m_devices.size()) ? &m_devices[size_t(i)] : nullptr;
    }
    int IsFormatSupported(const SStreamParameters* in, const SStreamParameters* out,
                          double rate) const override
    {
        if (!m_initialized)
            return paNotInitialized;
        // A missing direction is passed on as a null pointer, which is how PortAudio tells an
        // input-only or output-only stream; the zeroed struct is then unused.
        PaStreamParameters pi{}, po{};
        if (in)
            pi = ToPa(*in);
        if (out)
            po = ToPa(*out);
        return Pa_IsFormatSupported(in ? &pi : nullptr, out ? &po : nullptr, rate);
    }
    int OpenStream(StreamHandle* handle, const SStreamParameters* in, const SStreamParameters* out,
                   double rate, unsigned long frames, StreamCallback callback,
                   FinishedCallback finished, void* user) override;
    // The record goes after Pa_CloseStream, because the library's callbacks may still use it until
    // that call returns. It is freed whatever the result, so the handle is dead even after an
    // error.
    int CloseStream(StreamHandle h) override
    {
        auto* s = static_cast<SPaStream*>(h);
        const int r = Pa_CloseStream(s->stream);
        delete s;
        return r;
    }
    int StartStream(StreamHandle h) override { return Pa_StartStream(Pa(h)); }
    int StopStream(StreamHandle h) override { return Pa_StopStream(Pa(h)); }
    int AbortStream(StreamHandle h) override { return Pa_AbortStream(Pa(h)); }
    // Like IsStreamActive, gives 1 or 0, or a negative error code, so the result should not be
    // tested as a plain truth value.
    int IsStreamStopped(StreamHandle h) const override { return Pa_IsStreamStopped(Pa(h)); }
    int IsStreamActive(StreamHandle h) const override { return Pa_IsStreamActive(Pa(h)); }
    std::string GetErrorText(int code) const override { return Pa_GetErrorText(code); }

private:
    // A handle points to an SPaStream, not to the library's stream, and has to be unwrapped before
    // any library call.
    static PaStream* Pa(StreamHandle h) { return static_cast<SPaStream*>(h)->stream; }
    void Snapshot();

    bool m_initialized = false;
    std::vector<SHostApiInfo> m_hostApis;
    std::vector<SDeviceInfo> m_devices;
};

// The library's tables are copied once per initialisation, so callers never hold its
// pointers across a terminate.
void CPortAudioBackend::Snapshot()
{
    m_hostApis.clear();
    m_devices.clear();
    if (!m_initialized)
        return;
    // The count is negative on an error, in which case the loop does not run and the table stays
    // empty. The device loop below works the same way.
    for (PaHostApiIndex i = 0, n = Pa_GetHostApiCount(); i < n; ++i) {
        const PaHostApiInfo* a = Pa_GetHostApiInfo(i);
        if (a)
            m_hostApis.push_back({a->name ? a->name : "", a->deviceCount, a->defaultInputDevice,
                                  a->defaultOutputDevice});
    }
    for (PaDeviceIndex i = 0, n = Pa_GetDeviceCount(); i < n; ++i) {
        const PaDeviceInfo* d = Pa_GetDeviceInfo(i);
        if (!d)
            continue;
        // Names are copied and a null name becomes an empty one, so the entries do not depend on
        // the library's memory.
        m_devices.push_back({d->name ? d->name : "", d->hostApi, d->maxInputChannels,
                             d->maxOutputChannels, d->defaultLowInputLatency,
                             d->defaultLowOutputLatency, d->defaultHighInputLatency,
                             d->defaultHighOutputLatency, d->defaultSampleRate});
    }
}

int CPortAudioBackend::OpenStream(StreamHandle* handle, const SStreamParameters* in,
                                  const SStreamParameters* out, double rate, unsigned long frames,
                                  StreamCallback callback, FinishedCallback finished, void* user)
{
    *handle = nullptr;
    if (!m_initialized)
        return paNotInitialized;
    PaStreamParameters pi{}, po{};
    if (in)
        pi = ToPa(*in);
    if (out)
        po = ToPa(*out);
    // Made before the stream because its address is the user data that Pa_OpenStream registers. It
    // has to stay at this address until the stream is closed.
    auto* s = new SPaStream{nullptr, callback, finished, user};
    const int r = Pa_OpenStream(&s->stream, in ? &pi : nullptr, out ? &po : nullptr, rate, frames,
                                paNoFlag, &OnPaStream, s);
    // No stream exists after a failure, so nothing else refers to the record and the caller's
    // handle stays null.
    if (r != paNoError) {
        delete s;
        return r;
    }
    // PortAudio accepts this only while the stream is stopped. Here nobody has the handle yet, so
    // it cannot have been started.
    Pa_SetStreamFinishedCallback(s->stream, &OnPaFinished);
    *handle = s;
    return r;
}

}  // namespace

std::unique_ptr<IAudioBackend> MakePortAudioBackend()
{
    // Touches no hardware yet; the library is loaded up by Initialize.
    return std::make_unique<CPortAudioBackend>();
}

}  // namespace Kivo::Audio
