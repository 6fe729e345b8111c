// Times the waveform curve's point computation over the whole view of a 10-minute stereo
// 48 kHz WAV file (28.8 M frames) through the audio file reader, at widths 1000 and 1920,
// in modes 0 and 1, against the same per-column minimum and maximum computed by a plain
// loop over the samples that libsndfile's sf_readf_float read. Both run alternately in the
// same process (median and spread of the rounds). Every column of the curve must hold the
// loop's minimum and maximum of each channel, scaled to the row (within a pixel, all but 1 %
// of the columns: the two may cut a column a frame apart). The zoomed-in computation (two
// frames per pixel or fewer) is reported beside them.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/AFile.h"
#include "kivo/riff/WaveFile.h"
#include "src/panel/graph/core/Curve.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int32_t kFrames = kRate * 600;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void MakeFile(const std::string& path)
{
    Kivo::RIFF::CWaveFile w(path, 2, 2, kRate, 1);
    std::vector<int16_t> block(size_t(kRate) * 2);
    uint32_t x = 12345;
    for (int32_t done = 0; done < kFrames; done += kRate) {
        for (auto& s : block) {
            x = x * 1664525u + 1013904223u;
            s = int16_t(x >> 16);
        }
        w.WriteFrames(reinterpret_cast<const uint8_t*>(block.data()), kRate);
    }
}

// The plain loop: per column, the minimum and maximum of each channel.
double TimeLoop(const std::vector<float>& samples, int width, std::vector<float>& out)
{
    auto t0 = Clock::now();
    const double fpp = double(kFrames) / width;
    out.assign(size_t(width) * 4, 0.0f);
    double pos = 0.0;
    int64_t start = 0;
    for (int c = 0; c < width; ++c) {
        pos += fpp;
        const int64_t end = std::min<int64_t>(int64_t(pos), kFrames);
        float lo0 = 2, hi0 = -2, lo1 = 2, hi1 = -2;
        for (int64_t f = start; f < end; ++f) {
            const float a = samples[size_t(f) * 2];
            const float b = samples[size_t(f) * 2 + 1];
            lo0 = std::min(lo0, a);
            hi0 = std::max(hi0, a);
            lo1 = std::min(lo1, b);
            hi1 = std::max(hi1, b);
        }
        out[size_t(c) * 4] = lo0;
        out[size_t(c) * 4 + 1] = hi0;
        out[size_t(c) * 4 + 2] = lo1;
        out[size_t(c) * 4 + 3] = hi1;
        start = end;
    }
    return Ms(t0, Clock::now());
}

double TimeCurve(Plot::CCurve& curve, SGraphRange view, int width)
{
    curve.SetView(view, -1.0f, 1.0f);
    curve.SetRowSize(width, 300);
    auto t0 = Clock::now();
    curve.Compute();
    return Ms(t0, Clock::now());
}

// Empty when the curve's columns hold the loop's extremes (out: per column the minimum and
// maximum of channel 0, then of channel 1), else what differs.
std::string CurveFault(const Plot::CCurve& curve, const std::vector<float>& out, int width)
{
    if (curve.Count() != 2 * width)
        return std::to_string(curve.Count()) + " points of " + std::to_string(2 * width);
    const auto scaled = [&](float v) {
        return int(std::trunc(double(v * curve.GetGain() * float(curve.GetHeight())) * -0.5));
    };
    const bool sampled = curve.GetMode() == 0;
    int off = 0;
    for (int r = 0; r < 2; ++r) {
        const Plot::SPoint* row = curve.RowPoints(r);
        for (int c = 0; c < width; ++c) {
            const Plot::SPoint& lo = sampled ? row[2 * c] : row[c];
            const Plot::SPoint& hi = sampled ? row[2 * c + 1] : row[c + width];
            if (lo.x != c || hi.x != c)
                return "row " + std::to_string(r) + " column " + std::to_string(c) + " is drawn at x " +
                       std::to_string(lo.x);
            const int wantLo = scaled(out[size_t(c) * 4 + size_t(2 * r)]);
            const int wantHi = scaled(out[size_t(c) * 4 + size_t(2 * r) + 1]);
            off += std::abs(lo.y - wantLo) > 1 || std::abs(hi.y - wantHi) > 1 ? 1 : 0;
        }
    }
    if (off * 100 > 2 * width)
        return std::to_string(off) + " of " + std::to_string(2 * width) + " columns differ from the loop's";
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-graph";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ten-minutes-48k.wav").string();
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != 44 + uint64_t(kFrames) * 4)
        MakeFile(path);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    auto t0 = Clock::now();
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    auto t1 = Clock::now();
    auto file = std::make_shared<NAudio::CAFile>(1, wxString::FromUTF8(path));
    auto t2 = Clock::now();
    if (!file->IsValid()) {
        std::fprintf(stderr, "the file reader cannot read %s\n", path.c_str());
        return 1;
    }
    Bench::Check(read == kFrames && info.channels == 2, "libsndfile read the whole file");
    std::printf("load 10 min stereo 48 kHz: file reader %.1f ms, libsndfile sf_readf_float %.1f ms (one run)\n",
                Ms(t1, t2), Ms(t0, t1));
    std::vector<float> out;
    for (int mode : {0, 1}) {
        Plot::CCurve curve(GraphCurveSpec(0, 5, 1, mode), file, 2);
        curve.SetHighlight(0, 1 << 20);
        for (int width : {1000, 1920}) {
            const Bench::SPaired r = Bench::Alternate(
                [&] { return TimeCurve(curve, {0, kFrames}, width) / 1000; },
                [&] { return TimeLoop(samples, width, out) / 1000; }, rounds);
            const std::string fault = CurveFault(curve, out, width);
            const std::string title = "curve mode " + std::to_string(mode) + " width " + std::to_string(width) +
                                      " over 28.8 M frames";
            Bench::Check(fault.empty(), title + ": every column holds the loop's extremes" +
                                            (fault.empty() ? std::string() : " (" + fault + ")"));
            Bench::Line(title.c_str(), r, "sndfile-samples loop", -1);
        }
        std::vector<double> zoomed;
        for (int r = 0; r < rounds; ++r)
            zoomed.push_back(TimeCurve(curve, {kFrames / 2, kFrames / 2 + 3000}, 1920));
        Bench::Check(curve.Count() > 0, "the zoomed-in curve has points");
        const Bench::SStats z = Bench::Stats(zoomed);
        std::printf("curve mode %d zoomed in (3000 frames on 1920 pixels): Compute %.3f ms [%.3f..%.3f] (%d rounds)\n",
                    mode, z.median, z.min, z.max, rounds);
    }
    return 0;
}
