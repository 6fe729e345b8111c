// Level segmentation: one segment per note, found by a four-state machine over 50 ms block
// levels whose thresholds follow the noise floor before a note and the note's own peak, with
// a fixed ratio of 12 (about 21.6 dB) between compared levels. Levels are 64-bit: with 32-bit
// samples a level times 12 leaves the 32-bit range.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "import/AudioFile.h"
#include "import/ImporterAudio.h"

namespace {

// 11 dB as a level ratio, truncated to an integer as the split rules take it: int(10^1.1) = 12.
const int64_t kRatio = int64_t(int(std::pow(10.0, 1.1)) + 0.5);

// The file's constants and channel count. A block longer than the file reads the same frames
// as one of the file's length; the bound keeps a damaged rate field from sizing the buffer.
struct SLevels : SSplitLevels {
    explicit SLevels(CAudioFile& file)
        : SSplitLevels(file.GetBitsPerSample(), file.GetSampleRate()), channels(std::max(1, file.GetChannels()))
    {
        m_block = std::min(m_block, std::max(1, file.GetFrameCount()));
    }

    int channels;
};

// max(|largest|, |smallest|), both starting at 0; the negation is taken in 64 bits.
int64_t BlockLevel(const int32_t* samples, int32_t frames, int channels)
{
    int32_t hi = 0, lo = 0;
    const int64_t count = int64_t(frames) * channels;
    for (int64_t i = 0; i < count; ++i) {
        hi = std::max(hi, samples[i]);
        lo = std::min(lo, samples[i]);
    }
    return std::max<int64_t>(hi, -int64_t(lo));
}

int32_t ToInt32(int64_t level)
{
    return int32_t(std::min<int64_t>(level, INT32_MAX));
}

// One run of the state machine; Step takes each block in turn.
class CLevelSplitter {
public:
    CLevelSplitter(const SLevels& levels, int64_t threshold, const wxString& path)
        : m_lv(levels), m_threshold(threshold), m_path(path)
    {
    }

    void First(int64_t level, bool automatic)
    {
        m_floor = m_peak = level;
        if (automatic)
            m_threshold = Clamp(level * kRatio, m_lv.m_floor75);
    }
    void Step(int64_t level, const int32_t* samples, int32_t n, bool last);
    std::vector<SImportSegment>& Found() { return m_found; }

private:
    int64_t Clamp(int64_t v, int64_t low) const { return std::clamp(v, low, m_lv.m_ceil); }
    void Begin(int64_t level, const int32_t* samples, int32_t n);
    void Append(double stop);

    const SLevels& m_lv;
    int64_t m_threshold;
    wxString m_path;
    int m_state = 0;
    int64_t m_floor = 0, m_peak = 0;
    int64_t m_onset = 0, m_end = 0, m_position = 0;
    std::vector<SImportSegment> m_found;
};

void CLevelSplitter::Begin(int64_t level, const int32_t* samples, int32_t n)
{
    m_onset = m_position + FirstFrameAbove(samples, n, m_lv.channels, m_threshold);
    m_end = m_position + n;
    m_peak = m_floor = level;
    m_threshold = Clamp(level / kRatio, m_lv.m_floor65);
    m_state = 1;
}

void CLevelSplitter::Append(double stop)
{
    // A note begun in a block past the end of the file holds no frame.
    if (!(stop > double(m_onset)))
        return;
    SImportSegment s;
    s.m_start = double(m_onset);
    s.m_stop = stop;
    s.m_peakLevel = ToInt32(m_peak);
    s.m_floorLevel = ToInt32(m_floor);
    s.m_path = m_path;
    m_found.push_back(s);
}

void CLevelSplitter::Step(int64_t level, const int32_t* samples, int32_t n, bool last)
{
    switch (m_state) {
    case 0:  // waiting for the first note
        if (level > m_threshold) {
            Begin(level, samples, n);
        } else if (level < m_floor) {
            m_floor = level;
            m_threshold = Clamp(level * kRatio, m_lv.m_floor65);
        } else {
            m_peak = std::max(m_peak, level);
        }
        break;
    case 1:  // in a note; the threshold is the release level peak / R
        if (level > m_threshold && level >= m_peak) {
            m_peak = level;
            m_threshold = Clamp(level / kRatio, m_lv.m_floor65);
        } else if (level <= m_threshold) {
            m_floor = level;
            m_end = m_position + n;
            m_state = 2;
        }
        break;
    case 2:  // below the release threshold once
        if (level >= m_threshold) {
            m_state = 1;
        } else {
            m_threshold = Clamp(m_floor * kRatio, m_lv.m_floor65);
            m_floor = std::min(level, m_floor);
            m_state = 3;
        }
        break;
    default:  // decay and silence after a note
        if (level >= m_threshold) {
            Append(double(m_end));
            Begin(level, samples, n);
        } else if (level <= m_floor) {
            m_end = m_position + n;
            m_floor = level;
            m_threshold = Clamp(level * kRatio, m_lv.m_floor65);
        }
        break;
    }
    if (last && m_state != 0)
        Append(double(m_state == 1 ? m_position + n : m_end));
    m_position += n;
}

}  // namespace

SSplitLevels::SSplitLevels(int bitsPerSample, double sampleRate)
    : m_fullScale(std::ldexp(1.0, std::clamp(bitsPerSample, 1, 32) - 1)), m_ceil(Level(-1.0)),
      m_floor65(Level(-65.0)), m_floor75(Level(-75.0)),
      m_block(int32_t(std::clamp(sampleRate * 0.05, 1.0, double(INT32_MAX / 8))))
{
}

int32_t FirstFrameAbove(const int32_t* samples, int32_t frames, int channels, int64_t level)
{
    for (int32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            if (std::llabs(int64_t(samples[int64_t(f) * channels + c])) > level)
                return f;
    return 0;
}

int32_t CImporterAudio::SplitByLevel(CAudioFile& file, std::vector<SImportSegment>& segments, float& thresholdDb)
{
    if (!file.IsOk())
        return 0;
    const bool automatic = thresholdDb == 0.0f;
    const SLevels lv(file);
    const double startDb = automatic || !std::isfinite(thresholdDb) ? -45.0 : std::clamp(double(thresholdDb), -200.0, 20.0);
    CLevelSplitter splitter(lv, std::clamp(lv.Level(startDb) * kRatio, lv.m_floor75, lv.m_ceil), file.GetFileName());
    const int64_t reads = int64_t(file.GetFrameCount()) / lv.m_block + 2;
    std::vector<int32_t> buffer(size_t(lv.m_block) * size_t(lv.channels));
    file.SeekFrame(0);
    for (int64_t i = 0; i < reads; ++i) {
        const int32_t n = std::max(0, file.ReadInt32(buffer.data(), lv.m_block));
        const int64_t level = BlockLevel(buffer.data(), n, lv.channels);
        if (i == 0)
            splitter.First(level, automatic);
        splitter.Step(level, buffer.data(), n, i == reads - 1);
    }
    std::vector<SImportSegment>& found = splitter.Found();
    if (automatic && !found.empty()) {
        const int64_t c = std::clamp<int64_t>(found.front().m_floorLevel, lv.m_floor75, lv.m_ceil);
        thresholdDb = float(20.0 * std::log10(double(c) / lv.m_fullScale));
    }
    for (size_t k = 0; k < found.size(); ++k)
        found[k].m_index = int32_t(k);
    segments.insert(segments.end(), found.begin(), found.end());
    TrimSegmentEnds(file, segments);
    return 0;
}

void CImporterAudio::TrimSegmentEnds(CAudioFile& file, std::vector<SImportSegment>& segments)
{
    if (!file.IsOk())
        return;
    const SLevels lv(file);
    std::vector<int32_t> buffer(size_t(lv.m_block) * size_t(lv.channels));
    for (SImportSegment& s : segments) {
        const int64_t start = int64_t(s.m_start), stop = int64_t(s.m_stop);
        const int64_t level = std::max<int64_t>(lv.m_floor65, s.m_floorLevel);
        const int64_t blocks = (stop - start) / lv.m_block + 1;
        if (blocks < 2)
            continue;
        bool found = false;
        for (int64_t b = 1; b <= blocks + 1 && !found; ++b) {
            const int64_t from = stop - b * lv.m_block;
            if (from < 0 || from > INT32_MAX || !file.SeekFrame(int32_t(from)))
                break;
            const int32_t n = std::max(0, file.ReadInt32(buffer.data(), lv.m_block));
            // Most blocks before a note's end are quiet: their level says so without a frame scan.
            if (BlockLevel(buffer.data(), n, lv.channels) <= level)
                continue;
            for (int32_t f = n; f-- > 0 && !found;)
                for (int c = 0; c < lv.channels; ++c)
                    if (std::llabs(int64_t(buffer[size_t(f) * lv.channels + c])) > level) {
                        s.m_stop = double(from + f + 1);
                        found = true;
                        break;
                    }
        }
    }
}
