/*
 * Runs audio streams without a sound card. Initialize copies the script into the live tables,
 * OpenStream checks a request against them and records a stream, StartStream marks it active, and
 * Pump runs the callback of the active streams on the calling thread. For one buffer the data goes
 * from the generator or sample block through EncodeSample to the callback, and from there through
 * DecodeSample into the captured floats. ThreadMain does no audio work itself but calls Pump at a
 * simulated pace. m_mutex guards streams, input and capture and stays held during the callback, so
 * a callback must not call methods that lock it.
 */
#include "kivo/audio/NullBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Kivo::Audio {

// What a StreamHandle points to. The parameters in input and output mean something only when the
// matching flag is set, and active is read and written under m_mutex. The two byte vectors stay
// with the stream so that buffers of equal size reuse their memory.
struct CNullBackend::SStream {
    bool hasInput = false, hasOutput = false;
    SStreamParameters input, output;
    double rate = 0.0;
    // Used only by ThreadMain for pacing; Pump takes its frame count from its caller. Zero is
    // allowed and means kDefaultBuffer.
    unsigned long framesPerBuffer = 0;
    StreamCallback callback = nullptr;
    FinishedCallback finished = nullptr;
    void* user = nullptr;
    bool active = false;
    std::vector<uint8_t> in, out;
};

namespace {

constexpr unsigned long kDefaultBuffer = 512;
// What a stale output buffer holds before the callback writes it.
constexpr uint8_t kStaleByte = 0x5A;

// The 0 puts the device under the first scripted host API. The latencies are 10 ms low and 100 ms
// high for both directions, and 48000 is the default rate.
SNullDevice Device(const char* name, int in, int out, std::vector<SampleFormat> inFormats,
                   std::vector<SampleFormat> outFormats)
{
    SNullDevice d;
    d.info = {name, 0, in, out, 0.01, 0.01, 0.1, 0.1, 48000.0};
    d.inputFormats = std::move(inFormats);
    d.outputFormats = std::move(outFormats);
    d.rates = {44100.0, 48000.0, 96000.0};
    return d;
}

void EncodeSample(float v, SampleFormat format, uint8_t* p)
{
    const double x = std::clamp(double(v), -1.0, 1.0);
    switch (format) {
    case kFormatFloat32:
        // Floats are stored as given, without the clamp, so values beyond full scale reach the
        // callback.
        std::memcpy(p, &v, 4);
        break;
    case kFormatInt32: {
        const int32_t s = int32_t(std::lround(x * 2147483647.0));
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(uint32_t(s) >> (8 * i));
        break;
    }
    case kFormatInt24: {
        const int32_t s = int32_t(std::lround(x * 8388607.0));
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t(uint32_t(s) >> (8 * i));
        break;
    }
    default: {
        const int16_t s = int16_t(std::lround(x * 32767.0));
        p[0] = uint8_t(s & 0xFF);
        p[1] = uint8_t(uint16_t(s) >> 8);
        break;
    }
    }
}

// Divides by a power of two while EncodeSample multiplies by one less, so a round trip is close
// but not exact: 1.0 in 16 bits comes back as 32767/32768, about 0.99997.
float DecodeSample(const uint8_t* p, SampleFormat format)
{
    switch (format) {
    case kFormatFloat32: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case kFormatInt32:
        return float(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                             uint32_t(p[3]) << 24) / 2147483648.0);
    case kFormatInt24: {
        // The three bytes go into the top of the word so that the shift back down copies the sign:
        // FF FF FF becomes FFFFFF00 and then -1.
        int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(s / 8388608.0);
    }
    default:
        return float(int16_t(uint16_t(p[0] | p[1] << 8)) / 32768.0);
    }
}

bool Contains(const std::vector<SampleFormat>& v, SampleFormat f)
{
    return std::find(v.begin(), v.end(), f) != v.end();
}

}  // namespace

std::vector<SNullDevice> CNullBackend::DefaultScript()
{
    const std::vector<SampleFormat> both{kFormatInt16, kFormatInt24};
    // The order matters: the duplex device comes first, so Initialize makes index 0 the default
    // for both input and output.
    return {Device("Null Duplex", 2, 2, both, both), Device("Null Mono In", 1, 0, both, {}),
            Device("Null Eight Out", 0, 8, {}, both), Device("Null Mono Out", 0, 1, {}, both),
            Device("Null 16-bit In", 2, 0, {kFormatInt16}, {})};
}

CNullBackend::CNullBackend() : m_scriptHosts{"Null"}, m_scriptDevices(DefaultScript()) {}

// The thread is joined before the lock is taken, because it needs m_mutex to finish its buffer and
// holding it here would deadlock. Streams still open are freed without their finished callback.
CNullBackend::~CNullBackend()
{
    StopThread();
    std::lock_guard lock(m_mutex);
    for (SStream* s : m_streams)
        delete s;
}

void CNullBackend::SetScript(std::vector<std::string> hostApis, std::vector<SNullDevice> devices)
{
    m_scriptHosts = std::move(hostApis);
    m_scriptDevices = std::move(devices);
}

// The conditional yields one of the three members itself, which is then assigned. The code stays
// in force for repeated calls until it is set back to 0.
void CNullBackend::SetFailure(EOp op, int code)
{
    (op == EOp::kInitialize ? m_failInit : op == EOp::kOpen ? m_failOpen : m_failStart) = code;
}

// Replaces a sample block as well and restarts the frame count at 0. An empty generator therefore
// gives silence.
void CNullBackend::SetInputGenerator(InputGenerator generator)
{
    std::lock_guard lock(m_mutex);
    m_generator = std::move(generator);
    m_inputSamples.clear();
    m_inputFrame = 0;
}

void CNullBackend::SetInputSamples(std::vector<float> samples, int channels)
{
    std::lock_guard lock(m_mutex);
    // FillInput prefers a generator over samples, so an old one has to go for the block to be
    // heard.
    m_generator = nullptr;
    m_inputSamples = std::move(samples);
    // At least 1, because FillInput divides by it.
    m_inputChannels = std::max(1, channels);
    m_inputFrame = 0;
}

void CNullBackend::SetCaptureOutput(bool capture)
{
    std::lock_guard lock(m_mutex);
    m_capture = capture;
}

std::vector<float> CNullBackend::GetCapturedOutput() const
{
    std::lock_guard lock(m_mutex);
    return m_captured;
}

void CNullBackend::ClearCapturedOutput()
{
    std::lock_guard lock(m_mutex);
    m_captured.clear();
}

int CNullBackend::Initialize()
{
    // A scripted failure returns before anything changes, so tables from an earlier call survive
    // it.
    if (m_failInit != 0)
        return m_failInit;
    m_hostApis.clear();
    for (const std::string& name : m_scriptHosts)
        m_hostApis.push_back({name, 0, kNoDevice, kNoDevice});
    m_devices = m_scriptDevices;
    for (int i = 0; i < int(m_devices.size()); ++i) {
        // A device with a host index out of range stays in the device list but counts towards no
        // host API.
        const int h = m_devices[size_t(i)].info.hostApi;
        if (h < 0 || h >= int(m_hostApis.size()))
            continue;
        SHostApiInfo& a = m_hostApis[size_t(h)];
        ++a.deviceCount;
        // The first device with channels in a direction becomes the host's default and later ones
        // do not replace it. With the default script the host ends with five devices and device 0
        // as both defaults.
        if (a.defaultInputDevice == kNoDevice && m_devices[size_t(i)].info.maxInputChannels > 0)
            a.defaultInputDevice = i;
        if (a.defaultOutputDevice == kNoDevice && m_devices[size_t(i)].info.maxOutputChannels > 0)
            a.defaultOutputDevice = i;
    }
    m_initialized = true;
    return kNoError;
}

int CNullBackend::Terminate()
{
    if (!m_initialized)
        return kNotInitialized;
    m_initialized = false;
    m_hostApis.clear();
    m_devices.clear();
    return kNoError;
}

int CNullBackend::GetDefaultHostApi() const
{
    if (!m_initialized)
        return kNotInitialized;
    return m_hostApis.empty() ? kHostApiNotFound : 0;
}

// The pointer goes into m_hostApis, so the next Initialize or Terminate ends its life. The same
// holds for GetDeviceInfo and m_devices.
const SHostApiInfo* CNullBackend::GetHostApiInfo(int i) const
{
    return i >= 0 && i < int(m_hostApis.size()) ? &m_hostApis[size_t(i)] : nullptr;
}

const SDeviceInfo* CNullBackend::GetDeviceInfo(int i) const
{
    return i >= 0 && i < int(m_devices.size()) ? &m_devices[size_t(i)].info : nullptr;
}

// The first failing test decides the code. Asking "Null Mono In" for two channels at 22050 Hz
// gives kInvalidChannelCount, not a rate error, and using an output-only device for input fails
// the same way because its input maximum is 0.
int CNullBackend::Check(const SStreamParameters& p, bool input, double rate) const
{
    if (p.device < 0 || p.device >= int(m_devices.size()))
        return kInvalidDevice;
    const SNullDevice& d = m_devices[size_t(p.device)];
    const int maxChannels = input ? d.info.maxInputChannels : d.info.maxOutputChannels;
    if (p.channelCount <= 0 || p.channelCount > maxChannels)
        return kInvalidChannelCount;
    if (!Contains(input ? d.inputFormats : d.outputFormats, p.sampleFormat))
        return kSampleFormatNotSupported;
    // Rates are compared exactly: 44100.0 is found, 44100.5 is not.
    if (std::find(d.rates.begin(), d.rates.end(), rate) == d.rates.end())
        return kInvalidSampleRate;
    return kNoError;
}

int CNullBackend::IsFormatSupported(const SStreamParameters* in, const SStreamParameters* out,
                                    double rate) const
{
    if (!m_initialized)
        return kNotInitialized;
    if (!in && !out)
        return kInvalidDevice;
    // Both indexes are proved in range before the hosts are compared. A bad index skips this test
    // and gets kInvalidDevice from Check below.
    if (in && out && m_devices.size() > size_t(std::max(in->device, out->device)) &&
        in->device >= 0 && out->device >= 0 &&
        m_devices[size_t(in->device)].info.hostApi != m_devices[size_t(out->device)].info.hostApi)
        return kBadIODeviceCombination;
    if (in) {
        if (const int r = Check(*in, true, rate))
            return r;
    }
    if (out) {
        if (const int r = Check(*out, false, rate))
            return r;
    }
    return kNoError;
}

int CNullBackend::OpenStream(StreamHandle* handle, const SStreamParameters* in,
                             const SStreamParameters* out, double rate, unsigned long frames,
                             StreamCallback callback, FinishedCallback finished, void* user)
{
    *handle = nullptr;
    // The scripted failure comes before the parameter checks, so it is returned even for a request
    // that would be refused anyway.
    if (m_failOpen != 0)
        return m_failOpen;
    if (const int r = IsFormatSupported(in, out, rate))
        return r;
    auto* s = new SStream;
    s->hasInput = in != nullptr;
    s->hasOutput = out != nullptr;
    if (in)
        s->input = *in;
    if (out)
        s->output = *out;
    s->rate = rate;
    s->framesPerBuffer = frames;
    s->callback = callback;
    s->finished = finished;
    s->user = user;
    // The stream joins the list only once it is filled in, since a running thread may walk the
    // list as soon as the lock is free. It starts inactive, so Pump passes it by until
    // StartStream.
    std::lock_guard lock(m_mutex);
    m_streams.push_back(s);
    *handle = s;
    return kNoError;
}

// Looks the handle up in the list instead of using it directly, so an unknown or already closed
// handle gives kBadStreamPtr.
int CNullBackend::CloseStream(StreamHandle h)
{
    std::unique_lock lock(m_mutex);
    auto it = std::find(m_streams.begin(), m_streams.end(), static_cast<SStream*>(h));
    if (it == m_streams.end())
        return kBadStreamPtr;
    SStream* s = *it;
    m_streams.erase(it);
    const bool wasActive = s->active;
    // Once erased under the lock, the stream can no longer be reached by Pump. The lock is dropped
    // before the finished callback so that the callback may call methods that take it.
    lock.unlock();
    if (wasActive && s->finished)
        s->finished(s->user);
    delete s;
    return kNoError;
}

// The handle is used without a lookup, so it must belong to an open stream; the same goes for
// stopping and the state queries.
int CNullBackend::StartStream(StreamHandle h)
{
    if (m_failStart != 0)
        return m_failStart;
    std::lock_guard lock(m_mutex);
    auto* s = static_cast<SStream*>(h);
    if (s->active)
        return kStreamIsNotStopped;
    s->active = true;
    return kNoError;
}

// Stop and abort are the same here, as no output is queued that could be played out or dropped.
int CNullBackend::StopWith(StreamHandle h)
{
    auto* s = static_cast<SStream*>(h);
    {
        std::lock_guard lock(m_mutex);  // waits for a running buffer
        if (!s->active)
            return kStreamIsStopped;
        // Cleared under the lock, so of two threads stopping the same stream only one goes on to
        // call finished; the other gets kStreamIsStopped.
        s->active = false;
    }
    if (s->finished)
        s->finished(s->user);
    return kNoError;
}

int CNullBackend::StopStream(StreamHandle h)
{
    return StopWith(h);
}

int CNullBackend::AbortStream(StreamHandle h)
{
    return StopWith(h);
}

int CNullBackend::IsStreamStopped(StreamHandle h) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<SStream*>(h)->active ? 0 : 1;
}

int CNullBackend::IsStreamActive(StreamHandle h) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<SStream*>(h)->active ? 1 : 0;
}

int CNullBackend::GetOpenStreamCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_streams.size());
}

// Expects m_mutex to be held, as do Capture and RunStream.
void CNullBackend::FillInput(SStream& s, unsigned long frames)
{
    const int channels = s.input.channelCount;
    const int size = GetSampleSize(s.input.sampleFormat);
    s.in.resize(size_t(frames) * channels * size);
    // Whole frames only: five samples of two channels make two frames and the last sample is never
    // played. A block shorter than one frame counts as empty.
    const int64_t inputFrames =
        m_inputSamples.empty() ? 0 : int64_t(m_inputSamples.size()) / m_inputChannels;
    if (!m_generator && inputFrames == 0) {
        // Silence: zero in every sample format.
        std::fill(s.in.begin(), s.in.end(), uint8_t(0));
        return;
    }
    for (unsigned long f = 0; f < frames; ++f) {
        const int64_t frame = m_inputFrame + int64_t(f);
        for (int c = 0; c < channels; ++c) {
            // The block repeats by the remainder: with three stereo frames, frame 4 reads frame 1,
            // at indexes 2 and 3. Stream channels beyond the block's repeat its last one, so a
            // mono block feeds both sides of a stereo input.
            float v = 0.0f;
            if (m_generator)
                v = m_generator(frame, c);
            else if (inputFrames > 0)
                v = m_inputSamples[size_t((frame % inputFrames) * m_inputChannels +
                                          std::min(c, m_inputChannels - 1))];
            // The offset is in bytes: frame 3, channel 1 of a stereo 24-bit stream is at (3 * 2 +
            // 1) * 3 = 21.
            EncodeSample(v, s.input.sampleFormat, &s.in[(size_t(f) * channels + c) * size]);
        }
    }
}

// Appends to what is already there, so several output streams follow one another buffer by buffer.
// The channel count is that of the stream captured last.
void CNullBackend::Capture(const SStream& s, unsigned long frames)
{
    const int channels = s.output.channelCount;
    const int size = GetSampleSize(s.output.sampleFormat);
    m_capturedChannels = channels;
    for (size_t i = 0; i < size_t(frames) * channels; ++i)
        m_captured.push_back(DecodeSample(&s.out[i * size], s.output.sampleFormat));
}

void CNullBackend::RunStream(SStream& s, unsigned long frames)
{
    if (s.hasInput)
        FillInput(s, frames);
    if (s.hasOutput) {
        s.out.resize(size_t(frames) * s.output.channelCount * GetSampleSize(s.output.sampleFormat));
        // Refilled for every buffer, so samples the callback leaves out do not pass for silence:
        // two such bytes read as 16-bit 23130, captured as about 0.706.
        std::fill(s.out.begin(), s.out.end(), kStaleByte);
    }
    s.callback(s.hasInput ? s.in.data() : nullptr, s.hasOutput ? s.out.data() : nullptr, frames,
               s.user);
    if (s.hasOutput && m_capture)
        Capture(s, frames);
}

int CNullBackend::Pump(unsigned long frames)
{
    if (m_stalled)
        return 0;
    std::lock_guard lock(m_mutex);
    int ran = 0;
    for (SStream* s : m_streams) {
        if (!s->active)
            continue;
        RunStream(*s, frames);
        ++ran;
    }
    // Moves on once per call and not per stream, so all streams of one Pump hear the same input.
    // With no active stream the input position stands still.
    if (ran > 0)
        m_inputFrame += int64_t(frames);
    if (ran > 0) {
        // Counts calls that ran something, not streams.
        m_buffers.fetch_add(1);
        // Taking the wait mutex closes the gap in which a waiter has tested the count but is not
        // yet asleep. It nests inside m_mutex here, so code holding m_waitMutex must not lock
        // m_mutex.
        std::lock_guard wait(m_waitMutex);
        m_waitCond.notify_all();
    }
    return ran;
}

void CNullBackend::StartThread(double speed)
{
    // The flag is set before the thread exists, otherwise ThreadMain could find it false and leave
    // at once. A second call while running does nothing.
    if (m_running.exchange(true))
        return;
    // Zero and negative speeds become 0.001, since ThreadMain divides by this.
    m_speed = std::max(speed, 1e-3);
    m_thread = std::thread([this] { ThreadMain(); });
}

// The exchange lets only one caller reach the join. It must not be called from a stream callback
// on that thread, which would be joining itself.
void CNullBackend::StopThread()
{
    if (!m_running.exchange(false))
        return;
    m_thread.join();
}

void CNullBackend::WaitForBuffers(uint64_t buffers)
{
    std::unique_lock lock(m_waitMutex);
    // Also ends when no thread is running, so a stop cannot leave a waiter hanging. The count
    // includes buffers from direct Pump calls and is never reset.
    m_waitCond.wait(lock, [&] { return m_buffers.load() >= buffers || !m_running.load(); });
}

// Paces the buffers by the first started stream's rate and buffer size.
void CNullBackend::ThreadMain()
{
    if (m_threadHook)
        m_threadHook();
    // An absolute deadline, moved on by one buffer each turn, so time spent in callbacks does not
    // add up as drift.
    auto next = std::chrono::steady_clock::now();
    while (m_running.load()) {
        unsigned long frames = kDefaultBuffer;
        double rate = 48000.0;
        {
            // Released before Pump, which takes the same lock. The stream is chosen anew each
            // turn, so starting or stopping one changes the pace from the next buffer.
            std::lock_guard lock(m_mutex);
            for (SStream* s : m_streams)
                if (s->active) {
                    frames = s->framesPerBuffer ? s->framesPerBuffer : kDefaultBuffer;
                    rate = s->rate;
                    break;
                }
        }
        Pump(frames);
        // 512 frames at 48000 Hz and speed 1 give 10666 microseconds; speed 10 gives 1066.
        next += std::chrono::microseconds(int64_t(1e6 * double(frames) / rate / m_speed));
        std::this_thread::sleep_until(next);
    }
    // Wakes waiters whose count will not be reached now; StopThread clears the flag but notifies
    // nobody.
    std::lock_guard wait(m_waitMutex);
    m_waitCond.notify_all();
}

}  // namespace Kivo::Audio
