// Times the waveform curve's point computation over the whole view of a 10-minute stereo
// 48 kHz WAV file (28.8 M frames) through the audio file reader, at widths 1000 and 1920,
// in modes 0 and 1, against the same per-column minimum and maximum computed by a plain
// loop over the samples that libsndfile's sf_readf_float read. Both run alternately in the
// same process, best of several rounds. The zoomed-in computation (two frames per pixel or
// fewer) is reported beside them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/init.h>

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

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-graph";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ten-minutes-48k.wav").string();
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != 44 + uint64_t(kFrames) * 4)
        MakeFile(path);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    auto t0 = Clock::now();
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    auto t1 = Clock::now();
    auto file = std::make_shared<NAudio::CAFile>(1, wxString::FromUTF8(path));
    auto t2 = Clock::now();
    if (!file->IsValid()) {
        std::fprintf(stderr, "the file reader cannot read %s\n", path.c_str());
        return 1;
    }
    std::printf("load 10 min stereo 48 kHz: file reader %.1f ms, libsndfile sf_readf_float %.1f ms\n", Ms(t1, t2),
                Ms(t0, t1));
    std::vector<float> out;
    for (int mode : {0, 1}) {
        Plot::CCurve curve(GraphCurveSpec(0, 5, 1, mode), file, 2);
        curve.SetHighlight(0, 1 << 20);
        for (int width : {1000, 1920}) {
            double ours = 1e30, theirs = 1e30;
            for (int r = 0; r < rounds; ++r) {
                theirs = std::min(theirs, TimeLoop(samples, width, out));
                ours = std::min(ours, TimeCurve(curve, {0, kFrames}, width));
            }
            std::printf("curve mode %d width %d over 28.8 M frames: Compute %.1f ms, sndfile-samples loop %.1f ms, "
                        "ratio %.2f\n",
                        mode, width, ours, theirs, ours / theirs);
        }
        double zoomed = 1e30;
        for (int r = 0; r < rounds; ++r)
            zoomed = std::min(zoomed, TimeCurve(curve, {kFrames / 2, kFrames / 2 + 3000}, 1920));
        std::printf("curve mode %d zoomed in (3000 frames on 1920 pixels): Compute %.3f ms\n", mode, zoomed);
    }
    return 0;
}
