#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/TestSupport.h"
#include "audio/MediaBufferCache.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeExport.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/Services.h"
#include "kivo/riff/WaveFile.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"

using namespace NAudio;

namespace {

// A 16-bit mono WAV of a sine.
void WriteSine(const wxString& path, double freq, double rate, int frames)
{
    std::vector<int16_t> pcm(frames);
    for (int i = 0; i < frames; ++i)
        pcm[i] = int16_t(std::lround(16000.0 * std::sin(2 * M_PI * freq * i / rate)));
    Kivo::RIFF::CWaveFile out(path, 1, 2, uint32_t(rate), Kivo::RIFF::FormatCode_kPCM);
    ASSERT_TRUE(out.IsOk());
    out.WriteFrames(pcm.data(), frames);
}

// Frequency from the rising zero crossings, interpolated between frames.
double ZeroCrossingFrequency(const std::vector<float>& x, double rate)
{
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            else
                ++count;
            last = t;
        }
    return count * rate / (last - first);
}

struct SProjectFixture {
    VaskTest::CScratchDir dir;
    Project::CProject project;
    int strokeId = -1;
    SProjectFixture()
    {
        const wxString wav = wxString::FromUTF8((dir / "sine.wav").string());
        WriteSine(wav, 1000.0, 44100.0, 88200);
        const int media = project.AddMediaFile(Project::CMediaFile(wav));
        strokeId = project.CreateStroke(media, 0.5, 60, 0, 0.0, 88200.0, -1.0, -1.0, false, -1.0, -1.0,
                                        true, Project::ESearch::kUp, true);
    }
    ~SProjectFixture() { NAudio::ClearAudioCaches(); }
};

}  // namespace

TEST(ProjectAudio, RendersAProjectStrokeFromItsWavFile)
{
    SProjectFixture f;
    ASSERT_GE(f.strokeId, 0);
    CProjectAccess access(f.project);
    CAStroke s(access, uint32_t(f.strokeId));
    ASSERT_TRUE(s.HasMedia());
    EXPECT_EQ(s.GetChannelCount(), 1);
    EXPECT_DOUBLE_EQ(s.GetSampleRate(), 35002.0);
    EXPECT_EQ(s.GetSourceBitsPerSample(), 16);
    EXPECT_NEAR(s.GetRootFrequency(), 261.63, 0.01);  // key 60

    const wxString out = wxString::FromUTF8((f.dir / "out.wav").string());
    SExportInfo info;
    ASSERT_TRUE(ExportStroke(s, out, info));
    EXPECT_EQ(info.frames, s.GetPlayEndFrame());
    EXPECT_NEAR(info.peak, 16000.0 / 32768, 0.002);

    Kivo::RIFF::CWaveFile back(out, "rb");
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.GetSampleRate(), 35002u);
    ASSERT_EQ(back.GetFrameCount(), info.frames);
    std::vector<float> frames(info.frames);
    ASSERT_EQ(back.ReadFrames(frames.data(), info.frames), info.frames);
    // The stop marker cuts the last 127 frames of the play end; measure inside the sound.
    frames.resize(size_t(info.frames - 200));
    frames.erase(frames.begin(), frames.begin() + 100);
    EXPECT_NEAR(ZeroCrossingFrequency(frames, 35002.0), 1000.0, 0.01);
}

TEST(ProjectAudio, ChangeSetsRestartCachedStrokesAndCachesClear)
{
    SProjectFixture f;
    CStrokeCache cache;
    Kivo::TScopedService<CStrokeCache> install(cache);
    cache.SetBackgroundRendering(false);
    Project::CStroke* stroke = f.project.GetStroke(f.strokeId);
    ASSERT_NE(stroke, nullptr);
    auto held = LookupStroke(cache, f.project, *stroke);
    const int32_t before = held->GetStopFrame();

    f.project.SetStrokeParamValue(*stroke, Project::kStrokeStop, Project::CParamValue::Real(44100.0));
    Project::CSyncInfo changes;
    changes.Add(Project::CSyncItem::Stroke(f.strokeId, Project::kStrokeStop));
    OnProjectChange(cache, f.project, changes);
    EXPECT_LT(held->GetStopFrame(), before);
    EXPECT_EQ(held->GetStopFrame(), held->ToFrame(44100.0));

    // Another stroke's change leaves this one alone.
    Project::CSyncInfo other;
    other.Add(Project::CSyncItem::Stroke(f.strokeId + 1, Project::kStrokeStart));
    EXPECT_FALSE(held->Refresh(CProjectAccess(f.project), CSyncChanges(other)));

    Project::CSyncInfo removal;
    removal.Add(Project::CSyncItem::Object(Project::kSyncStroke, Project::kSyncRemoved, f.strokeId));
    OnProjectChange(cache, f.project, removal);
    EXPECT_TRUE(cache.GetEntries().empty());

    LookupStroke(cache, f.project, *stroke);
    CProjectAudioCaches caches;
    caches.ClearAudioCaches();
    EXPECT_TRUE(cache.GetEntries().empty());
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 0u);  // unlisted; the held stroke keeps its buffer
    std::vector<float> buf(100);
    held->Seek(0, 1000);
    EXPECT_EQ(held->Read(100, buf.data()), 0);
}

TEST(ProjectAudio, ThumbFileOverviewAndRemoval)
{
    SProjectFixture f;
    const Project::CMediaFile* media = f.project.GetStrokeMediaFile(f.strokeId);
    ASSERT_NE(media, nullptr);
    CProjectAudioCaches caches;
    caches.GetThumbFile(*media);
    auto& cache = GetThumbFileCache();
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    auto thumb = cache.GetThumbFile(uint32_t(media->GetId()), media->GetFullName());
    EXPECT_EQ(cache.GetEntries().size(), 1u);
    EXPECT_EQ(thumb->GetEntryCount(), 882u);
    float mins[2], maxs[2], dmins[2], dmaxs[2];
    // A long range comes from the overview, a short one from the file; both see the sine.
    EXPECT_EQ(thumb->GetPeakInRange({0, 44100}) > 0.48f, true);
    thumb->CAThumbBase::ReadRange({1000, 1050}, mins, maxs);
    thumb->ReadDirect({1000, 1050}, dmins, dmaxs);
    EXPECT_EQ(mins[0], dmins[0]);
    EXPECT_EQ(maxs[0], dmaxs[0]);

    Project::CSyncInfo removal;
    removal.Add(Project::CSyncItem::Object(Project::kSyncMediaFile, Project::kSyncRemoved, media->GetId()));
    OnThumbFileChange(removal);
    EXPECT_TRUE(cache.GetEntries().empty());
}
