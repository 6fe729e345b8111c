#pragma once
// A project with one stroke over a 24-bit mono sine WAV, for the loop searches and the loop
// cycle helper. The stroke starts at frame 0 of the file, loops, and sits at key 60.

#include <cmath>
#include <vector>

#include <wx/app.h>

#include "audio/PitchCache.h"
#include "audio/ProjectAudio.h"
#include "project/MediaFile.h"
#include "project/ParamSet.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "tests/support/TestAudio.h"

namespace VaskTest {

// Records every change notification.
class CSyncCounter : public Project::IView {
public:
    void OnSync(Project::CProject&, const Project::CSyncInfo& info) override { m_infos.push_back(info); }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    // Delivers what was posted and answers how many notifications arrived since the last call.
    size_t Take()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        const size_t n = m_infos.size();
        m_infos.clear();
        return n;
    }
    std::vector<Project::CSyncInfo> m_infos;
};

struct SSineProject {
    CScratchDir dir;
    Project::CProject project;
    CSyncCounter views;
    int strokeId = -1;

    // period in source frames (0: silence), frames of the file.
    explicit SSineProject(double period = 100.0, int frames = 88200, uint32_t rate = 44100)
    {
        std::vector<int32_t> pcm(size_t(frames), 0);
        if (period > 0.0)
            for (int i = 0; i < frames; ++i)
                pcm[size_t(i)] = int32_t(std::lround(4000000.0 * std::sin(2.0 * M_PI * i / period)));
        const std::filesystem::path wav = dir / "sine.wav";
        WriteWav(wav, pcm, 1, 24, rate);
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        strokeId = project.CreateStroke(media, 0.5, 60, 0, 0.0, double(frames), -1.0, -1.0, true, 10020.0,
                                        40000.0, true, Project::ESearch::kUp, true);
        project.AddView(&views);
        views.Take();
        NAudio::ClearPitchCache();  // estimates are kept by stroke id, which projects share
    }
    ~SSineProject()
    {
        project.RemoveView(&views);
        NAudio::ClearAudioCaches();
        NAudio::ClearPitchCache();
    }
    Project::CStroke& Stroke() { return *project.GetStroke(strokeId); }
    double Get(int param) { return Stroke().GetNumber(param); }
    // Sets a value of the parameter's own type.
    void Set(int param, double value)
    {
        const Project::CParamValue typed(Stroke().GetParam(param).GetType(), value);
        ASSERT_NE(project.SetStrokeParamValue(Stroke(), param, typed), Project::kSetRejected) << param;
        views.Take();
    }
};

}  // namespace VaskTest
