// Times the level segmentation with end trimming of a 10-minute 24-bit stereo take of plucked
// notes against a libsndfile sf_readf_int loop over the same file in the same blocks, and
// reports sox's silence split of the same take for information. Alternating rounds; each
// split must find the take's 400 notes. The take is plain PCM (an extensible WAV is refused).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "import/AudioFile.h"
#include "import/ImporterAudio.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
// Must match the sox recipe in main, where repeat 399 plays the note 400 times.
constexpr size_t kNotes = 400;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double TimeOurs(const std::string& path, size_t& count)
{
    const auto t0 = Clock::now();
    // Opening the file is inside the timing, as sf_open is for the peer.
    CAudioFile file(wxString::FromUTF8(path));
    std::vector<SImportSegment> segments;
    float threshold = 0.0f;
    CImporterAudio::SplitByLevel(file, segments, threshold);
    count = segments.size();
    return Ms(t0, Clock::now());
}

double TimeSndfile(const std::string& path, int64_t& check)
{
    const auto t0 = Clock::now();
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // There is no handle after a failed open, so the error is asked for with a null one.
        std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
        std::exit(1);
    }
    // A twentieth of a second: 2205 frames at 44.1 kHz, or 4410 ints for the stereo take.
    const sf_count_t block = info.samplerate / 20;
    std::vector<int> buf(size_t(block) * size_t(info.channels));
    int64_t peak = 0;
    // The last block may be short, so only the samples actually read are scanned; a count of 0
    // ends the loop. Samples are widened before std::abs because the lowest int has no positive
    // counterpart in 32 bits.
    for (sf_count_t got; (got = sf_readf_int(f, buf.data(), block)) > 0;)
        for (sf_count_t i = 0; i < got * info.channels; ++i)
            peak = std::max<int64_t>(peak, std::abs(int64_t(buf[size_t(i)])));
    sf_close(f);
    // Handing the peak to the caller gives the scan a visible result, so it cannot be optimised
    // away, and lets main check that audio was read.
    check += peak;
    return Ms(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-import";
    std::filesystem::create_directories(dir);
    const std::string take = (dir / "take-pcm.wav").string();
    // 400 notes of 1.5 s (0.8 s pluck, 0.7 s silence) over -70 dBFS noise: 10 minutes.
    const std::string make = "cd '" + dir.string() +
                             "' && sox -n -r 44100 -c 1 -b 32 -e floating-point note.wav synth 0.8 pluck 220 "
                             "fade 0 0.8 0.05 pad 0 0.7 repeat 399 pad 0.5 0 && "
                             "sox -n -r 44100 -c 1 -b 32 -e floating-point noise.wav synth 600 whitenoise vol 0.000316 && "
                             "sox -m -v 1 note.wav -v 1 noise.wav -t wavpcm -b 24 -c 2 take-pcm.wav && rm note.wav noise.wav";
    // An existing take is reused, so after a change to the recipe the old file must be deleted by
    // hand. In the recipe, -v 1 on both inputs stops sox from lowering their levels when it mixes
    // them.
    if (!std::filesystem::exists(take) && std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "sox could not make the take\n");
        return 1;
    }
    size_t count = 0;
    int64_t check = 0;
    bool allFound = true;
    const Bench::SPaired rounds = Bench::Alternate(
        [&] {
            const double ms = TimeOurs(take, count);
            // The flag remembers a failure in any round, while count only holds the latest result.
            // The message can therefore show 400 even when an earlier round missed.
            allFound = allFound && count == kNotes;
            return ms / 1000;
        },
        [&] { return TimeSndfile(take, check) / 1000; }, kRounds);
    Bench::Check(allFound, "every split found the take's " + std::to_string(kNotes) + " notes (last found " +
                               std::to_string(count) + ")");
    Bench::Check(check > 0, "the peer read the take (peak above zero)");
    const auto splitDir = dir / "split";
    // Emptied first, so that files left by an interrupted run are not counted below.
    std::filesystem::remove_all(splitDir);
    std::filesystem::create_directories(splitDir);
    // A file ends after 0.5 s below -45 dB, which the 0.7 s gaps provide since their noise is far
    // lower. Then newfile and restart begin the next file with the same effect.
    const std::string soxSplit = "cd '" + splitDir.string() + "' && sox '" + take +
                                 "' note.wav silence 1 0.01t -45d 1 0.5t -45d : newfile : restart 2>/dev/null";
    // A single run that includes starting the shell and sox and writing the files, so it is not
    // comparable with the alternating rounds. Its file count is printed but not checked.
    const auto s0 = Clock::now();
    const int soxResult = std::system(soxSplit.c_str());
    const double sox = Ms(s0, Clock::now());
    size_t soxFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(splitDir))
        ++soxFiles;
    std::filesystem::remove_all(splitDir);
    Bench::Line("level split, 10-minute 24-bit stereo take", rounds, "libsndfile sf_readf_int loop", 1.5);
    std::printf("  sox silence split %.1f ms, %zu files%s (for information)\n", sox, soxFiles,
                soxResult == 0 ? "" : " (sox failed)");
    return check < 0 ? 2 : 0;
}
