#pragma once
// The current project of a project manager with sine strokes over 24-bit mono WAV files at
// 44100 Hz, for the stroke player and the handler. The manager's notifications are kept, so
// that a test hands the real change sets on.

#include <cmath>
#include <memory>
#include <vector>

#include <wx/app.h>

#include "audio/ProjectAudio.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "tests/support/TestAudio.h"

namespace VaskTest {

class CSyncLog : public Project::IView {
public:
    void OnSync(Project::CProject&, const Project::CSyncInfo& info) override { m_infos.push_back(info); }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    // The notifications since the last call, after the posted ones are delivered.
    std::vector<Project::CSyncInfo> Take()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        std::vector<Project::CSyncInfo> infos;
        infos.swap(m_infos);
        return infos;
    }
    std::vector<Project::CSyncInfo> m_infos;
};

struct SStrokeProject {
    CScratchDir dir;
    CSyncLog views;
    Project::CProjectManager manager{&views};

    ~SStrokeProject() { NAudio::ClearAudioCaches(); }
    Project::CProject& Get() { return manager.GetProject(); }

    // A stroke of `seconds` of a sine at `hz` on `key`; looped over its second half when asked.
    int AddSine(double hz, int key, double seconds = 1.0, bool loop = false)
    {
        const int frames = int(44100 * seconds);
        std::vector<int32_t> pcm(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            pcm[size_t(i)] = int32_t(std::lround(4000000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0)));
        const auto wav = dir / ("sine" + std::to_string(key) + ".wav");
        WriteWav(wav, pcm, 1, 24, 44100);
        const int media = Get().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        const int id = Get().CreateStroke(media, 0.5, key, 0, 0.0, double(frames), -1.0, -1.0, loop,
                                              frames / 2.0, frames / 2.0, true, Project::ESearch::kUp, true);
        views.Take();
        return id;
    }
    void Focus(int strokeId)
    {
        Get().FocusStroke(strokeId, true);
        views.Take();
    }
    // Sets a stroke parameter and answers the change sets it caused.
    std::vector<Project::CSyncInfo> SetStrokeParam(int strokeId, int param, double value)
    {
        Project::CStroke& stroke = *Get().GetStroke(strokeId);
        Get().SetStrokeParamValue(stroke, param, Project::CParamValue(stroke.GetParam(param).GetType(), value));
        return views.Take();
    }
};

}  // namespace VaskTest
