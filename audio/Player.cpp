/*
 * Runs playback from GUI calls and an audio callback that meet in a few atomics. Play has the
 * derived class position its source through Prepare, then sets m_playing, after which OnAudio
 * fills the output piece by piece through ReadFrames and ProcessPiece. Stop hands the callback a
 * short fade, waits for it, and calls OnStopped once no callback can read the source. The end of
 * data travels the other way: ProcessPiece raises two flags, OnPoll turns one into an event, and
 * OnEndOfData calls Stop. Peaks collect in m_levels until OnTimer reports them.
 */
#include "audio/Player.h"

#include <algorithm>
#include <cmath>

#include "kivo/app/Sleep.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncInfo.h"

namespace NAudio {

wxDEFINE_EVENT(EVT_PLAYER_END_OF_DATA, wxThreadEvent);

namespace {

// Lowest and highest metered value of one channel over a callback.
struct SPeak {
    int lowest = 0;
    int highest = 0;
    void Take(int m)
    {
        if (m < lowest)
            lowest = m;
        else if (m > highest)
            highest = m;
    }
};

}  // namespace

CPlayerBase::CPlayerBase(Kivo::Audio::CStreamBase* stream, IPlayClient* client)
    : m_client(client), m_sampleRate(stream->GetSampleRate()), m_channels(stream->GetChannels(1)),
      m_bytesPerSample(stream->GetBytesPerSample(1)), m_outputScale(0.0f), m_stream(stream)
{
    for (auto& level : m_levels)
        level.store(-120.0f);
    // Computed in the body because m_gain is declared after m_outputScale and has no value yet
    // while the initialiser list sets up the scale.
    m_outputScale.store(GetFullScale() * m_gain.load());
    m_timer = Kivo::GetClock().CreateTimer([this] { OnTimer(); });
    Bind(EVT_PLAYER_END_OF_DATA, &CPlayerBase::OnEndOfData, this);
    m_stream->SetCallback(this);
    // Callbacks may arrive before the derived constructor has run. They find m_playing false and
    // write silence, so the pure virtual ReadFrames is not reached.
    m_stream->Start();
}

CPlayerBase::~CPlayerBase()
{
    ReleaseStream();
}

// Unlike Stop, this ends playback without a fade and without OnStopped, so it makes no virtual
// call into a derived class that may already be gone when the base destructor runs it.
void CPlayerBase::ReleaseStream()
{
    if (m_released)
        return;
    m_released = true;
    m_timer->Stop();
    if (m_playing.load()) {
        m_playing.store(false);
        while (m_inCallback.load())
            Kivo::SleepMillis(1);
        m_timer->Stop();
        m_stream->SetCallbackPolling(false);
        if (m_client)
            m_client->OnPlayStopped();
    }
    m_stream->Abort();
    // Takes the stream's lock: no callback of this player runs once it returns.
    m_stream->SetCallback(nullptr);
}

// Two bytes per sample give 2^14 = 16384, so at gain 1 an input of 1.0 is written as 16384.
float CPlayerBase::GetFullScale() const
{
    return std::ldexp(1.0f, 8 * m_bytesPerSample - 2);
}

void CPlayerBase::Play(int noLoop, int begin, int length, int semitones)
{
    Stop();
    if (!Prepare(noLoop, begin, length, semitones))
        return;
    m_stream->SetCallback(this);
    // A completed fade leaves the scale at 0, so it has to be restored before the next play or
    // that play would be silent.
    m_outputScale.store(GetFullScale() * m_gain.load());
    if (m_playing.load())
        return;
    if (m_client)
        m_client->OnPlayStarting();
    m_playing.store(true);
    // The end of data and the fader's hand-backs come through the stream's poll.
    m_stream->SetCallbackPolling(true);
    m_timer->StartOnce(100);
    if (m_client)
        m_client->OnPlayStarted();
}

void CPlayerBase::ClearFade()
{
    m_fade.active.store(false);
    m_fade.remaining.store(0);
    m_fade.length.store(0);
}

void CPlayerBase::Stop()
{
    if (IsPlaying()) {
        // After the end of data OnAudio writes only silence and no longer counts a fade down, so
        // waiting for one would use up the whole time limit.
        if (!m_endOfData.load()) {
            const int length = int(m_sampleRate * 0.01);
            m_fade.startScale.store(m_outputScale.load());
            m_fade.length.store(length);
            m_fade.remaining.store(length);
            // Set last, since the callback acts on the other fade values as soon as it sees
            // active. At 44100 Hz the length is 441 frames.
            m_fade.active.store(true);
            if (length > 0) {
                int sleeps = 0;
                while (m_fade.remaining.load() > 0 && sleeps < kMaxStopSleeps) {
                    Kivo::SleepMillis(5);
                    ++sleeps;
                }
                // The countdown stalls if the source ends in mid-fade or callbacks stop coming.
                // The limit keeps the GUI thread from hanging, and the unfinished fade is dropped
                // so that it cannot run into the next play.
                if (sleeps == kMaxStopSleeps)
                    ClearFade();
            }
        }
        EndPlaying();
        OnStopped();
    }
    // Cleared after EndPlaying, when no callback can raise them again. A pending flag left set
    // would make the next poll post an end for a play that is already over.
    m_endOfData.store(false);
    m_endPending.store(false);
}

void CPlayerBase::EndPlaying()
{
    if (!m_playing.load())
        return;
    m_playing.store(false);
    while (m_inCallback.load())
        Kivo::SleepMillis(1);
    m_timer->Stop();
    m_stream->SetCallbackPolling(false);
    if (m_client)
        m_client->OnPlayStopped();
}

void CPlayerBase::Update(Project::CProject& project, const Project::CSyncInfo&, int, IRealTimeNotify* target)
{
    m_target = target;
    m_gain.store(float(project.GetSystemParam(Project::kSystemVolume).GetNumber()));
    m_outputScale.store(GetFullScale() * m_gain.load());
}

// The report timer runs while the player plays, metered or not, so switching the meter
// during playback never stops the reports.
void CPlayerBase::SetMetering(bool on)
{
    m_metering.store(on);
}

void CPlayerBase::GetLevels(float* levels) const
{
    for (int i = 0; i < 4; ++i)
        levels[i] = m_levels[i].load();
}

void CPlayerBase::OnTimer()
{
    // Taken and cleared in one step each: a peak the audio thread raises meanwhile goes
    // into this report or the next, never lost between the two.
    float levels[4];
    for (int i = 0; i < 4; ++i)
        levels[i] = m_levels[i].exchange(-120.0f);
    if (m_client)
        m_client->OnPlayLevels(levels);
    m_meteredFrames.store(0);
    m_timer->StartOnce(50);
}

void CPlayerBase::OnPoll(Kivo::Audio::CStreamBase&)
{
    // The exchange makes one raised end post one event. Queuing it lets the poll return before
    // Stop switches the polling off.
    if (m_endPending.exchange(false))
        AddPendingEvent(wxThreadEvent(EVT_PLAYER_END_OF_DATA, 0));
    PollSource();
}

// A stale notice (the player was stopped, or stopped and restarted, since) stops nothing.
void CPlayerBase::OnEndOfData(wxThreadEvent&)
{
    if (m_endOfData.load())
        Stop();
}

void CPlayerBase::RaiseLevel(int index, float db)
{
    float current = m_levels[index].load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends either with db stored or with a level
    // already at least as high.
    while (db > current && !m_levels[index].compare_exchange_weak(current, db, std::memory_order_relaxed)) {
    }
}

int CPlayerBase::OnAudio(Kivo::Audio::CStreamBase& stream, const void*, void* output, unsigned long frames)
{
    if (!output)
        return 0;
    m_inCallback.store(true);
    auto* out = static_cast<int16_t*>(output);
    const int channels = m_channels;
    const float fullScale = std::ldexp(1.0f, 8 * stream.GetBytesPerSample(1) - 2);
    if (IsPlaying() && !m_endOfData.load() && channels > 0 && channels <= 2) {
        // Longer callbacks than the buffer holds run in pieces.
        const unsigned long piece = unsigned(kBufferFloats / channels);
        unsigned long done = 0;
        while (done < frames && !m_endOfData.load()) {
            const int n = int(std::min(frames - done, piece));
            ProcessPiece(out + done * unsigned(channels), n, fullScale);
            done += unsigned(n);
        }
        std::fill(out + done * unsigned(channels), out + frames * unsigned(channels), int16_t(0));
    } else {
        std::fill(out, out + frames * unsigned(std::max(channels, 0)), int16_t(0));
    }
    m_inCallback.store(false);
    return 0;
}

// The frames read in the piece that raised the end of data still play.
void CPlayerBase::ProcessPiece(int16_t* out, int n, float fullScale)
{
    const int channels = m_channels;
    if (ReadFrames(n, m_buffer) == 1) {
        m_endOfData.store(true);
        m_endPending.store(true);
    }
    const bool metering = m_metering.load(std::memory_order_relaxed);
    float scale = m_outputScale.load(std::memory_order_relaxed);
    SPeak peaks[2];
    for (int i = 0; i < n; ++i) {
        if (m_fade.active.load(std::memory_order_acquire)) {
            const int length = m_fade.length.load(std::memory_order_relaxed);
            const int remaining = m_fade.remaining.load(std::memory_order_relaxed) - 1;
            const float ratio = float(length - remaining) / float(length);
            // A cubic curve that ends exactly at 0. With length 441 the first frame has remaining
            // 440 and ratio 1/441, halfway the scale is an eighth of startScale, and the last
            // frame has ratio 1. The local scale then stays 0 for the rest of the piece.
            scale = float(std::pow(1.0 - double(ratio), 3.0) * double(m_fade.startScale.load()));
            m_outputScale.store(scale, std::memory_order_relaxed);
            if (remaining <= 0) {
                m_fade.length.store(0, std::memory_order_relaxed);
                m_fade.active.store(false, std::memory_order_relaxed);
            }
            // Published last with release order: when Stop sees 0 here, the final scale and the
            // cleared active flag are visible to it too.
            m_fade.remaining.store(std::max(remaining, 0), std::memory_order_release);
        }
        for (int c = 0; c < channels; ++c) {
            const float v = std::clamp(m_buffer[size_t(i) * unsigned(channels) + unsigned(c)], -1.0f, 1.0f);
            // Metered before the scale is applied, so the levels follow the source and not the
            // volume or the fade.
            if (metering)
                peaks[c].Take(int(fullScale * v));
            out[size_t(i) * unsigned(channels) + unsigned(c)] = int16_t(int(v * scale));
        }
    }
    if (!metering)
        return;
    // The levels only rise and the extremes only widen over a piece, so raising once at
    // its end gives what raising after every frame gives.
    for (int c = 0; c < channels; ++c) {
        // With a full scale of 16384 a peak of 8192 gives about -6 dB and a peak of 1 about -84
        // dB. Zero is skipped because its logarithm is minus infinity, so the level keeps its -120
        // floor.
        const int p = std::max(std::abs(peaks[c].lowest), std::abs(peaks[c].highest));
        if (p > 0)
            RaiseLevel(2 + c, 20.0f * std::log10(float(p) / fullScale));
    }
    if (channels == 1) {
        m_levels[3].store(m_levels[2].load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_levels[1].store(m_levels[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    m_meteredFrames.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace NAudio
