// Times the polyphase resampler against libsamplerate (SRC_SINC_FASTEST) and libsoxr
// (SOXR_MQ) on 60 s of stereo 44.1 kHz, measures each one's stopband attenuation, and
// times one background-renderer step of 16384 frames with every equaliser element on.
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "audio/AStroke.h"
#include "audio/Resampler.h"
#include "audio/StrokeRenderer.h"
#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"

using namespace NAudio;

namespace {

// Runs three resamplers behind one function type, so that the same tones, timing and alias
// measurement apply to each, and then steps the stroke renderer by hand over a project held in
// memory. Audio passes between the functions as interleaved stereo floats, so a frame count is
// half a vector's size. The output rate puts the Nyquist frequency at 17,501 Hz, and the stopband
// tones have to lie above it to count as aliasing. The renderer part relies on a process-wide
// media opener, which it installs first and removes at the end.
constexpr double kIn = 44100.0, kOut = 35002.0;

double Seconds(const std::function<void()>& f, int runs = 3) { return Bench::BestSeconds(f, runs); }

// Both channels carry the same sine with a peak of 0.5. StopbandDb takes that level as its
// reference, so the two must change together.
std::vector<float> Tone(double freq, int frames)
{
    std::vector<float> v(2 * size_t(frames));
    for (int i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * freq * i / kIn));
    return v;
}

using TResampler = std::function<std::vector<float>(const std::vector<float>&)>;

// The padding, the copy and the allocations are part of what gets timed, as the output buffers are
// for the peers.
std::vector<float> Ours(const std::vector<float>& in)
{
    const int inFrames = int(in.size() / 2);
    const double ratio = kIn / kOut;
    // Margins of silence so every tap reads inside the buffer.
    std::vector<float> padded(2 * size_t(inFrames + 64), 0.0f);
    std::copy(in.begin(), in.end(), padded.begin() + 2 * 32);
    // Stops short of the last input frame: 44,100 frames in give int(44099 / 1.25993) = 35,001
    // out, and the last of these reads near input frame 44,097.5.
    const int outFrames = int((inFrames - 1) / ratio);
    std::vector<float> out(2 * size_t(outFrames));
    // The -32 is the source frame number of the buffer's first frame, so source position 0.0 falls
    // on the first real frame after the margin.
    ResampleFrames(GetResampleBank(0), padded.data(), -32, 0.0, ratio, 0, outFrames, out.data());
    return out;
}

std::vector<float> Src(const std::vector<float>& in)
{
    const long inFrames = long(in.size() / 2);
    // The 64 spare frames leave room for rounding: one second in reserves 35,002 + 64 = 35,066
    // frames, and the resize below cuts that to what was produced.
    std::vector<float> out(2 * size_t(inFrames * kOut / kIn + 64));
    SRC_DATA d{};
    d.data_in = in.data();
    d.input_frames = inFrames;
    d.data_out = out.data();
    d.output_frames = long(out.size() / 2);
    // libsamplerate wants output over input, the inverse of the step that Ours uses.
    d.src_ratio = kOut / kIn;
    src_simple(&d, SRC_SINC_FASTEST, 2);
    out.resize(2 * size_t(d.output_frames_gen));
    return out;
}

std::vector<float> Soxr(const std::vector<float>& in)
{
    const size_t inFrames = in.size() / 2;
    std::vector<float> out(2 * size_t(inFrames * kOut / kIn + 64));
    size_t done = 0;
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Lengths are frames per channel, not floats. The first null means the count of input consumed
    // is not wanted, the last one selects the default runtime settings.
    soxr_oneshot(kIn, kOut, 2, in.data(), inFrames, nullptr, out.data(), out.size() / 2, &done, &io, &q,
                 nullptr);
    out.resize(2 * done);
    return out;
}

// Worst attenuation (dB) over tones that lie above the output's Nyquist frequency: whatever
// comes out is aliasing. Edges are skipped.
double StopbandDb(const TResampler& r, double from, double to)
{
    // Starts below the lowest level the loop can give, so the first tone always replaces it. The
    // worst case is the highest value, the one nearest 0 dB.
    double worst = -1000.0;
    for (double f = from; f <= to; f += 250.0) {
        const auto out = r(Tone(f, 44100));
        double sum = 0;
        size_t n = 0;
        // Leaves out 2,000 frames at each end, where the filter meets the tone's abrupt start and
        // stop, and reads the left channel only. Adding to i instead of subtracting from the size
        // keeps a short output from wrapping below zero.
        for (size_t i = 2 * 2000; i + 2 * 2000 < out.size(); i += 2, ++n)
            sum += double(out[i]) * out[i];
        const double rms = std::sqrt(sum / std::max<size_t>(n, 1));
        // The reference is the input's RMS, 0.5 / sqrt(2) = 0.354, so a residue of 0.000354 reads
        // as -60 dB. The 1e-12 floor keeps silence from taking the logarithm of zero; it reads as
        // about -231 dB.
        worst = std::max(worst, 20 * std::log10(std::max(rms, 1e-12) / (0.5 / std::sqrt(2.0))));
    }
    return worst;
}

// A project of one stroke over an in-memory file, every equaliser element on.
class CBenchProject : public IProjectAccess {
public:
    // A parameter missing from its map reads as 0.0, so whatever RendererStep does not list counts
    // as off. Stroke ids are ignored throughout.
    std::map<int, double> stroke, zone, inst;
    bool HasStroke(uint32_t) const override { return true; }
    double GetStrokeParam(uint32_t, int p) const override { return Get(stroke, p); }
    int GetStrokeZoneId(uint32_t) const override { return 1; }
    double GetStrokeZoneParam(uint32_t, int p) const override { return Get(zone, p); }
    double GetInstrumentParam(int p) const override { return Get(inst, p); }
    wxString GetStrokeMediaPath(uint32_t) const override { return "bench.wav"; }

private:
    static double Get(const std::map<int, double>& m, int p)
    {
        auto it = m.find(p);
        return it == m.end() ? 0.0 : it->second;
    }
};

void RendererStep()
{
    const int frames = 44100 * 30;
    auto media = std::make_shared<CMemoryMediaSamples>(Tone(440.0, frames), 2, kIn);
    // The opener ignores the path and hands out the same shared buffer, so no disk access enters
    // the step times.
    SetMediaOpener([media](const wxString&, SFrameRange) { return media; });
    CBenchProject p;
    // With 1,323,000 frames the loop starts at 1,058,400 and runs for 132,300, ending at
    // 1,190,700, well inside the stroke.
    p.stroke = {{kStrokeEnd, frames}, {kStrokeStop, frames}, {kStrokeLoopStart, frames * 0.8},
                {kStrokeLoopLengthLong, frames * 0.1}};
    p.zone = {{kZoneImagingEnable, 1}, {kZoneImagingL, 0.9}, {kZoneImagingR2L, 0.1},
              {kZoneImagingL2R, 0.1}, {kZoneImagingR, 0.9}, {kZoneEqLowCutEnable, 1},
              {kZoneEqLowCutFreq, 60}, {kZoneEqHiCutEnable, 1}, {kZoneEqHiCutFreq, 12000}};
    for (int b = 0; b < 3; ++b) {
        // The tables pick each band's parameters by name, so the loop does not depend on how the
        // identifiers are numbered. The bands land at 300, 600 and 900 Hz.
        const int en[] = {kZoneEqMidEnable0, kZoneEqMidEnable1, kZoneEqMidEnable2};
        const int fr[] = {kZoneEqMidFreq0, kZoneEqMidFreq1, kZoneEqMidFreq2};
        const int ga[] = {kZoneEqMidGain0, kZoneEqMidGain1, kZoneEqMidGain2};
        const int qq[] = {kZoneEqMidQ0, kZoneEqMidQ1, kZoneEqMidQ2};
        p.zone[en[b]] = 1;
        p.zone[fr[b]] = 300.0 * (b + 1);
        p.zone[ga[b]] = 3.0;
        p.zone[qq[b]] = 1.0;
    }
    p.zone[kZoneEqMidVarGainEn0] = 1;  // band 0 moves over the first second
    p.zone[kZoneEqMidVarGainAtcTime0] = 0.2;
    p.zone[kZoneEqMidVarGainDcyTime0] = 0.8;
    p.inst = {{kInstEqLowCutEnable, 1}, {kInstEqLowCutFreq, 40}, {kInstEqMidEnable0, 1},
              {kInstEqMidFreq0, 2000}, {kInstEqMidGain0, -2}, {kInstEqMidQ0, 0.7},
              {kInstEqMidEnable1, 1}, {kInstEqMidFreq1, 6000}, {kInstEqMidGain1, 2}, {kInstEqMidQ1, 0.7}};
    struct COwner : IStrokeRenderer {
        void OnStrokeRendered() override {}
    } owner;
    // The steps are run by hand: a manual clock that never advances keeps the timer quiet.
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> installClock(clock);
    // Created after the clock is installed and therefore destroyed before it is removed.
    CStrokeRenderer renderer(&owner);
    renderer.Add(std::make_shared<CAStroke>(p, 1));
    renderer.RenderStep();  // moves to the job
    std::vector<double> times;
    // A step moves the job forward and cannot be repeated, so each is timed once and not as the
    // best of three. At least one step must remain here, since front() needs an entry.
    while (!renderer.CurrentJob().IsFinished())
        times.push_back(Seconds([&] { renderer.RenderStep(); }, 1));
    const double first = times.front();
    // Sorting from the second entry keeps the first step out of the order, and it stays at index
    // 0. Of five times, times[2] is then the second smallest of the four later ones; the printed
    // step count still includes the first.
    std::sort(times.begin() + 1, times.end());
    std::printf("renderer step 16384 frames, all EQ: median %.2f ms, worst %.2f ms over %zu steps; "
                "first step (reserves the whole stroke) %.2f ms (aim < 5 ms)\n",
                1000 * times[times.size() / 2], 1000 * times.back(), times.size(), 1000 * first);
    // Releases the sample buffer that the opener's lambda holds.
    SetMediaOpener(nullptr);
}

}  // namespace

int main()
{
    const auto in = Tone(1000.0, int(kIn * 60));
    struct SPeer {
        const char* name;
        // Ours has to stay first: its time is the base for the ratios in the rows that follow.
        TResampler run;
    } peers[] = {{"vask polyphase", Ours}, {"SRC_SINC_FASTEST", Src}, {"soxr SOXR_MQ", Soxr}};
    double ours = 0;
    for (const auto& p : peers) {
        const double t = Seconds([&] { p.run(in); });
        if (ours == 0)
            ours = t;
        // A ratio below 1 means ours was faster: 50 ms against 100 ms prints 0.50, and our own row
        // prints 1.00. The 60.0 must match the length of the tone above. The second alias range
        // lies within the first, so it can never show the worse figure; it tells how much of the
        // leakage sits near the band's lower edge.
        std::printf("resample 60 s stereo 44100->35002 %-18s %8.1f ms  %6.0fx real time  "
                    "ratio ours/peer %.2f  alias rejection: worst 18.5-22 kHz %.1f dB, worst "
                    "21-22 kHz %.1f dB\n",
                    p.name, 1000 * t, 60.0 / t, ours / t, StopbandDb(p.run, 18500.0, 22000.0),
                    StopbandDb(p.run, 21000.0, 22000.0));
    }
    RendererStep();
    return 0;
}
