#pragma once
// A current project over short WAV files written by the test, one focused stroke each.

#include <cmath>
#include <string>
#include <vector>

#include "audio/ProjectAudio.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncHandler.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace TabLogicTest {

class CNullView : public Project::IView {
public:
    void OnSync(Project::CProject&, const Project::CSyncInfo&) override { ++m_syncs; }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    int m_syncs = 0;
};

struct SEngineProject {
    VaskTest::CScratchDir dir;
    CNullView view;
    Project::CProjectManager manager{&view};

    ~SEngineProject() { NAudio::ClearAudioCaches(); }
    Project::CProject& Get() { return manager.GetProject(); }

    // A tenth of a second of a 440 Hz sine on key, focused; true when the focus is valid.
    bool AddFocusedStroke(const std::string& name, int key)
    {
        const int frames = 4410;
        std::vector<int32_t> samples(frames);
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = int32_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
        const auto wav = dir / (name + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        const int media = Get().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        if (media < 0)
            return false;
        const double n = frames;
        const int id = Get().CreateStroke(media, 0.5, key, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0, true,
                                          Project::ESearch::kUp, true);
        if (id < 0)
            return false;
        Get().FocusStroke(id, true);
        return Get().IsFocusValid();
    }
    void MarkSaved() { Get().SetModified(false); }
};

}  // namespace TabLogicTest
