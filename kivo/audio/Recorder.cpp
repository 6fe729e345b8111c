/*
 * Records audio input into a wave file. OnAudioInput only copies arriving samples into the
 * m_capture ring; OnTimer empties the ring about every 50 ms, measures levels and, depending on
 * m_state, keeps the block as pre-roll or appends it to the file. Arm leads to kArmed, Start or a
 * level above the threshold to kRecording, and Stop or Abort back to kIdle, with the client told
 * of each step unless Stop is asked to be silent. Sizes passed between the rings and these methods
 * are in single samples, not frames or bytes.
 */
#include "kivo/audio/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "kivo/audio/RingBuffer.h"
#include "kivo/audio/Stream.h"
#include "kivo/riff/SafeWaveFile.h"

namespace Kivo::Audio {

wxIMPLEMENT_CLASS(CRecorder, wxEvtHandler);

namespace {

// Written beside its target, which it replaces when it closes whole; a take whose file
// failed leaves an earlier file of that name as it was.
class CWaveRecordFile : public IRecordFile {
public:
    CWaveRecordFile(const wxString& path, int channels, int bytesPerSample, uint32_t rate)
        : m_file(path, channels, bytesPerSample, rate, 1)
    {
    }
    // Dropping the file without an explicit Close still tries to commit it.
    ~CWaveRecordFile() override { Close(); }
    bool Close() override
    {
        // Commits once and remembers the answer, so a second Close, such as the destructor's,
        // returns the same result without touching the file.
        if (!m_closed)
            m_stored = m_file.Commit();
        m_closed = true;
        return m_stored;
    }
    wxString GetErrorText() const override { return m_file.GetErrorText(); }
    bool IsOk() const override { return m_file.IsOk(); }
    bool Append(const void* frames, int32_t frameCount) override { return m_file.WriteFrames(frames, frameCount); }
    uint64_t GetLength() const override { return m_file.GetLength(); }

private:
    Kivo::RIFF::CSafeWaveFile m_file;
    bool m_closed = false;
    bool m_stored = false;
};

// A sample of the input format as a signed integer.
int32_t SampleAt(const uint8_t* p, int format)
{
    switch (format) {
    case kFormatInt16: {
        int16_t v;
        // Copied because p need not be aligned for a wider type.
        std::memcpy(&v, p, 2);
        return v;
    }
    case kFormatInt24: {
        const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        // Shifting up and back down spreads the sign bit: bytes 00 00 80 give 0x80000000 and then
        // -8388608.
        return int32_t(u << 8) >> 8;
    }
    case kFormatInt32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        // Formats not listed, floats among them, read as zero.
        return 0;
    }
}

// Running sums of one block: squares, lowest and highest sample per channel.
struct SBlockSums {
    double sum[2] = {0.0, 0.0};
    // Both extremes start at 0, so lowest is never positive and highest never negative. 64 bits
    // let Measure take the absolute value of -2147483648, which does not fit in 32.
    int64_t lowest[2] = {0, 0};
    int64_t highest[2] = {0, 0};
};

// The walk over a block with the format and channel count fixed, so the sample decode is
// not chosen per sample and the sums stay in registers.
template <int kFormat, int kChannels>
void SumBlock(const uint8_t* p, int frames, int bytesPerSample, SBlockSums& out)
{
    SBlockSums s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < kChannels; ++c) {
            const int32_t v = SampleAt(p, kFormat);
            p += bytesPerSample;
            const float f = float(v);
            s.sum[c] += double(f * f);
            s.lowest[c] = std::min<int64_t>(s.lowest[c], v);
            s.highest[c] = std::max<int64_t>(s.highest[c], v);
        }
    out = s;
}

template <int kFormat>
void SumBlock(const uint8_t* p, int frames, int channels, int bytesPerSample, SBlockSums& out)
{
    // Any count but 1 is walked as stereo; Measure has limited it to 1 or 2 before.
    if (channels == 1)
        SumBlock<kFormat, 1>(p, frames, bytesPerSample, out);
    else
        SumBlock<kFormat, 2>(p, frames, bytesPerSample, out);
}

}  // namespace

std::unique_ptr<IRecordFile> CWaveRecordFileFactory::Create(const wxString& path, int channels,
                                                            int bytesPerSample, uint32_t sampleRate)
{
    return std::make_unique<CWaveRecordFile>(path, channels, bytesPerSample, sampleRate);
}

// Levels

CRecorder::SLevels::SLevels(const CStreamBase& stream)
    : m_channels(stream.GetChannels(0)), m_format(int(stream.GetSampleFormat(0))),
      m_bytesPerSample(stream.GetBytesPerSample(0)), m_sampleRate(stream.GetSampleRate())
{
}

void CRecorder::SLevels::Reset()
{
    m_count = 2;
    m_rms0 = m_rms1 = m_peak0 = m_peak1 = -120.0f;
}

// n counts samples over all channels, so 4800 samples of stereo are 2400 frames. It must hold at
// least one frame, as the sums are divided by the frame count.
void CRecorder::SLevels::Measure(const void* samples, int n)
{
    Reset();
    const int channels = std::clamp(m_channels, 1, 2);
    // The magnitude of the most negative sample: 2 bytes give 2^15 = 32768. A steady 16384 in 16
    // bits then has a ratio of 0.5 and reads about -6.02 dB.
    const double fullScale = std::ldexp(1.0, 8 * m_bytesPerSample - 1);
    const int frames = n / channels;
    const auto* p = static_cast<const uint8_t*>(samples);
    SBlockSums s;
    switch (m_format) {
    case kFormatInt16: SumBlock<kFormatInt16>(p, frames, channels, m_bytesPerSample, s); break;
    case kFormatInt24: SumBlock<kFormatInt24>(p, frames, channels, m_bytesPerSample, s); break;
    case kFormatInt32: SumBlock<kFormatInt32>(p, frames, channels, m_bytesPerSample, s); break;
    default: SumBlock<0>(p, frames, channels, m_bytesPerSample, s); break;
    }
    float rms[2], peak[2];
    for (int c = 0; c < channels; ++c) {
        rms[c] = float(20.0 * std::log10(std::sqrt(s.sum[c] / frames) / fullScale));
        // The negative side reaches one further than the positive, so both are compared; -32768
        // gives exactly 0 dB.
        const int64_t top = std::max(std::abs(s.lowest[c]), std::abs(s.highest[c]));
        peak[c] = float(20.0 * std::log10(double(top) / fullScale));
    }
    // A mono level is shown on both sides, while m_count still tells the client that there is one
    // channel.
    if (channels == 1) {
        rms[1] = rms[0];
        peak[1] = peak[0];
    }
    m_rms0 = rms[0];
    m_rms1 = rms[1];
    m_peak0 = peak[0];
    m_peak1 = peak[1];
    m_count = channels;
}

// Recorder

CRecorder::CRecorder(CStreamBase* stream, IRecordClient* client)
    : m_client(client), m_stream(stream), m_levels(std::make_unique<SLevels>(*stream)),
      m_channels(stream->GetChannels(0)), m_bytesPerSample(stream->GetBytesPerSample(0)),
      m_sampleRate(stream->GetSampleRate())
{
    m_levels->Reset();
    const auto channels = uint64_t(std::max(m_channels, 1));
    const auto elementSize = uint64_t(std::max(m_bytesPerSample, 1));
    // Five seconds of audio, so a stalled timer loses nothing until then; the pre-roll below holds
    // one second. At 48000 Hz stereo that is 480000 and 96000 samples.
    m_capture = std::make_unique<CRingBuffer>(elementSize, uint64_t(m_sampleRate * 5 + 0.5) * channels);
    m_preRoll = std::make_unique<CRingBuffer>(elementSize, uint64_t(m_sampleRate + 0.5) * channels);
    m_timer = Kivo::GetClock().CreateTimer([this] { OnTimer(); });
    Bind(EVT_AUDIO_INPUT, &CRecorder::OnAudioInput, this);
    // Events can arrive from here on, so the rings and the binding have to exist already.
    m_stream->SetEventHandler(this, -1);
    m_timer->StartOnce(100);
}

CRecorder::~CRecorder()
{
    // The order matters: first no new audio, then the pending tick is cancelled, then one last
    // OnTimer writes what the ring still holds. That call starts the timer again, hence the second
    // Stop. The client may be called during it and must still be alive.
    m_stream->SetEventHandler(nullptr, -1);
    m_timer->Stop();
    OnTimer();
    m_timer->Stop();
    m_file.reset();
}

void CRecorder::Arm(const wxString& fileName, float thresholdDb)
{
    m_fileName = fileName;
    m_abortReason.clear();
    // Zero switches the level trigger off, so the take waits for Start.
    m_threshold = thresholdDb;
    // Whatever was kept before belongs to another take.
    m_preRoll->Skip(m_preRoll->GetReadAvailable());
    m_framesHeard = 0;
    if (m_client)
        m_client->OnRecordArmed();
    m_state = kArmed;
}

// Gives true only with a usable file in m_file. On failure it has already called Abort, so callers
// just return.
bool CRecorder::OpenFile()
{
    m_file.reset();
    m_framesWritten = 0;
    static CWaveRecordFileFactory waveFiles;
    // A factory set on the recorder takes precedence; the static one is shared by all recorders.
    IRecordFileFactory& factory = m_factory ? *m_factory : waveFiles;
    m_file = factory.Create(m_fileName, m_channels, m_bytesPerSample, uint32_t(m_sampleRate));
    if (m_file && m_file->IsOk())
        return true;
    const wxString reason = m_file ? m_file->GetErrorText() : wxString();
    Abort(reason.empty() ? "cannot create " + m_fileName : reason);
    return false;
}

// Uses the name given to Arm. Pre-roll collected while armed is left in place, and the next tick
// writes it ahead of the live audio.
void CRecorder::Start()
{
    if (!OpenFile())
        return;
    if (m_client)
        m_client->OnRecordStarted();
    m_state = kRecording;
}

void CRecorder::Stop(bool notify)
{
    // The take lands at its name now; one that could not be stored whole is no take.
    const bool stored = !m_file || m_file->Close();
    // Fetched before the file is released, because the text comes from the file object.
    const wxString reason = stored ? wxString() : m_file->GetErrorText();
    m_file.reset();
    if (!stored) {
        // The client hears of a failed store even when notify is false.
        Abort(reason.empty() ? "cannot write " + m_fileName : reason);
        return;
    }
    if (notify && m_client)
        m_client->OnRecordStopped();
    m_state = kIdle;
    m_preRoll->Skip(m_preRoll->GetReadAvailable());
}

void CRecorder::Abort(const wxString& reason)
{
    // Reason and state are set before the client is told, so it can read the one and finds the
    // recorder idle.
    m_abortReason = reason;
    m_file.reset();
    m_state = kIdle;
    m_preRoll->Skip(m_preRoll->GetReadAvailable());
    if (m_client)
        m_client->OnRecordAborted();
}

void CRecorder::OnAudioInput(CEvent& event)
{
    if (event.GetFrameCount() <= 0 || event.GetBufferSize() == 0)
        return;
    // Counts what arrived, including frames dropped below for lack of room, so it can exceed what
    // is written.
    if (m_state != kIdle)
        m_framesHeard += uint64_t(event.GetFrameCount());
    const uint64_t channels = uint64_t(std::max(m_channels, 1));
    // The smaller of what the event announces and what its buffer holds: 512 stereo 16-bit frames
    // are 1024 samples, but a 2000-byte buffer gives 1000.
    const uint64_t count = std::min<uint64_t>(uint64_t(event.GetFrameCount()) * channels,
                                              event.GetBufferSize() / uint64_t(std::max(m_bytesPerSample, 1)));
    // Whole frames only, so that a full ring never shifts the channels.
    const uint64_t room = m_capture->GetWriteAvailable() / channels * channels;
    m_capture->Write(event.GetBuffer(), std::min(count, room));
}

bool CRecorder::Append(const uint8_t* samples, uint64_t count)
{
    const uint64_t channels = uint64_t(std::max(m_channels, 1));
    const uint64_t frameBytes = channels * uint64_t(m_bytesPerSample);
    uint64_t frames = count / channels;
    // Needs an open file; OnTimer checks that before calling. The test in the next statement also
    // keeps the unsigned subtraction from wrapping. With a limit of 1000, a length of 900 and
    // 4-byte frames, (1000 - 900 - 1) / 4 leaves room for 24 frames.
    const uint64_t length = m_file->GetLength();
    // One byte more for the pad of an odd data size.
    const uint64_t room = m_sizeLimit > length + 1 ? (m_sizeLimit - length - 1) / frameBytes : 0;
    // Noted before the count is cut: the part that fits is still written, and then the take ends
    // through Abort.
    const bool full = frames > room;
    frames = std::min(frames, room);
    bool ok = true;
    while (ok && frames > 0) {
        // At most 16777216 frames at a time, so the count fits the int32_t of the file's Append.
        const uint64_t n = std::min<uint64_t>(frames, 1u << 24);
        ok = m_file->Append(samples, int32_t(n));
        if (ok)
            m_framesWritten += n;
        samples += n * frameBytes;
        frames -= n;
    }
    if (ok && !full)
        return true;
    const wxString reason =
        ok ? wxString("the take reached the largest size of a WAV file") : m_file->GetErrorText();
    Abort(reason.empty() ? "cannot write " + m_fileName : reason);
    return false;
}

void CRecorder::KeepPreRoll(const uint8_t* samples, uint64_t count)
{
    // Drops as much of the oldest audio as is about to come in: a full ring of 96000 samples gives
    // up 4800 for a block of 4800, so it holds the latest second.
    if (m_preRoll->GetWriteAvailable() < count)
        m_preRoll->Skip(count);
    const uint64_t channels = uint64_t(std::max(m_channels, 1));
    const uint64_t room = m_preRoll->GetWriteAvailable() / channels * channels;
    m_preRoll->Write(samples, std::min(count, room));
}

void CRecorder::OnTimer()
{
    const uint64_t available = m_capture->GetReadAvailable();
    // Kept between ticks; Read fills what is used.
    m_block.resize(size_t(available * uint64_t(std::max(m_bytesPerSample, 1))));
    const uint64_t c = m_capture->Read(m_block.data(), available);
    // Audio gathered before the first tick is thrown away, neither measured nor recorded.
    if (c == 0 || m_firstTick) {
        m_firstTick = false;
    } else {
        const bool trigger = m_state == kArmed && m_threshold != 0.0f;
        // Levels are worked out only when somebody needs them. Metering runs in every state, also
        // when idle.
        if (m_levels && (m_metering || trigger)) {
            m_levels->Measure(m_block.data(), int(c));
            // The file is created only once the level is exceeded, so waiting while armed leaves
            // nothing on disk.
            if (trigger && m_levels->Exceeds(m_threshold) && OpenFile()) {
                if (m_client)
                    m_client->OnRecordStarted();
                // Set before the write below, so the block that crossed the threshold is itself
                // part of the take.
                m_state = kRecording;
            }
            if (m_metering && m_client)
                m_client->OnRecordLevels(m_levels.get());
        }
        // The state is read afresh, since the client calls above may have changed it.
        if (m_state == kRecording && IsFileOk()) {
            bool ok = true;
            // Pre-roll is older than the current block and must go in first. Reading empties its
            // ring, so later ticks of the take find nothing here.
            if (const uint64_t kept = m_preRoll->GetReadAvailable()) {
                std::vector<uint8_t> preRoll(size_t(kept * uint64_t(m_bytesPerSample)));
                m_preRoll->Read(preRoll.data(), kept);
                ok = Append(preRoll.data(), kept);
            }
            // A failed Append has aborted and released the file, so a second one would have no
            // file to write to.
            if (ok)
                Append(m_block.data(), c);
        } else if (m_state == kArmed) {
            KeepPreRoll(m_block.data(), c);
        }
    }
    // A one-shot timer started at the end, so ticks never overlap and a slow write just delays the
    // next one.
    m_timer->StartOnce(50);
}

}  // namespace Kivo::Audio
