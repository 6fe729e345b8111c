#pragma once
// A project of the current project manager over WAV files made with sox, one stroke per
// file, for the marker edit and the graph handler. Skips the test when sox is missing.

#include <string>

#include <gtest/gtest.h>

#include "audio/ProjectAudio.h"
#include "audio/ThumbFileCache.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/UndoManager.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace SimpleTest {

// Counts the change notifications and hands them to an undo manager when one is set, as
// the main view does.
class CNullView : public Project::IView {
public:
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        ++m_syncs;
        if (m_undo)
            m_undo->OnProjectSync(project, info);
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    int m_syncs = 0;
    Project::CUndoManager* m_undo = nullptr;
};

struct SSimpleProject {
    VaskTest::CScratchDir dir;
    CNullView view;
    Project::CProjectManager manager{&view};

    ~SSimpleProject()
    {
        NAudio::GetThumbFileCache().Clear();
        NAudio::ClearAudioCaches();
    }
    Project::CProject& Get() { return manager.GetProject(); }

    // A media file of `seconds` of a sine made by sox; answers its media id, or -1.
    int AddSine(const std::string& name, double seconds, int rate, double hz)
    {
        const auto wav = dir / (name + ".wav");
        if (!VaskTest::RunSox("-n -r " + std::to_string(rate) + " -c 1 -b 16 -t wavpcm '" + wav.string() +
                              "' synth " + std::to_string(seconds) + " sine " + std::to_string(hz) + " vol 0.5"))
            return -1;
        return Get().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
    }
    // A stroke over the whole file on key; focused.
    int AddStroke(int media, int key, double frames)
    {
        const int id = Get().CreateStroke(media, 0.5, key, 0, 0.0, frames, 0.0, frames, true, frames / 2.0,
                                          frames / 4.0, true, Project::ESearch::kUp, true);
        Get().FocusStroke(id, true);
        return id;
    }
    Project::CStroke& Stroke(int id) { return *Get().GetStroke(id); }
    // Stores a value as given, outside any rule.
    void Put(int id, int param, double value)
    {
        Project::CStroke& s = Stroke(id);
        s.SetParamRaw(param, Project::CParamValue(s.GetDesc(param).GetType(), value));
    }
    std::shared_ptr<NAudio::CAData> Rendering(int media)
    {
        const Project::CMediaFile* file = Get().GetMediaFile(media);
        return NAudio::GetThumbFileCache().GetThumbFile(uint32_t(media), file->GetFullName());
    }
};

}  // namespace SimpleTest
