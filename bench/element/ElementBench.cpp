// Times the audio element's interpolator against libsamplerate (SRC_SINC_FASTEST) on the
// same 60 s of stereo frames from 35002 Hz to 48000 Hz, and the stroke fader's Mix of 4096
// frames during a cross-fade between two elements rendering streaming stroke chains.
// Alternating rounds (median and spread). Both resamplings must give the 1000 Hz tone at
// 48 kHz (its level and its zero crossings), and every Mix must give sound, finite and in range.
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioElement.h"
#include "audio/MediaSource.h"
#include "audio/StrokeFader.h"
#include "bench/BenchTiming.h"

using namespace NAudio;

namespace {

// Source and device rates. The interpolator takes source frames per output frame, kStroke /
// kDevice, about 0.729; libsamplerate takes the inverse, about 1.371. Swapping them would shift
// the pitch and fail the tone check.
constexpr double kStroke = 35002.0, kDevice = 48000.0;

double Seconds(const std::function<void()>& f, int runs = 3) { return Bench::BestSeconds(f, runs); }

// Empty when the left channel of out (interleaved stereo, frames frames at 48 kHz) is the
// 0.5-amplitude 1000 Hz tone: its RMS and its count of zero crossings; else what is wrong.
std::string ToneFault(const std::vector<float>& out, size_t frames)
{
    double sum = 0.0;
    size_t crossings = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float v = out[2 * i];
        if (!std::isfinite(v))
            return "a value is not finite at frame " + std::to_string(i);
        sum += double(v) * v;
        // Zero counts as positive, so a sample of exactly 0.0 on the way through is not counted
        // twice.
        if (i > 0 && (out[2 * (i - 1)] < 0.0f) != (v < 0.0f))
            ++crossings;
    }
    // Needs frames above zero, since it divides by it. One caller passes the fixed output length
    // and the other tests made first.
    const double rms = std::sqrt(sum / double(frames));
    // A sine crosses zero twice per period: 60 s at 48 kHz is 2,880,000 frames, so 120,000
    // crossings are expected and a difference of up to 600 passes.
    const double expected = 2.0 * 1000.0 * double(frames) / kDevice;
    // The RMS of a 0.5 sine is about 0.354, so values from about 0.334 to 0.374 pass.
    if (std::fabs(rms - 0.5 / std::sqrt(2.0)) > 0.02)
        return "RMS " + std::to_string(rms);
    if (std::fabs(double(crossings) - expected) > expected * 0.005)
        return std::to_string(crossings) + " zero crossings of " + std::to_string(expected);
    return {};
}

// Interleaved stereo with a different tone on each side: freq at 0.5 on the left, 1.5 times freq
// at 0.4 on the right. ToneFault reads only the left, so swapped channels would show up as 1500
// Hz.
std::vector<float> Tone(double freq, double rate, int frames)
{
    std::vector<float> v(2 * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        v[2 * i] = float(0.5 * std::sin(2 * M_PI * freq * i / rate));
        v[2 * i + 1] = float(0.4 * std::sin(2 * M_PI * freq * 1.5 * i / rate));
    }
    return v;
}

// Frames from memory, read sequentially (what the interpolator asks of a stroke).
class CVectorSource : public CAData {
public:
    // Keeps a reference, not a copy: the vector must outlive the source.
    explicit CVectorSource(const std::vector<float>& v) : m_v(v) {}
    uint32_t Seek(int, int32_t f) override { return uint32_t(m_pos = f); }
    void EndRead() override {}
    int ReadAt(int, int32_t, float*) override { return 0; }
    // Positions outside the vector give silence, yet m_pos still advances and the result is still
    // 0, so a reader that runs past the last frame gets zeros instead of an error.
    int Read(int32_t frames, float* out) override
    {
        const int64_t n = int64_t(m_v.size() / 2);
        for (int32_t i = 0; i < frames; ++i, ++m_pos) {
            const bool in = m_pos >= 0 && m_pos < n;
            out[2 * i] = in ? m_v[2 * size_t(m_pos)] : 0.0f;
            out[2 * i + 1] = in ? m_v[2 * size_t(m_pos) + 1] : 0.0f;
        }
        return 0;
    }
    int ReadBlock(double, float*, float*) override { return 0; }
    int32_t GetBeginFrame() const override { return 0; }
    int32_t GetEndFrame() const override { return int32_t(m_v.size() / 2); }
    double GetSampleRate() const override { return kStroke; }
    int GetChannelCount() const override { return 2; }
    int32_t GetCycleLength() const override { return -1; }
    float GetPeak() override { return 0.0f; }
    float GetPeakInRange(SFrameRange) override { return 0.0f; }
    int32_t ToFrame(double p) const override { return int32_t(p); }
    double ToSourcePos(int32_t f) const override { return f; }

private:
    const std::vector<float>& m_v;
    int64_t m_pos = 0;
};

double Interpolator(const std::vector<float>& in, int outFrames, std::vector<float>& out)
{
    // Sized before the timed part, so allocating and clearing the output is not measured.
    out.assign(2 * size_t(outFrames), 0.0f);
    return Bench::Time([&] {
        CVectorSource src(in);
        CStrokeInterpolator reader(src);
        // Reads in device-sized pieces. 2,880,000 frames make 703 full pieces and a last one of
        // 512, which std::min keeps inside the buffer.
        for (int done = 0; done < outFrames; done += 4096)
            reader.Read(out.data() + 2 * size_t(done), std::min(4096, outFrames - done), kStroke / kDevice);
    });
}

double SampleRateFastest(const std::vector<float>& in, std::vector<float>& out, long& made)
{
    // Room for the converted length plus 64 spare frames: 2,100,120 input frames become about
    // 2,880,064. SRC_DATA counts in frames, hence the halved vector sizes below.
    out.assign(2 * size_t(double(in.size() / 2) * kDevice / kStroke + 64), 0.0f);
    return Bench::Time([&] {
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = long(in.size() / 2);
        d.data_out = out.data();
        d.output_frames = long(out.size() / 2);
        d.src_ratio = kDevice / kStroke;
        // A failure is reported as -1, which main tests before it hands the count to ToneFault.
        made = src_simple(&d, SRC_SINC_FASTEST, 2) == 0 ? d.output_frames_gen : -1;
    });
}

class CBenchProject : public IProjectAccess {
public:
    std::map<int, double> stroke;
    bool HasStroke(uint32_t) const override { return true; }
    double GetStrokeParam(uint32_t, int p) const override
    {
        // Parameters that were not set read as 0.0. find is used because operator[] would insert
        // and cannot be called in a const method.
        auto it = stroke.find(p);
        return it == stroke.end() ? 0.0 : it->second;
    }
    int GetStrokeZoneId(uint32_t) const override { return 1; }
    double GetStrokeZoneParam(uint32_t, int p) const override { return p == kZoneRootKey ? 60.0 : 0.0; }
    double GetInstrumentParam(int) const override { return 0.0; }
    wxString GetStrokeMediaPath(uint32_t) const override { return "bench.wav"; }
};

// Median and worst time of a 4096-frame Mix while two elements cross-fade.
void FaderMix()
{
    const int frames = 44100 * 60;
    auto media = std::make_shared<CMemoryMediaSamples>(Tone(440.0, 44100.0, frames), 2, 44100.0);
    // The lambda holds its own share of the media and returns the same object for any path or
    // range, so no file is opened.
    SetMediaOpener([media](const wxString&, SFrameRange) { return media; });
    CBenchProject p;
    // With 2,646,000 frames the loop starts at 2,116,800 and is 264,600 long.
    p.stroke = {{kStrokeEnd, frames}, {kStrokeStop, frames}, {kStrokeLoopStart, frames * 0.8},
                {kStrokeLoopLengthLong, frames * 0.1}, {kStrokeIsEnabled, 1}};
    CAStroke cached(p, 1);
    CStrokeFader fader(kDevice, 2);
    std::vector<float> out(2 * 4096);
    fader.Push(CAudioElement::FromCached(cached, nullptr, kDevice));
    // Starts the first element alone, untimed, so that the first push in the loop already has a
    // predecessor.
    fader.Mix(4096, out.data());
    std::vector<double> times;
    bool sound = true, finite = true;
    for (int i = 0; i < 60; ++i) {
        auto next = CAudioElement::FromCached(cached, nullptr, kDevice);
        // Alternates between -50 and 50, so that neighbouring elements in a cross-fade are never
        // transposed alike.
        next->SetTranspose(i % 2 ? 50 : -50);
        fader.Push(std::move(next));
        // One run only: each Mix moves the fader on, so a repeat would time a later part of the
        // fade.
        times.push_back(Seconds([&] { fader.Mix(4096, out.data()); }, 1));
        float peak = 0.0f;
        for (float v : out) {
            finite = finite && std::isfinite(v) && std::fabs(v) <= 1.0f;
            peak = std::max(peak, std::fabs(v));
        }
        sound = sound && peak > 0.1f;
        // Plays the fade out, untimed, before the next push, so that fades do not pile up and each
        // timed Mix starts from the same situation.
        while (fader.IsFading())
            fader.Mix(512, out.data());
        fader.Poll();
    }
    Bench::Check(sound, "every Mix during a cross-fade gave sound");
    Bench::Check(finite, "every mixed value is finite and within full scale");
    // Sorting puts the median at index 30 of 60 (the upper of the two middle values) and the worst
    // time last.
    std::sort(times.begin(), times.end());
    // The playing time of one buffer, about 85.3 ms, so the 5 % aim is about 4.3 ms.
    const double budget = 4096.0 / kDevice;
    std::printf("fader Mix 4096 frames at 48 kHz during a cross-fade (two streaming strokes from 44.1 kHz): "
                "median %.3f ms (%.2f %% of the %.1f ms buffer), worst %.3f ms (%.2f %%) (aim < 5 %%)\n",
                1000 * times[times.size() / 2], 100 * times[times.size() / 2] / budget, 1000 * budget,
                1000 * times.back(), 100 * times.back() / budget);
    fader.Reset();
    // Replaces the opener set above, so that its share of the media does not outlive this
    // function.
    SetMediaOpener(nullptr);
}

}  // namespace

int main()
{
    const auto in = Tone(1000.0, kStroke, int(kStroke * 60));
    const int outFrames = int(kDevice * 60);
    std::vector<float> ours, peer;
    long made = 0;
    // Each string keeps the first fault found. Later rounds skip the check once it is set, so a
    // good round cannot hide a bad one.
    std::string oursFault, peerFault;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            // The time is taken before ToneFault runs, so checking the output does not count.
            const double t = Interpolator(in, outFrames, ours);
            if (oursFault.empty())
                oursFault = ToneFault(ours, size_t(outFrames));
            return t;
        },
        [&] {
            const double t = SampleRateFastest(in, peer, made);
            if (peerFault.empty())
                peerFault = made <= 0 ? "libsamplerate failed" : ToneFault(peer, size_t(made));
            return t;
        },
        5);
    Bench::Check(oursFault.empty(), "the interpolator gives the 1000 Hz tone at 48 kHz" +
                                        (oursFault.empty() ? std::string() : " (" + oursFault + ")"));
    Bench::Check(peerFault.empty(), "libsamplerate gives the 1000 Hz tone at 48 kHz" +
                                        (peerFault.empty() ? std::string() : " (" + peerFault + ")"));
    Bench::Line("resample 60 s stereo 35002->48000", r, "SRC_SINC_FASTEST", 1.0);
    FaderMix();
    return 0;
}
