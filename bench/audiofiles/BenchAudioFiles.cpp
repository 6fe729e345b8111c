// Times loading a 5-minute stereo 24-bit 44.1 kHz WAV file into a media buffer (all
// pages, float) against libsndfile reading the same file with sf_readf_float into
// one float array. Both run alternately in the same process (the median and spread of
// the rounds are printed); every sample our buffer holds is compared with libsndfile's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/init.h>

#include "audio/MediaBuffer.h"
#include "bench/BenchTiming.h"
#include "kivo/riff/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// 44100 * 300 gives 13,230,000 frames. At 2 channels of 3 bytes that is 79,380,000 bytes of audio,
// the amount the size test in main expects after the header.
constexpr int kRate = 44100;
constexpr int32_t kFrames = kRate * 300;

// Writes the file one second at a time. The loop ends exactly on kFrames because kFrames is a
// multiple of kRate; with another length the last block would run past it. The fixed seed gives
// the same bytes on each run, so a file left by an earlier run can be reused.
void MakeFile(const std::string& path)
{
    Kivo::RIFF::CWaveFile w(path, 2, 3, kRate, 1);
    std::vector<uint8_t> block(size_t(kRate) * 2 * 3);
    uint32_t x = 12345;
    for (int32_t done = 0; done < kFrames; done += kRate) {
        for (auto& b : block) {
            // The unsigned product wraps modulo 2^32 by design. The byte comes from the top bits,
            // since the low bits of such a generator repeat after a short period.
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        w.WriteFrames(block.data(), kRate);
    }
}

// Loads the file into a media buffer; the clock stops before the check runs.
double TimeOurs(const std::string& path, const std::function<void(NAudio::CMediaBuffer&)>& check)
{
    auto t0 = Clock::now();
    NAudio::CMediaBuffer* b = NAudio::CreateMediaBuffer(path, {0, kFrames});
    auto t1 = Clock::now();
    if (b->GetStatus() != 0)
        Bench::Fail("the media buffer did not load (status " + std::to_string(b->GetStatus()) + ")");
    check(*b);
    delete b;
    return std::chrono::duration<double>(t1 - t0).count();
}

// The clock covers opening, sizing the array, reading and closing. The array belongs to the
// caller, so later rounds reuse its memory and the last contents stay available for the
// comparison.
double TimeSndfile(const std::string& path, std::vector<float>& all)
{
    auto t0 = Clock::now();
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
        std::exit(1);
    }
    all.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    auto t1 = Clock::now();
    // A short read leaves fewer than kFrames * 2 values here, which makes the comparison in main
    // skip this data rather than compare zeros.
    all.resize(size_t(got) * size_t(info.channels));
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-audiofiles";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "five-minutes-24bit.wav").string();
    // The size test, 79,380,044 bytes with a 44-byte header, catches a file cut short by an
    // interrupted run. The contents are not compared.
    if (!std::filesystem::exists(path) ||
        std::filesystem::file_size(path) != 44 + uint64_t(kFrames) * 6)
        MakeFile(path);

    // atoi gives 0 for text that is no number, and the lower bound of 1 keeps at least one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<float> reference;
    std::string mismatch;
    bool compared = false;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            return TimeOurs(path, [&](NAudio::CMediaBuffer& b) {
                // The reference is filled by the other side, so it is still empty until libsndfile
                // has run once; the comparison then waits for a later round.
                if (compared || reference.size() != size_t(kFrames) * 2)
                    return;
                compared = true;
                for (int32_t i = 0; i < kFrames && mismatch.empty(); ++i)
                    for (int c = 0; c < 2; ++c)
                        if (b.GetSample(i, c) != reference[size_t(i) * 2 + size_t(c)]) {
                            // The break leaves the channel loop and the non-empty text ends the
                            // frame loop, so the first difference is the one reported.
                            mismatch = "frame " + std::to_string(i) + " channel " + std::to_string(c);
                            break;
                        }
            });
        },
        [&] { return TimeSndfile(path, reference); }, rounds);
    // Requiring compared keeps a run in which the comparison never happened from passing.
    Bench::Check(compared && mismatch.empty(),
                 "every sample of the media buffer equals libsndfile's" + (mismatch.empty() ? "" : " (" + mismatch + ")") +
                     (compared ? "" : " (not compared)"));
    Bench::Line("wav 5 min stereo 24-bit -> float", r, "libsndfile sf_readf_float", 0);
    return 0;
}
