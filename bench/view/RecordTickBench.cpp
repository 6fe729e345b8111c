// One tick of the recording timer with the growing take at 1 and at 15 minutes of 48 kHz
// stereo 24-bit input, side by side with libsndfile opening and closing the same file (the
// floor of reading its length). The take is written by the recorder's WAV writer, which
// keeps the sizes in the header current with every append.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/riff/WaveFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/UndoManager.h"
#include "src/main/view/View.h"
#include "widgets/LayoutRegistration.h"

namespace {

// Writes one WAV take in two stages and, at each length, times CView::ShowGrowingRecording on it
// in alternation with PeerOpenClose. The writer stays open across both stages, so the view and
// libsndfile read a file that is still being extended. After the rounds at a length, the project
// is inspected and libsndfile's frame count is compared with what Grow wrote, then the timings are
// printed. Setup runs from toolkit to services, view and project, and teardown has to go the other
// way because the project manager holds the view.
constexpr uint32_t kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBytes = 3;

// Appends seconds of a ramp to the take.
void Grow(Kivo::RIFF::CWaveFile& take, int seconds)
{
    // One second of input: 48000 frames x 2 channels x 3 bytes = 288000 bytes, reused for each
    // second written.
    std::vector<unsigned char> block(size_t(kRate) * kChannels * kBytes);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // WriteFrames takes a count of frames but answers in bytes, so 48000 goes in and 288000 must
    // come back; a short write ends in Bench::Fail.
    for (int s = 0; s < seconds; ++s)
        if (take.WriteFrames(block.data(), int32_t(kRate)) != int64_t(block.size()))
            Bench::Fail("writing the take");
}

double PeerOpenClose(const std::string& path, sf_count_t& frames)
{
    const auto t0 = std::chrono::steady_clock::now();
    // libsndfile wants the format field zero when opening for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // A failed open gives -1, which can never equal the expected length, so the later check
    // catches it.
    frames = f ? info.frames : -1;
    if (f)
        sf_close(f);
    return Bench::Seconds(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 in atoi and is raised to 1; no argument gives 11 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;  // the round count is ours, not the toolkit's
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Errors go to stderr: a log dialog would wait for a click that never comes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The view's panels load XPM and PNG icons from their layouts.
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    // CreateTempFileName reserves the name by creating an empty file, which has to go before a
    // folder can take that name.
    const wxString folder = wxFileName::CreateTempFileName("vask-rec");
    wxRemoveFile(folder);
    wxMkdir(folder);
    const wxString file = folder + "/rec_2024-01-31_13-05-09.wav";
    {
        Kivo::Audio::CNullBackend audio;
        Kivo::Audio::CScopedAudioBackend audioGuard(audio);
        NAudio::CStrokeCache cache;
        Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard(cache);
        Project::CUndoManager::Create();
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(1024, 720));
        auto* view = new CView;
        view->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(view, 1, wxEXPAND);
        {
            // The inner block destroys the manager while the view it was given still exists; the
            // frame deletes that view later.
            Project::CProjectManager manager(view);
            Project::CProject& project = manager.GetProject();
            auto take = std::make_unique<Kivo::RIFF::CWaveFile>(file, kChannels, kBytes, kRate, 1);
            int written = 0;
            for (int minutes : {1, 15}) {
                // Grow appends, so only the difference is passed: 60 seconds first, then 900 - 60
                // = 840.
                Grow(*take, minutes * 60 - written);
                written = minutes * 60;
                const int64_t expected = int64_t(written) * kRate;
                sf_count_t peerFrames = 0;
                const std::string path = file.ToStdString();
                const Bench::SPaired r = Bench::Alternate(
                    [&] { return Bench::Time([&] { view->ShowGrowingRecording(file); }); },
                    [&] { return PeerOpenClose(path, peerFrames); }, rounds);
                const Project::CZone* zone = project.GetZoneByRootKey(Project::CProject::kRecordingRootKey);
                const Project::CMediaFile* media = project.FindMediaFile(file);
                int count = 0;
                // Counts entries by full name, so a tick that added the file again instead of
                // reusing its entry would give more than 1.
                for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
                    count += (*it)->GetFullName() == file ? 1 : 0;
                Bench::Check(zone && media && count == 1 && project.GetFocusMediaFile() == media,
                             "one media file and a zone at the recording key after each tick");
                Bench::Check(peerFrames == expected, "libsndfile reads the growing length");
                // Frame counts this small are exact in a double, so == is sound: 2880000 after 1
                // minute, 43200000 after 15.
                Bench::Check(zone->GetStrokeCount() == 1 &&
                                 zone->GetStrokes().front()->GetNumber(Project::kStrokeEnd) == double(expected),
                             "the stroke ends at the take's last frame");
                const std::string what = "recording tick at " + std::to_string(minutes) + " min";
                Bench::Line(what.c_str(), r, "sf_open+sf_close", 0, "ms", 1e3);
                // Samples are in seconds; 1e3 turns them into milliseconds. Only the 15-minute
                // median is judged, and missing the aim does not change the exit code.
                const double median = Bench::Stats(r.ours).median * 1e3;
                std::printf("%s: %.3f ms per tick (aim < 20 ms at 15 min): %s\n", what.c_str(), median,
                            minutes < 15 ? "reported" : (median < 20 ? "met" : "NOT met"));
            }
            take.reset();
        }
        frame->Destroy();
        // Destroy only queues a top-level window for deletion, and no event loop runs here, so
        // this idle pass does the deleting while the services still exist.
        wxTheApp->ProcessIdle();
        Project::CUndoManager::Destroy();
    }
    // wxRmdir removes only empty folders, so the take goes first.
    wxRemoveFile(file);
    wxRmdir(folder);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
