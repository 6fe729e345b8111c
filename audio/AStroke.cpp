/*
 * Renders a project stroke through four linked stages (media, resample, equaliser, fade) and reads
 * the result from the last one. Read cuts a request into pieces; ReadFrames decides for each piece
 * what is silence, straight playback or loop, and CopyPiece has the fade stage render it and
 * copies it out. The read position runs on unwrapped through the loop and is shared by reads,
 * block reads and peak searches. Project changes and render settings enter through the fade stage,
 * after which the cached markers, decay and peaks are brought up to date.
 */
#include "audio/AStroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace NAudio {

namespace {

constexpr int32_t kStreamPiece = 8192;
// Sets the size of ReadRange's scratch buffer, which holds two floats for each of these frames.
constexpr int32_t kRangePiece = 4096;

}  // namespace

// 1200 cents, an octave, give 2.0; -1200 give 0.5. FrequencyRatioToCents is the inverse and needs
// a ratio above zero.
double CentsToRatio(double cents)
{
    return std::pow(2.0, cents / 1200.0);
}

double FrequencyRatioToCents(double ratio)
{
    return 1200.0 * std::log(ratio) / std::log(2.0);
}

CAStroke::CAStroke(const IProjectAccess& project, uint32_t strokeId, const wxString&)
    : m_strokeId(strokeId)
{
    m_media = std::make_unique<CVectorMedia>(project.GetStrokeMediaPath(strokeId));
    Build(project);
}

CAStroke::CAStroke(const IProjectAccess& project, uint32_t strokeId, SFrameRange media, bool streamed)
    : m_strokeId(strokeId)
{
    m_media = std::make_unique<CVectorMedia>(project.GetStrokeMediaPath(strokeId), media, streamed);
    Build(project);
}

// Link comes first because the update goes through m_fade. CChangeAll stands in for a change set,
// as a new stroke has no earlier state to compare with.
void CAStroke::Build(const IProjectAccess& project)
{
    Link();
    UpdateFromProject(project, CChangeAll());
    m_channels = m_media->GetChannelCount();
}

// Each stage is copied with a pointer to the new copy of the stage before it, so the two strokes
// share no stage. This relies on the members being declared in chain order, since that is the
// order they are initialised in. The listener pointer is copied too: the copy reports to the same
// listener until its next Seek.
CAStroke::CAStroke(const CAStroke& o)
    : m_strokeId(o.m_strokeId), m_channels(o.m_channels),
      m_media(std::make_unique<CVectorMedia>(*o.m_media)),
      m_resample(std::make_unique<CVectorResample>(*o.m_resample, m_media.get())),
      m_equalizer(std::make_unique<CVectorEqualizer>(*o.m_equalizer, m_resample.get())),
      m_fade(std::make_unique<CVectorFade>(*o.m_fade, m_equalizer.get())), m_settings(o.m_settings),
      m_notify(o.m_notify), m_hasLimit(o.m_hasLimit), m_limit(o.m_limit),
      m_notifyRate(o.m_notifyRate), m_mask(o.m_mask), m_readPos(o.m_readPos),
      m_fraction(o.m_fraction), m_wholePeak(o.m_wholePeak), m_rangePeak(o.m_rangePeak),
      m_rootFrequency(o.m_rootFrequency), m_fadeOutActive(o.m_fadeOutActive),
      m_looping(o.m_looping), m_decayActive(o.m_decayActive), m_decayEnabled(o.m_decayEnabled),
      m_decayFactor(o.m_decayFactor), m_streaming(o.m_streaming), m_refreshed(o.m_refreshed),
      m_pitch(o.m_pitch), m_pitchConfidence(o.m_pitchConfidence)
{
}

// Last stage first, so that no stage outlives the one it points to.
CAStroke::~CAStroke()
{
    m_fade.reset();
    m_equalizer.reset();
    m_resample.reset();
    m_media.reset();
}

void CAStroke::Link()
{
    m_resample = std::make_unique<CVectorResample>(m_media.get());
    m_equalizer = std::make_unique<CVectorEqualizer>(m_resample.get());
    m_fade = std::make_unique<CVectorFade>(m_equalizer.get());
}

// Also drops the listener and the limit, so a plain Seek ends position reports.
uint32_t CAStroke::Seek(int selector, int32_t frame)
{
    m_mask = ChannelMaskFromSelector(selector);
    m_readPos = frame;
    m_fraction = 0.0;
    m_notify = nullptr;
    m_hasLimit = false;
    m_limit = 0;
    m_notifyRate = 0.0;
    return m_mask;
}

int CAStroke::ReadAt(int selector, int32_t frame, float* out)
{
    Seek(selector, frame);
    const int r = Read(1, out);
    EndRead();
    return r;
}

// Depends on the mask alone: a mono stroke read with mask 3 still delivers two floats per frame,
// unlike CAFile. Buffers must be sized for that.
int CAStroke::SelectedPerFrame() const
{
    return m_mask == 3 ? 2 : (m_mask == 1 || m_mask == 2) ? 1 : 0;
}

// The listener is told the position once per piece, so the piece size also sets how finely
// playback is followed and how soon the stop is noticed.
int CAStroke::Read(int32_t frames, float* out)
{
    const int32_t pieceMax = m_streaming ? kStreamPiece : kMaxRenderFrames;
    const int perFrame = SelectedPerFrame();
    while (frames > 0) {
        const int32_t piece = std::min(frames, pieceMax);
        const int r = ReadFrames(piece, out);
        if (r != 0)
            return r;
        out += size_t(piece) * perFrame;
        frames -= piece;
    }
    return kReadOk;
}

float* CAStroke::Zeros(int32_t frames, float* out, int perFrame)
{
    const size_t n = size_t(frames) * perFrame;
    std::fill(out, out + n, 0.0f);
    m_readPos += frames;
    return out + n;
}

// The fade stage's frames are two floats wide whatever the mask, hence the stride of 2 when a
// single channel is picked. The pointer leads into that stage's buffer, so copying is finished
// before EndRead.
float* CAStroke::CopyPiece(SFrameRange piece, float* out, int perFrame)
{
    if (piece.IsEmpty())
        return out;
    m_fade->Render(piece);
    const CBlockBuffer& b = m_fade->Main();
    const float* f = b.Frame(piece.first);
    const int32_t n = piece.GetLength();
    if (m_mask == 3) {
        std::copy(f, f + 2 * size_t(n), out);
    } else if (perFrame == 1) {
        const int ch = m_mask == 2 ? 1 : 0;
        for (int32_t i = 0; i < n; ++i)
            out[i] = f[2 * i + ch];
    }
    m_fade->EndRead();
    m_readPos += n;
    return out + size_t(n) * perFrame;
}

float* CAStroke::ReadLinear(int32_t k, float* out, int perFrame)
{
    return CopyPiece({m_readPos, m_readPos + k}, out, perFrame);
}

// Reads k frames, at most one loop length, from an unwrapped position. With loop start 1000 and
// length 400, position 1700 and k = 200 map to d = 1300 and g = 1100; g becomes 1500, past the
// loop end 1400, so [1300, 1400) and then [1000, 1100) are copied.
float* CAStroke::ReadLoopSpan(int32_t k, float* out, int perFrame)
{
    const int32_t s = GetLoopStart(), l = GetLoopLength(), e = s + l;
    auto wrap = [&](int64_t x) { return x > s ? int32_t(s + (x - s) % l) : int32_t(x); };
    const int32_t p = m_readPos;
    int64_t d = p, g = int64_t(p) + k;
    if (d >= e) {
        d = wrap(d);
        g = wrap(g);
        // The end fell on or before the start, so the span crosses the seam. Equality means a full
        // loop length, not an empty span.
        if (d >= g)
            g += l;
    }
    if (g <= e) {
        out = CopyPiece({int32_t(d), int32_t(g)}, out, perFrame);
    } else {
        out = CopyPiece({int32_t(d), e}, out, perFrame);
        out = CopyPiece({s, int32_t(s + (g - d) - (e - d))}, out, perFrame);
    }
    m_readPos = p + k;  // the unwrapped position
    return out;
}

int CAStroke::ReadFrames(int32_t n, float* out)
{
    const int perFrame = SelectedPerFrame();
    if (m_notify) {
        // Checked against the piece's first frame, so a piece that begins at or before the stop is
        // still played in full. A looping stroke ignores the stop marker but not the limit.
        if ((!m_looping && m_readPos > GetStopFrame()) || (m_hasLimit && m_readPos > m_limit)) {
            m_notify->ShowPosition(false);
            Zeros(n, out, perFrame);
            return kReadPastStop;
        }
        // Folded back into the loop so that the shown position circles with the sound: start 1000,
        // length 400 and read position 1900 report frame 1100.
        int32_t q = m_readPos;
        if (m_looping && q > GetLoopStart())
            q = GetLoopStart() + int32_t((int64_t(q) - GetLoopStart()) % GetLoopLength());
        m_notify->OnRealTimePosition(int32_t(ToSourcePos(q)));
    }
    if (m_mask == 2 && m_channels < 2) {
        Zeros(n, out, perFrame);
        return kReadNoData;
    }
    if (!m_fade->HasMedia()) {
        Zeros(n, out, perFrame);
        return kReadNoData;
    }
    const int32_t b = GetBeginFrame();
    if (m_readPos < b) {
        const int32_t z = int32_t(std::min<int64_t>(n, int64_t(b) - m_readPos));
        out = Zeros(z, out, perFrame);
        n -= z;
        if (n == 0)
            return kReadOk;
    }
    if (!m_looping) {
        const int32_t e = GetEndFrame();
        // Ten frames before the end, a request for 64 gives k = 10 and 54 frames of silence;
        // beyond the end k is 0. Both count as a good read.
        const int32_t k = int32_t(std::clamp<int64_t>(int64_t(e) - m_readPos, 0, n));
        out = ReadLinear(k, out, perFrame);
        Zeros(n - k, out, perFrame);
        return kReadOk;
    }
    const int32_t s = GetLoopStart(), l = GetLoopLength();
    // Frames ahead of the loop start are played once, unwrapped, and stay outside the decay below.
    if (m_readPos < s) {
        const int32_t k = int32_t(std::min<int64_t>(n, int64_t(s) - m_readPos));
        out = ReadLinear(k, out, perFrame);
        n -= k;
    }
    const int32_t loopedFirst = m_readPos;
    float* loopedOut = out;
    // ReadLoopSpan can cross the seam just once, so a loop shorter than the piece is taken in
    // turns: length 100 and 250 frames give 100, 100 and 50.
    for (int32_t left = n; left > 0;) {
        const int32_t k = std::min(left, l);
        out = ReadLoopSpan(k, out, perFrame);
        left -= k;
    }
    // The gain follows the unwrapped frame number, so it keeps falling from one pass to the next
    // instead of starting again at the seam. The loop start itself has gain 1.
    if (m_decayActive && perFrame > 0) {
        for (int32_t i = 0; i < n; ++i) {
            const int64_t frame = int64_t(loopedFirst) + i;
            if (frame <= s)
                continue;
            const double g = std::pow(m_decayFactor, double(frame - s));
            for (int c = 0; c < perFrame; ++c) {
                float& v = loopedOut[size_t(i) * perFrame + c];
                v = float(v * g);
            }
        }
    }
    return kReadOk;
}

int CAStroke::ReadBlock(double step, float* mins, float* maxs)
{
    // The carried fraction survives ReadRange because the range begins at the current read
    // position; any other start clears it.
    m_fraction += step;
    const double n = std::floor(m_fraction);
    m_fraction -= n;
    const SFrameRange range{m_readPos, int32_t(m_readPos + n)};
    return ReadRange(range, mins, maxs);
}

int CAStroke::ReadRange(SFrameRange range, float* mins, float* maxs)
{
    if (range.first != m_readPos) {
        m_readPos = range.first;
        m_fraction = 0.0;
    }
    const int perFrame = SelectedPerFrame();
    // With mask 3 a mono stroke has two floats per frame but just the first is measured, and then
    // only mins[0] and maxs[0] are written.
    const int counted = m_mask == 3 ? std::max(1, std::min(m_channels, 2)) : 1;
    float lo[2] = {2.0f, 2.0f}, hi[2] = {-2.0f, -2.0f};
    // One buffer per thread, reused between calls, so strokes can be measured on several threads
    // at once without sharing it.
    thread_local std::vector<float> scratch(2 * kRangePiece);
    int result = 0;
    for (int32_t p = range.first; p < range.end;) {
        const int32_t k = std::min(range.end - p, kRangePiece);
        const int r = Read(k, scratch.data());
        if (r == 0 && perFrame > 0) {
            for (int32_t i = 0; i < k; ++i)
                for (int c = 0; c < counted; ++c) {
                    const float v = scratch[size_t(i) * perFrame + c];
                    lo[c] = std::min(lo[c], v);
                    hi[c] = std::max(hi[c], v);
                }
        } else if (r != 0) {
            result = r;
        }
        p += k;
    }
    m_readPos = range.end;
    for (int c = 0; c < counted; ++c) {
        mins[c] = lo[c];
        maxs[c] = hi[c];
    }
    return result;
}

// Works through Seek and ReadRange, so it moves the read position and drops the listener. Seek
// again before reading on after a peak that was not cached.
void CAStroke::ComputePeak(SFrameRange range, SPeakCache& cache)
{
    Seek(m_channels != 1 ? -1 : 0, range.first);
    float mins[2], maxs[2];
    ReadRange(range, mins, maxs);
    EndRead();
    float peak = 0.0f;
    const int counted = m_mask == 3 ? std::max(1, std::min(m_channels, 2)) : 1;
    for (int c = 0; c < counted; ++c)
        peak = std::max({peak, std::fabs(mins[c]), std::fabs(maxs[c])});
    cache = {true, range, range.IsEmpty() ? 2.0f : peak};
}

// The range is compared as well as the flag, so a play end moved by RefreshMarkers alone still
// leads to a new search.
float CAStroke::GetPeak()
{
    const SFrameRange whole{0, GetPlayEndFrame()};
    if (!(m_wholePeak.valid && SameRange(m_wholePeak.range, whole)))
        ComputePeak(whole, m_wholePeak);
    return m_wholePeak.peak;
}

// Holds a single range; asking for two ranges in turn renders each of them again every time.
float CAStroke::GetPeakInRange(SFrameRange range)
{
    if (!(m_rangePeak.valid && SameRange(m_rangePeak.range, range)))
        ComputePeak(range, m_rangePeak);
    return m_rangePeak.peak;
}

void CAStroke::SetRenderSettings(const SRenderSettings& settings)
{
    if (settings == m_settings)
        return;
    const int r = m_fade->SetRenderSettings(settings);
    const bool playbackChanged = settings.playback != m_settings.playback;
    // Must be stored before RefreshMarkers, which reads the playback setting from it.
    m_settings = settings;
    if (r == 1) {
        m_wholePeak.valid = m_rangePeak.valid = false;
    }
    if (r == 1 || playbackChanged)
        RefreshMarkers();
}

void CAStroke::UpdateFromProject(const IProjectAccess& project, const IChangeSet& changes)
{
    if (!project.HasStroke(m_strokeId))
        return;
    // Key 69 gives 440 Hz and key 57 gives 220. Set ahead of the early return, so the root
    // frequency follows the project even when Refresh reports no change.
    const int key = int(project.GetStrokeZoneParam(m_strokeId, kZoneRootKey));
    m_rootFrequency = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    const SUpdate u(project, changes, m_strokeId);
    const int r = m_fade->UpdateFromProject(u);
    if (r != 1 && !u.StrokeChanged(kStrokeLoopDecay) && !u.StrokeChanged(kStrokeLoopDecayEnabled) &&
        !u.InstrumentChanged(kInstLoopDecayEnabled))
        return;
    m_refreshed = true;
    m_decayEnabled = u.Stroke(kStrokeLoopDecayEnabled) != 0.0 &&
                     u.Instrument(kInstLoopDecayEnabled) != 0.0;
    // A decay time of zero or less means no decay (its factor would silence or blow up
    // the loop).
    const double decay = u.Stroke(kStrokeLoopDecay);
    const double rate = GetSampleRate();
    // The gain per frame that brings the loop down to 0.01 after the decay time: 2 s at 44100
    // frames per second is the 88200th root of 0.01, about 0.999948.
    m_decayFactor = decay > 0.0 && rate > 0.0 ? std::pow(0.01, 1.0 / (rate * decay)) : 1.0;
    m_pitch = -1.0;
    m_pitchConfidence = 0.0f;
    m_wholePeak.valid = m_rangePeak.valid = false;
    RefreshMarkers();
}

bool CAStroke::Refresh(const IProjectAccess& project, const IChangeSet& changes)
{
    m_refreshed = false;
    UpdateFromProject(project, changes);
    return m_refreshed;
}

// Decay needs all four conditions, so call this after the decay values or the settings change, or
// the flag goes stale.
void CAStroke::RefreshMarkers()
{
    const SFadeMarkers& m = m_fade->Markers();
    m_looping = m.looping;
    m_fadeOutActive = m.fadeOutOn;
    m_decayActive = m_decayEnabled && m_settings.playback == 1 && m.looping && m_decayFactor < 1.0;
}

void CAStroke::SeekWithNotify(int selector, int32_t frame, IRealTimeNotify* notify, int32_t limit)
{
    // Seek clears the listener and limit, so they are set after it. The limit is relative: frame
    // 500 with limit 2000 stops reads that start beyond 2500, while -1 means no limit. Without a
    // listener the limit is dropped, as ReadFrames tests it only when there is one.
    Seek(selector, frame);
    if (!notify)
        return;
    m_notifyRate = m_fade->GetSampleRate();
    m_notify = notify;
    m_hasLimit = limit != -1;
    m_limit = m_hasLimit ? frame + limit : 0;
}

// Also switches Read to pieces of kStreamPiece frames.
void CAStroke::SetStreaming()
{
    m_streaming = true;
    m_media->SetType(0);
    m_resample->SetType(0);
    m_equalizer->SetType(0);
    m_fade->SetType(0);
}

void CAStroke::ClearChain()
{
    m_fade->Clear();
    m_equalizer->Clear();
    m_resample->Clear();
    m_media->Clear();
}

void CAStroke::UseRenderWindows()
{
    m_media->SetWindowOnly();
    m_media->StreamMedia();
    m_resample->SetWindowOnly();
    m_equalizer->UseMainWindow();
}

void CAStroke::ReleaseChainMemory()
{
    m_fade->ClearAndShrink();
    m_equalizer->ClearAndShrink();
    m_resample->ClearAndShrink();
    m_media->ClearAndShrink();
}

// Leaves m_fade alone, which is the difference from ReleaseChainMemory: the finished rendering
// stays readable.
void CAStroke::ReleaseSourceMemory()
{
    m_equalizer->ClearAndShrink();
    m_resample->ClearAndShrink();
    m_media->ClearAndShrink();
    m_media->ReleaseMedia();
}

uint64_t CAStroke::GetMemorySize() const
{
    return m_media->GetMemorySize() + m_resample->GetMemorySize() + m_equalizer->GetMemorySize() +
           m_fade->GetMemorySize();
}

}  // namespace NAudio
