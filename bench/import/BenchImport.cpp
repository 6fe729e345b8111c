// Times two whole imports against a libsndfile sf_readf_int loop reading the same audio once:
// a folder of 88 named notes (5 s, stereo, 24-bit, 48 kHz) in kAuto with the root key from the
// name, and kSplit of a 10-minute 24-bit stereo take of 100 notes. Alternating rounds (median and
// spread); every note must become a stroke. The take holds more notes than the keyboard has keys
// (one stroke per key): its level split must find all 100, every key must get one, and the import
// must report the notes left over.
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
#include "import/ImportList.h"
#include "import/Importer.h"
#include "import/ImporterAudio.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr size_t kTakeNotes = 100;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double TimeImport(const wxArrayString& files, EImportMode mode, int& strokes, int32_t& result)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_rootFromName = mode == EImportMode::kAuto;
    s.m_startKey = 21;
    const auto t0 = Clock::now();
    Project::CProject project;
    {
        Project::CSyncScope scope(project, 0);
        result = ImportList(s).AddFiles(files, project);
    }
    const double ms = Ms(t0, Clock::now());
    strokes = project.GetStrokeCount();
    return ms;
}

double TimeSndfile(const wxArrayString& files, int64_t& check)
{
    const auto t0 = Clock::now();
    for (const wxString& path : files) {
        SF_INFO info = {};
        SNDFILE* f = sf_open(path.utf8_str(), SFM_READ, &info);
        if (!f) {
            std::fprintf(stderr, "libsndfile: %s\n", sf_strerror(nullptr));
            std::exit(1);
        }
        const sf_count_t block = info.samplerate / 80;
        std::vector<int> buf(size_t(block) * size_t(info.channels));
        int64_t peak = 0;
        for (sf_count_t got; (got = sf_readf_int(f, buf.data(), block)) > 0;)
            for (sf_count_t i = 0; i < got * info.channels; ++i)
                peak = std::max<int64_t>(peak, std::abs(int64_t(buf[size_t(i)])));
        sf_close(f);
        check += peak;
    }
    return Ms(t0, Clock::now());
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Both sides in alternating rounds; every import must give the expected strokes and result.
void Compare(const char* title, const wxArrayString& files, EImportMode mode, double aim, int expected,
             int32_t expectedResult)
{
    std::vector<int> counts;
    std::vector<int32_t> results;
    int64_t check = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            int strokes = 0;
            int32_t result = -1;
            const double ms = TimeImport(files, mode, strokes, result);
            counts.push_back(strokes);
            results.push_back(result);
            return ms / 1000;
        },
        [&] { return TimeSndfile(files, check) / 1000; }, kRounds);
    const bool same = std::all_of(counts.begin(), counts.end(), [&](int n) { return n == expected; });
    Bench::Check(same, std::string(title) + ": every import gave " + std::to_string(expected) +
                           " strokes (last " + std::to_string(counts.back()) + ")");
    const bool reported =
        std::all_of(results.begin(), results.end(), [&](int32_t code) { return code == expectedResult; });
    Bench::Check(reported, std::string(title) + ": every import reported " + std::to_string(expectedResult) +
                               " (last " + std::to_string(results.back()) + ")");
    Bench::Check(check > 0, "the peer read the audio (peak above zero)");
    Bench::Line(title, r, "libsndfile sf_readf_int loop", aim);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vask-bench-import" / "notes-pcm";
    std::filesystem::create_directories(dir);
    const std::string note = (dir / "note.wav").string();
    if (!std::filesystem::exists(note) &&
        !Run("sox -n -r 48000 -b 24 -c 2 -t wavpcm '" + note + "' synth 4.5 pluck 220 fade 0 4.5 0.5 pad 0.2 0.3 2>/dev/null")) {
        std::fprintf(stderr, "sox could not make the note\n");
        return 1;
    }
    wxArrayString notes;
    for (int key = 21; key <= 108; ++key) {
        const auto path = dir / ("Piano " + std::string(NoteNameFromNumber(key).utf8_str()) + ".wav");
        if (!std::filesystem::exists(path))
            std::filesystem::copy_file(note, path);
        notes.Add(wxString::FromUTF8(path.string()));
    }
    const std::string take = (dir.parent_path() / "take100-pcm.wav").string();
    if (!std::filesystem::exists(take) &&
        !Run("sox -n -r 48000 -b 24 -c 2 -t wavpcm '" + take +
             "' synth 3 pluck 220 fade 0 3 0.2 pad 0 3 repeat 99 2>/dev/null")) {
        std::fprintf(stderr, "sox could not make the take\n");
        return 1;
    }
    Compare("import of 88 named notes, 5 s stereo 24-bit 48 kHz, kAuto with the key from the name", notes,
            EImportMode::kAuto, 2.0, 88, kImportSuccess);
    {
        CAudioFile file(wxString::FromUTF8(take));
        std::vector<SImportSegment> segments;
        float threshold = 0.0f;
        CImporterAudio::SplitByLevel(file, segments, threshold);
        Bench::Check(segments.size() == kTakeNotes, "the level split of the take found its " +
                                                        std::to_string(kTakeNotes) + " notes (found " +
                                                        std::to_string(segments.size()) + ")");
    }
    // From the start key up to the top, then down from the start key to the bottom; the rest
    // do not fit and are reported as such.
    const CLimits& limits = CLimits::GetOrDefault();
    const int keys = limits.GetHighKey() - limits.GetLowKey() + 1;
    wxArrayString one;
    one.Add(wxString::FromUTF8(take));
    Compare("kSplit of a 10-minute 24-bit stereo take of 100 notes", one, EImportMode::kSplit, 4.0,
            std::min<int>(keys, int(kTakeNotes)), keys < int(kTakeNotes) ? kImportInvalidZone : kImportSuccess);
    return 0;
}
