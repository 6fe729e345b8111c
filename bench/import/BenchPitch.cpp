// Times 1000 pitch estimates of a file on 16384-frame windows (44.1 kHz) against aubio's
// yinfft on the same windows, read through the same reader, and against the floor: reading
// the window and executing one FFTW plan made once. Rounds alternate (median and spread). Every
// estimate of ours and of aubio must find the tone's 220 Hz, and the floor's spectrum must peak
// there.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <aubio/aubio.h>
#include <fftw3.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/Pitch.h"
#include "import/AudioFile.h"
#include "kivo/riff/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kWindow = 16384;
constexpr int kEstimates = 1000;
constexpr int kRounds = 5;
constexpr double kTone = 220.0;

// Within a quarter tone of the tone's fundamental.
bool IsTone(double f)
{
    // The test for f > 0 comes first, so an estimate of 0 counts as a miss and never reaches log2.
    // Half a semitone admits about 213.7 to 226.5 Hz; an octave error is 12 semitones off and
    // fails.
    return f > 0.0 && std::fabs(12.0 * std::log2(f / kTone)) < 0.5;
}
// A 3-second tone of 220 Hz with harmonics; each range holds the 250 ms the file estimate
// skips after the onset and one whole window.
constexpr int32_t kFrames = kRate * 3;
constexpr int32_t kRange = kRate / 4 + kWindow + 64;

void MakeFile(const std::string& path)
{
    Kivo::RIFF::CWaveFile w(path, 1, 2, kRate, 1);
    std::vector<int16_t> pcm(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        // The three amplitudes add up to at most 15000, so the cast to int16_t cannot overflow.
        pcm[size_t(i)] = int16_t(9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 440 * t) +
                                 2000 * std::sin(2 * M_PI * 660 * t));
    }
    w.WriteFrames(pcm.data(), kFrames);
}

int32_t WindowStart(int k)
{
    // The modulus is 132300 - 27473 = 104827, so a range starting here always ends inside the
    // file. Steps of 977 frames wrap around: k = 107 gives 104539 and k = 108 gives 689. The 1000
    // starts are all different, and each contender gets the same ones.
    return (k * 977) % (kFrames - kRange);
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// misses counts the estimates that are not the tone.
double TimeOurs(CAudioFile& file, int& misses)
{
    const auto t0 = Clock::now();
    for (int k = 0; k < kEstimates; ++k) {
        const int32_t first = WindowStart(k);
        // The range is passed from its very start because the estimate skips the onset itself. The
        // peers add kRate / 4 to the same start to read the matching window.
        misses += IsTone(NAudio::EstimatePitchOfFile(file, first, first + kRange, 0).GetFrequency()) ? 0 : 1;
    }
    return Ms(t0, Clock::now());
}

void ReadWindow(CAudioFile& file, int32_t first, float* out)
{
    const uint8_t mask[1] = {1};
    // The contenders share one reader and the windows are not consecutive, so each read has to set
    // its own position. The out buffer must hold kWindow floats.
    file.SeekFrame(first);
    file.ReadFloatChannels(out, kWindow, mask);
}

double TimeAubio(CAudioFile& file, int& misses)
{
    const auto t0 = Clock::now();
    // The hop equals the window size, so each call replaces the whole analysis buffer and no
    // frames of the previous window remain in it. Creating and freeing the objects is inside the
    // timing, spread over 1000 estimates.
    aubio_pitch_t* pitch = new_aubio_pitch("yinfft", kWindow, kWindow, kRate);
    fvec_t* in = new_fvec(kWindow);
    fvec_t* out = new_fvec(1);
    std::vector<float> buf(kWindow);
    for (int k = 0; k < kEstimates; ++k) {
        ReadWindow(file, WindowStart(k) + kRate / 4, buf.data());
        std::copy(buf.begin(), buf.end(), in->data);
        aubio_pitch_do(pitch, in, out);
        misses += IsTone(out->data[0]) ? 0 : 1;
    }
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitch(pitch);
    return Ms(t0, Clock::now());
}

// peak: the frequency of the last window's largest bin.
double TimeFloor(CAudioFile& file, double& peak)
{
    const auto t0 = Clock::now();
    double* in = static_cast<double*>(fftw_malloc(sizeof(double) * kWindow));
    fftw_complex* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (kWindow / 2 + 1)));
    // The plan is bound to these two arrays, so both must stay allocated until it is destroyed.
    // FFTW_ESTIMATE picks a plan without running trial transforms, which keeps the setup inside
    // the timing short.
    const fftw_plan plan = fftw_plan_dft_r2c_1d(kWindow, in, out, FFTW_ESTIMATE);
    std::vector<float> buf(kWindow);
    for (int k = 0; k < kEstimates; ++k) {
        ReadWindow(file, WindowStart(k) + kRate / 4, buf.data());
        // The Hann window keeps the tone's energy close to its own bins. Its cosines are computed
        // anew for each window and count towards the floor's time.
        for (int i = 0; i < kWindow; ++i)
            in[i] = buf[size_t(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (kWindow - 1)));
        fftw_execute(plan);
    }
    // The clock stops before the peak search, which only serves the check and is no part of the
    // floor. The out array still holds the spectrum of the last window.
    const double elapsed = Ms(t0, Clock::now());
    // The search starts at bin 1 to leave out the constant part. A silent spectrum leaves best at
    // 1, about 2.7 Hz, which IsTone rejects.
    int best = 1;
    double bestMag = 0.0;
    for (int i = 1; i <= kWindow / 2; ++i) {
        const double mag = out[i][0] * out[i][0] + out[i][1] * out[i][1];
        if (mag > bestMag) {
            bestMag = mag;
            best = i;
        }
    }
    // Bins are 44100 / 16384 = 2.69 Hz apart, so 220 Hz lies between bins 81 (218.0 Hz) and 82
    // (220.7 Hz). Either one passes IsTone.
    peak = double(best) * kRate / kWindow;
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-import";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tone.wav").string();
    MakeFile(path);
    CAudioFile file(path);
    if (!file.IsOk()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    // The miss counters are never reset: they add up over every call, and oursMisses over both
    // comparisons. The checks therefore have to come after the second one.
    int oursMisses = 0, aubioMisses = 0;
    double peak = 0.0;
    bool floorOk = true;
    const Bench::SPaired againstAubio = Bench::Alternate(
        [&] { return TimeOurs(file, oursMisses) / 1000; }, [&] { return TimeAubio(file, aubioMisses) / 1000; },
        kRounds);
    const Bench::SPaired againstFloor = Bench::Alternate(
        [&] { return TimeOurs(file, oursMisses) / 1000; },
        [&] {
            const double ms = TimeFloor(file, peak);
            // One bad round keeps floorOk false, although peak is overwritten by the next round.
            floorOk = floorOk && IsTone(peak);
            return ms / 1000;
        },
        kRounds);
    // One more estimate outside the timing, only to show a frequency and confidence in the report.
    const PitchEstimate e = NAudio::EstimatePitchOfFile(file, 0, kRange, 0);
    std::printf("pitch estimate (16384 frames, %d estimates a round; ours %.1f Hz conf %.3f)\n", kEstimates,
                e.GetFrequency(), double(e.GetConfidence()));
    Bench::Check(oursMisses == 0, "every estimate of ours is the tone's 220 Hz (" + std::to_string(oursMisses) +
                                      " missed)");
    Bench::Check(aubioMisses == 0, "every aubio estimate is the tone's 220 Hz (" + std::to_string(aubioMisses) +
                                       " missed)");
    Bench::Check(floorOk, "the floor's spectrum peaks at the tone (last " + std::to_string(peak) + " Hz)");
    Bench::Line("pitch, 1000 estimates on 16384-frame windows", againstAubio, "aubio yinfft", 2.0);
    Bench::Line("pitch, 1000 estimates against the floor", againstFloor, "fftw reused plan", -1);
    // The rounds are given in seconds for 1000 estimates, and that number is also the milliseconds
    // for one: a round of 2.5 s means 2.5 ms each. Changing kEstimates breaks this equality.
    const Bench::SStats per = Bench::Stats(againstAubio.ours);
    std::printf("  ours %.3f ms per estimate (aim <= 3 ms: %s)\n", per.median, per.median <= 3.0 ? "met" : "NOT met");
    return 0;
}
