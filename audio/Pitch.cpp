#include "audio/Pitch.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "audio/AStroke.h"
#include "audio/PitchCache.h"
#include "import/AudioFile.h"

namespace NAudio {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Strong peaks collected at most before the scan ends.
constexpr size_t kMaxStrongPeaks = 51;
constexpr int kMaxDivisor = 24;

struct SInterval {
    float low = 0.0f;
    float high = 0.0f;
    int votes = 0;
};

// One FFTW plan per transform length, made on first use and kept for the process. The planner
// is not thread-safe, so plans are made under a lock, each from no wisdom (as the first plan of a
// fresh process), so a length always gets the same plan whatever was planned before it.
// Executing a plan on other arrays of the same alignment (fftw_malloc's) is thread-safe.
fftw_plan PlanForLength(int n)
{
    static std::mutex lock;
    // Never destroyed: a worker may still estimate while the process ends.
    static auto* plans = new std::map<int, fftw_plan>;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = plans->find(n);
    if (found != plans->end())
        return found->second;
    double* in = static_cast<double*>(fftw_malloc(sizeof(double) * size_t(n)));
    fftw_complex* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n / 2 + 1)));
    fftw_forget_wisdom();
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    fftw_forget_wisdom();
    fftw_free(in);
    fftw_free(out);
    plans->emplace(n, plan);
    return plan;
}

// The first half of the symmetric Hann window of length n (weights 0 .. (n - 1) / 2), kept
// for the thread's last length: the cosines cost more than the transform.
const std::vector<double>& HannHalf(int n)
{
    thread_local int length = -1;
    thread_local std::vector<double> weights;
    if (length != n) {
        const double d = n > 1 ? double(n - 1) : 1.0;
        weights.resize(size_t(std::max(0, (n - 1) / 2 + 1)));
        for (int i = 0; i <= (n - 1) / 2; ++i)
            weights[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / d);
        length = n;
    }
    return weights;
}

// The FFT's buffers for one call; the plan is the length's shared one.
class CSpectrum {
public:
    explicit CSpectrum(int n)
        : m_n(n), m_in(static_cast<double*>(fftw_malloc(sizeof(double) * size_t(n)))),
          m_out(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n / 2 + 1))))
    {
    }
    ~CSpectrum()
    {
        fftw_free(m_in);
        fftw_free(m_out);
    }
    CSpectrum(const CSpectrum&) = delete;
    CSpectrum& operator=(const CSpectrum&) = delete;

    // Symmetric Hann window (n - 1 in the denominator), then the unnormalised forward FFT.
    void Transform(const float* samples)
    {
        const std::vector<double>& window = HannHalf(m_n);
        // The window is symmetric: each weight serves i and n - 1 - i.
        for (int i = 0; i <= (m_n - 1) / 2; ++i) {
            const double w = window[size_t(i)];
            m_in[i] = double(samples[i]) * w;
            m_in[m_n - 1 - i] = double(samples[m_n - 1 - i]) * w;
        }
        fftw_execute_dft_r2c(PlanForLength(m_n), m_in, m_out);
    }
    double Magnitude(int k) const { return std::sqrt(m_out[k][0] * m_out[k][0] + m_out[k][1] * m_out[k][1]); }

private:
    int m_n;
    double* m_in;
    fftw_complex* m_out;
};

struct SBins {
    int low = 0;
    int top = 0;
    int scanLimit = 0;
};

// True when no bin within 1/24 octave of l (bins above topBin included) reaches b.
bool Dominates(const CSpectrum& spectrum, const SBins& bins, int n, int l, double b)
{
    const int lo = std::max(int(std::pow(2.0, -1.0 / 24.0) * l), bins.low);
    // Clipped at the last bin too, so low rates never read past the spectrum.
    const int hi = std::min({int(std::pow(2.0, 1.0 / 24.0) * l), bins.scanLimit, n / 2});
    for (int j = lo; j <= hi; ++j)
        if (j != l && !(spectrum.Magnitude(j) < b))
            return false;
    return true;
}

// The strong peaks in ascending frequency, widened by 1/120 octave on each side.
std::vector<SInterval> StrongPeaks(const CSpectrum& spectrum, const std::vector<double>& mag, const SBins& bins,
                                   int n, double binWidth, float strong)
{
    std::vector<SInterval> peaks;
    const int end = std::min(n / 2 + 1, bins.scanLimit);
    double b = 0.0;
    bool falling = true;
    for (int k = bins.low; k < end; ++k) {
        const double c = mag[size_t(k)];
        if (c >= b) {
            falling = false;
        } else if (!falling) {
            const int l = k - 1;
            if (Dominates(spectrum, bins, n, l, b) && b > strong) {
                const float low = float(std::pow(2.0, -1.0 / 120.0) * (l - 0.5) * binWidth);
                const float high = float(std::pow(2.0, 1.0 / 120.0) * (l + 0.5) * binWidth);
                peaks.push_back({low, high, 0});
                if (peaks.size() >= kMaxStrongPeaks)
                    break;
            }
            falling = true;
        }
        b = c;
    }
    return peaks;
}

// Sub-harmonic intervals of every strong peak, each voted for by the earlier ones it overlaps;
// the most votes win, the higher centre on a tie. 0 when there is no candidate; -1 when the
// winner has a single vote.
double HarmonicVote(const std::vector<SInterval>& peaks)
{
    std::vector<SInterval> candidates;
    for (int d = 1; d <= kMaxDivisor; ++d)
        for (const SInterval& p : peaks) {
            const float low = p.low / float(d), high = p.high / float(d);
            if (!(high >= 20.0f))
                continue;
            int votes = 1;
            for (const SInterval& c : candidates)
                if (c.high > low && high > c.low)
                    ++votes;
            candidates.push_back({low, high, votes});
        }
    if (candidates.empty())
        return 0.0;
    int bestVotes = 0;
    float bestCentre = 0.0f;
    for (const SInterval& c : candidates) {
        const float centre = float(double(c.low + c.high) / 2.0);
        if (c.votes > bestVotes || (c.votes == bestVotes && centre > bestCentre)) {
            bestVotes = c.votes;
            bestCentre = centre;
        }
    }
    return bestVotes == 1 ? -1.0 : double(bestCentre);
}

// Autocorrelations of 32 neighbouring lags at once, lane by lane: lag k + i sums
// s[j + k + i] * s[j] over j in order in a float of its own, as one lag alone would. Plain
// vector operations (4-float ones, the x86-64 baseline's), so no fused multiply-add.
typedef float TFloat4 __attribute__((vector_size(16)));
constexpr int kLagVectors = 8;
constexpr int kLagsTogether = 4 * kLagVectors;

void CorrelateLags(const float* s, int length, int k, float* r)
{
    TFloat4 a[kLagVectors];
    for (TFloat4& v : a)
        v = TFloat4{0, 0, 0, 0};
    const float* x = s + k;
    for (int j = 0; j < length; ++j, ++x) {
        const float c = s[j];
        const TFloat4 cs = {c, c, c, c};
        for (int v = 0; v < kLagVectors; ++v) {
            TFloat4 xs;
            std::memcpy(&xs, x + 4 * v, sizeof xs);
            a[v] += xs * cs;
        }
    }
    for (int v = 0; v < kLagVectors; ++v)
        for (int i = 0; i < 4; ++i)
            r[4 * v + i] = a[v][i];
}

}  // namespace

int AnalysisFftSize(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return 16;
    const int bits = int(std::log(2.0 * sampleRate / 20.0) / std::log(2.0) + 2.0);
    // Bounded so an absurd rate read from a damaged header cannot ask for gigabytes.
    return 1 << std::clamp(bits, 4, 20);
}

double EstimatePitchSpectrum(const float* samples, int n, double sampleRate, double& binWidth)
{
    binWidth = sampleRate / n;
    if (n < 4 || !(sampleRate > 0.0))
        return 0.0;
    CSpectrum spectrum(n);
    spectrum.Transform(samples);
    SBins bins;
    bins.low = int(float(20 * n) / float(sampleRate) + 0.5);
    bins.top = std::min(int(5000.0 * n / sampleRate + 1.0), n / 2);
    bins.scanLimit = int(8600.0 * n / sampleRate + 1.0);
    std::vector<double> mag(size_t(n / 2 + 1), 0.0);
    float maximum = 0.0f, maxFreq = 0.0f;
    for (int k = bins.low; k <= bins.top; ++k) {
        mag[size_t(k)] = spectrum.Magnitude(k);
        if (mag[size_t(k)] > maximum) {
            maximum = float(mag[size_t(k)]);
            maxFreq = float(k * binWidth);
        }
    }
    const float strong = float(std::pow(10.0, -0.9) * maximum);
    const std::vector<SInterval> peaks = StrongPeaks(spectrum, mag, bins, n, binWidth, strong);
    double result = HarmonicVote(peaks);
    if (result < 0.0)
        result = maxFreq;
    for (const SInterval& p : peaks)
        if (p.low < result / 2.0 && result / 2.0 < p.high) {
            result /= 2.0;
            break;
        }
    return result;
}

PitchEstimate RefinePitchEstimate(const float* s, int n, double fs, double f, double bw)
{
    // No spectral frequency: no lag range, so no estimate (never fs / 0).
    if (!(f > 0.0) || !std::isfinite(f) || !(fs > 0.0))
        return {};
    int length = n / 2;
    length = int(std::min(double(length), std::floor(5.0 * fs / f)));
    const double minLagD = fs / std::max(f + bw, 1.3 * f);
    const double lowF = std::min(f - bw, 0.8 * f);
    const double maxLagD = lowF > 0.0 ? fs / lowF : double(length - 1);
    const int highest = int(std::min(maxLagD, double(length - 1)));
    const int minLag = std::max(1, int(std::min(minLagD, double(length))));
    float r0 = 0.0f;
    for (int j = 0; j < length; ++j)
        r0 += s[j] * s[j];
    int bestLag = 0;
    float best = -r0;
    const auto consider = [&](float r, int k) {
        if (r > best) {
            best = r;
            bestLag = k;
        }
    };
    int k = minLag;
    for (; k + kLagsTogether - 1 <= highest; k += kLagsTogether) {
        float r[kLagsTogether];
        CorrelateLags(s, length, k, r);
        for (int i = 0; i < kLagsTogether; ++i)
            consider(r[i], k + i);
    }
    for (; k <= highest; ++k) {
        float r = 0.0f;
        for (int j = 0; j < length; ++j)
            r += s[j + k] * s[j];
        consider(r, k);
    }
    if (bestLag == 0 || !(r0 > 0.0f))
        return {};
    PitchEstimate e;
    e.m_frequency = fs / bestLag;
    e.m_confidence = std::max(0.0f, best / r0);
    if (f - bw > 0.0 && int(fs / (f - bw)) == int(fs / (f + bw)))
        e.m_frequency = f;
    if (!std::isfinite(e.m_frequency) || !std::isfinite(e.m_confidence))
        return {};
    return e;
}

namespace {

PitchEstimate EstimateWindow(const float* samples, int n, double fs)
{
    double binWidth = 0.0;
    const double f = EstimatePitchSpectrum(samples, n, fs, binWidth);
    return RefinePitchEstimate(samples, n, fs, f, binWidth);
}

struct SOnset {
    int32_t onset = 0;
    int32_t end = 0;
};

// The first block above -30 dB of the range's peak, and the end of the first quiet block of
// the run of ten that follows it.
SOnset FindOnset(CAudioFile& file, int32_t start, int32_t last, int32_t block)
{
    SOnset r{start, last};
    const int channels = std::max(1, file.GetChannels());
    std::vector<float> peaks(size_t(2 * channels));
    file.SeekFrame(start);
    const int32_t got = file.GetPeaks(peaks.data(), last - start);
    float peak = 0.0f;
    for (int i = 0; i < 2 * channels && got > 0; ++i)
        peak = std::max(peak, std::fabs(peaks[size_t(i)]));
    const double threshold = std::pow(10.0, -1.5) * peak;
    const int32_t count = (last - start) / block;
    std::vector<float> buf(count > 0 ? size_t(block) * channels : 0);
    bool found = false;
    int quiet = 0;
    file.SeekFrame(start);
    for (int32_t b = 0; b < count; ++b) {
        const int32_t at = start + b * block;
        const int32_t n = std::max(0, file.ReadFloat(buf.data(), block));
        float level = 0.0f;
        for (size_t i = 0; i < size_t(n) * channels; ++i)
            level = std::max(level, std::fabs(buf[i]));
        if (!found) {
            if (level > threshold) {
                r.onset = at;
                found = true;
            }
        } else if (level < threshold) {
            if (quiet++ == 0)
                r.end = at + block;
            if (quiet >= 10)
                break;
        } else {
            quiet = 0;
        }
    }
    return r;
}

}  // namespace

PitchEstimate EstimatePitchOfFile(CAudioFile& file, int first, int last, unsigned divisor)
{
    if (!file.IsOk() || file.GetChannels() < 1)
        return {};
    const double fs = file.GetSampleRate();
    const int32_t frames = file.GetFrameCount();
    if (first == last)
        last = frames;
    first = std::max(first, 0);
    last = std::min(last, frames);
    if (!(fs > 0.0) || last <= first)
        return {};
    const int32_t block = std::max(1, int(fs * 0.005));
    const int32_t skip = divisor ? int32_t(unsigned(last - first) / divisor) : 0;
    const int32_t start = first + skip;
    const SOnset o = FindOnset(file, start, last, block);
    const int64_t pos = skip == 0 ? int64_t(0.25 * fs + o.onset) : o.onset;
    const int n = AnalysisFftSize(fs);
    int64_t windowStart = pos;
    int length = n;
    if (pos + n > o.end) {
        windowStart = int64_t(o.end) - n;
        if (windowStart < start) {
            length = n / 2;
            windowStart = int64_t(o.end) - n / 2;
        }
    }
    windowStart = std::max<int64_t>(windowStart, start);
    if (windowStart + length > last)
        return {};
    std::vector<float> samples(size_t(length), 0.0f);
    std::vector<uint8_t> channelMask(size_t(file.GetChannels()), 0);
    channelMask[0] = 1;
    file.SeekFrame(int32_t(windowStart));
    file.ReadFloatChannels(samples.data(), length, channelMask.data());
    return EstimateWindow(samples.data(), length, fs);
}

PitchEstimate EstimatePitchOfStroke(const CAStroke& stroke, double rate, int first, int last)
{
    std::shared_ptr<CAStroke> copy = stroke.Clone();
    copy->SetStreaming();
    copy->SetRenderSettings({1, 1, 0, 0, 1, 3, 1, 1, 0, 0});
    const double c = copy->GetSampleRate();
    if (!(c > 0.0))
        return {};
    if (c != rate && rate > 0.0) {
        first = int(first * (c / rate));
        last = int(last * (c / rate));
    }
    const int n = AnalysisFftSize(c);
    int pos = int(0.25 * c + first);
    if (pos + n > last)
        pos = last - n;
    pos = std::max(pos, 0);
    std::vector<float> samples(size_t(n), 0.0f);
    copy->Seek(0, pos);
    copy->Read(n, samples.data());
    copy->EndRead();
    return EstimateWindow(samples.data(), n, c);
}

PitchEstimate EstimateStrokePitchCached(const CAStroke& stroke, double rate, int first, int last)
{
    const int n = AnalysisFftSize(rate);
    int pos = int(0.25 * rate + first);
    if (pos + n > last)
        pos = last - n;
    pos = std::max(pos, 0);
    const SPitchRange range{int32_t(stroke.ToSourcePos(pos)), int32_t(stroke.ToSourcePos(pos + n))};
    const int32_t id = int32_t(stroke.GetStrokeId());
    PitchCacheRecord hit;
    if (FindInPitchCache(id, range, hit))
        return {hit.m_frequency, hit.m_confidence};
    const PitchEstimate e = EstimatePitchOfStroke(stroke, rate, first, last);
    if (e.m_confidence > 0.85f && e.m_frequency > 0.0)
        GetPitchCache().Store(id, {e.m_frequency, e.m_confidence, range.m_begin, range.m_end});
    return e;
}

PitchEstimate EstimateStrokePitch(const CAStroke& stroke)
{
    const double r = stroke.GetSampleRate();
    const int twoSeconds = int(2.0 * r);
    int first = 0, last = 0;
    if (stroke.IsLoopActive()) {
        const int first0 = std::max(stroke.GetLoopStart() - int(0.5 * r), 0);
        last = stroke.GetLoopStart() + stroke.GetLoopLength();
        first = last - first0 > twoSeconds ? last - twoSeconds : first0;
    } else {
        last = stroke.GetStopFrame();
        first = last <= twoSeconds ? 0 : last - twoSeconds;
    }
    return EstimateStrokePitchCached(stroke, r, first, last);
}

double CAStroke::GetEstimatedPitch()
{
    if (m_pitch == -1.0) {
        const PitchEstimate e = EstimateStrokePitch(*this);
        m_pitch = e.m_frequency;
        m_pitchConfidence = e.m_confidence;
    }
    return m_pitch;
}

float CAStroke::GetPitchConfidence()
{
    GetEstimatedPitch();
    return m_pitchConfidence;
}

namespace {

}  // namespace

PitchEstimate CFftPitchEstimator::EstimatePitchOfFile(CAudioFile& file, int first, int last, unsigned divisor)
{
    return NAudio::EstimatePitchOfFile(file, first, last, divisor);
}

}  // namespace NAudio
