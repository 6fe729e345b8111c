// Times two whole imports against a libsndfile sf_readf_int loop reading the same audio once:
// a folder of 88 named notes (5 s, stereo, 24-bit, 48 kHz) in kAuto with the root key from the
// name, and kSplit of a 10-minute 24-bit stereo take of 100 notes. Alternating rounds (median and
// spread); every note must become a stroke, and every split must give the same strokes.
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
#include "import/ImportList.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/NoteNames.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double TimeImport(const wxArrayString& files, EImportMode mode, int& strokes)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_rootFromName = mode == EImportMode::kAuto;
    s.m_startKey = 21;
    const auto t0 = Clock::now();
    Project::CProject project;
    {
        Project::CSyncScope scope(project, 0);
        ImportList(s).AddFiles(files, project);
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

// Both sides in alternating rounds; expected: the stroke count every import must give
// (0: the same count every round).
void Compare(const char* title, const wxArrayString& files, EImportMode mode, double aim, int expected)
{
    std::vector<int> counts;
    int64_t check = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            int strokes = 0;
            const double ms = TimeImport(files, mode, strokes);
            counts.push_back(strokes);
            return ms / 1000;
        },
        [&] { return TimeSndfile(files, check) / 1000; }, kRounds);
    const int first = counts.front();
    const bool same = std::all_of(counts.begin(), counts.end(), [&](int n) { return n == first && n > 0; });
    Bench::Check(same && (expected == 0 || first == expected),
                 std::string(title) + ": every import gave " + std::to_string(first) + " strokes" +
                     (expected ? " of " + std::to_string(expected) + " notes" : ", the same each round"));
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
            EImportMode::kAuto, 2.0, 88);
    wxArrayString one;
    one.Add(wxString::FromUTF8(take));
    Compare("kSplit of a 10-minute 24-bit stereo take of 100 notes", one, EImportMode::kSplit, 4.0, 0);
    return 0;
}
