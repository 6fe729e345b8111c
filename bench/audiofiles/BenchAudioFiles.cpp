// Times loading a 5-minute stereo 24-bit 44.1 kHz WAV file into a media buffer (all
// pages, float) against libsndfile reading the same file with sf_readf_float into
// one float array. Both run alternately in the same process; the best of several
// rounds is reported, so both see the file in the page cache.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/init.h>

#include "audio/MediaBuffer.h"
#include "kivo/riff/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int32_t kFrames = kRate * 300;

void MakeFile(const std::string& path)
{
    Kivo::RIFF::CWaveFile w(path, 2, 3, kRate, 1);
    std::vector<uint8_t> block(size_t(kRate) * 2 * 3);
    uint32_t x = 12345;
    for (int32_t done = 0; done < kFrames; done += kRate) {
        for (auto& b : block) {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        w.WriteFrames(block.data(), kRate);
    }
}

double TimeOurs(const std::string& path, float& check)
{
    auto t0 = Clock::now();
    NAudio::CMediaBuffer* b = NAudio::CreateMediaBuffer(path, {0, kFrames});
    auto t1 = Clock::now();
    if (b->GetStatus() != 0) {
        std::fprintf(stderr, "media buffer status %d\n", b->GetStatus());
        std::exit(1);
    }
    check = b->GetSample(kFrames - 1, 1);
    delete b;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double TimeSndfile(const std::string& path, float& check)
{
    auto t0 = Clock::now();
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
        std::exit(1);
    }
    std::vector<float> all(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    auto t1 = Clock::now();
    check = all[size_t(got) * 2 - 1];
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-audiofiles";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "five-minutes-24bit.wav").string();
    if (!std::filesystem::exists(path) ||
        std::filesystem::file_size(path) != 44 + uint64_t(kFrames) * 6)
        MakeFile(path);

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    double ours = 1e30, theirs = 1e30;
    float a = 0, b = 0;
    for (int r = 0; r < rounds; ++r) {
        theirs = std::min(theirs, TimeSndfile(path, b));
        ours = std::min(ours, TimeOurs(path, a));
    }
    if (a != b)
        std::fprintf(stderr, "warning: last samples differ (%g vs %g)\n", a, b);
    std::printf("wav 5 min stereo 24-bit -> float: media buffer %.1f ms, libsndfile sf_readf_float %.1f ms, ratio %.2f\n",
                ours, theirs, ours / theirs);
    return 0;
}
