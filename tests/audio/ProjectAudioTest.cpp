/*
 * Checks that strokes of a project are rendered from their media files, cached, exported and kept
 * in step with edits. A generated 1000 Hz sine serves as the source, so expected peaks, lengths
 * and pitches can be computed. Changes reach the caches in two ways: most tests build a change set
 * by hand and pass it on, while the equaliser test registers a view and lets the project report
 * its own edits. Some caches are shared by the whole process, so the fixture empties them after
 * each use and the entry counts rely on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/TestSupport.h"
#include "audio/AudioElement.h"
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
#include "project/SyncScope.h"

using namespace NAudio;

namespace {

// A 16-bit mono WAV of a sine.
void WriteSine(const wxString& path, double freq, double rate, int frames)
{
    std::vector<int16_t> pcm(frames);
    for (int i = 0; i < frames; ++i)
        pcm[i] = int16_t(std::lround(16000.0 * std::sin(2 * M_PI * freq * i / rate)));
    // One channel of two bytes per sample. A failed assertion below leaves only this function, so
    // the fixture's constructor would carry on without a usable file.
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
            // Linear interpolation: with -0.25 at i - 1 and 0.75 at i, the crossing lies 0.25
            // frames after i - 1. The divisor cannot be zero, because the first value is negative
            // and the second is not.
            const double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            // The first crossing only marks the start, so count holds whole periods between first
            // and last.
            if (first < 0)
                first = t;
            else
                ++count;
            last = t;
        }
    // Fewer than two crossings give 0 / 0, a NaN, which fails the EXPECT_NEAR of the caller.
    return count * rate / (last - first);
}

// The directory is declared first and so destroyed last, after the project that refers to the file
// in it. The sine lasts 88200 frames, two seconds at 44100 Hz.
struct SProjectFixture {
    VaskTest::CScratchDir dir;
    Project::CProject project;
    int strokeId = -1;
    int media = -1;
    SProjectFixture()
    {
        const wxString wav = wxString::FromUTF8((dir / "sine.wav").string());
        WriteSine(wav, 1000.0, 44100.0, 88200);
        media = project.AddMediaFile(Project::CMediaFile(wav));
        strokeId = project.CreateStroke(media, 0.5, 60, 0, 0.0, 88200.0, -1.0, -1.0, false, -1.0, -1.0,
                                        true, Project::ESearch::kUp, true);
    }
    // Runs before the members are destroyed. Without it, entries from one test would still be
    // listed in the next and upset the exact counts there.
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
    // The sine's amplitude is 16000 of 32768, about 0.488 of full scale.
    EXPECT_NEAR(info.peak, 16000.0 / 32768, 0.002);

    Kivo::RIFF::CWaveFile back(out, "rb");
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.GetSampleRate(), 35002u);
    ASSERT_EQ(back.GetFrameCount(), info.frames);
    std::vector<float> frames(info.frames);
    ASSERT_EQ(back.ReadFrames(frames.data(), info.frames), info.frames);
    // The stop marker cuts the last 127 frames of the play end; measure inside the sound.
    frames.resize(size_t(info.frames - 200));
    // 100 frames go from the start and 200 from the end, which covers the 127 cut ones.
    frames.erase(frames.begin(), frames.begin() + 100);
    // Shows that the samples were really converted to the new rate: the source frames merely
    // relabelled as 35002 Hz would measure about 794 Hz.
    EXPECT_NEAR(ZeroCrossingFrequency(frames, 35002.0), 1000.0, 0.01);
}

TEST(ProjectAudio, ChangeSetsRestartCachedStrokesAndCachesClear)
{
    SProjectFixture f;
    CStrokeCache cache;
    // ClearAudioCaches below takes no cache as an argument; installing this one as the service is
    // what lets the call reach it.
    Kivo::TScopedService<CStrokeCache> install(cache);
    cache.SetBackgroundRendering(false);
    Project::CStroke* stroke = f.project.GetStroke(f.strokeId);
    ASSERT_NE(stroke, nullptr);
    auto held = LookupStroke(cache, f.project, *stroke);
    const int32_t before = held->GetStopFrame();

    f.project.SetStrokeParamValue(*stroke, Project::kStrokeStop, Project::CParamValue::Real(44100.0));
    // No view is registered in this test, so the edit has to be announced by hand.
    Project::CSyncInfo changes;
    changes.Add(Project::CSyncItem::Stroke(f.strokeId, Project::kStrokeStop));
    OnProjectChange(cache, f.project, changes);
    EXPECT_LT(held->GetStopFrame(), before);
    EXPECT_EQ(held->GetStopFrame(), held->ToFrame(44100.0));

    // Another stroke's change leaves this one alone.
    Project::CSyncInfo other;
    // No stroke with this id was created; the id in the change set alone decides that held is
    // unaffected.
    other.Add(Project::CSyncItem::Stroke(f.strokeId + 1, Project::kStrokeStart));
    EXPECT_FALSE(held->Refresh(CProjectAccess(f.project), CSyncChanges(other)));

    // Only the notice is sent. The project keeps the stroke, which is why it can be looked up
    // again below.
    Project::CSyncInfo removal;
    removal.Add(Project::CSyncItem::Object(Project::kSyncStroke, Project::kSyncRemoved, f.strokeId));
    OnProjectChange(cache, f.project, removal);
    EXPECT_TRUE(cache.GetEntries().empty());

    // Fills the cache again, since clearing an already empty one would prove nothing.
    LookupStroke(cache, f.project, *stroke);
    CProjectAudioCaches caches;
    caches.ClearAudioCaches();
    EXPECT_TRUE(cache.GetEntries().empty());
    EXPECT_EQ(GetMediaBufferCache().GetCount(), 0u);  // unlisted; the held stroke keeps its buffer
    std::vector<float> buf(100);
    // The held stroke has outlived both its removal from the cache and the clearing; it must still
    // accept calls, and it delivers no frames.
    held->Seek(0, 1000);
    EXPECT_EQ(held->Read(100, buf.data()), 0);
}

// The change set answers for one stroke or zone as the project's change set does once its
// filter names that object, whichever kinds of items it holds.
TEST(ProjectAudio, SyncChangesAnswerAsTheProjectsChangeSet)
{
    using namespace Project;
    struct SCase {
        const char* name;
        CSyncInfo info;
    };
    auto with = [](std::initializer_list<CSyncItem> items, ESync level = ESync::kNone) {
        CSyncInfo info(level);
        for (const auto& item : items)
            info.Add(item);
        return info;
    };
    // Ids 3 and 7 stand alone while 4 and 8 appear together, so an answer given for the wrong
    // object shows up as a mismatch.
    const SCase cases[] = {
        {"nothing", with({})},
        {"instrument", with({CSyncItem::Instrument(kInstEqMidGain0)})},
        {"zone", with({CSyncItem::Zone(3, kZoneEqMidGain0)})},
        {"any zone", with({CSyncItem::Zone(kSyncIdAnyOne, kZoneEqMidGain1)})},
        {"stroke", with({CSyncItem::Stroke(7, kStrokeStop)})},
        {"stroke removed", with({CSyncItem::Object(kSyncStroke, kSyncRemoved, 7)})},
        {"zone and stroke", with({CSyncItem::Instrument(kInstEqMidGain1), CSyncItem::Zone(4, kZoneEqMidGain1),
                                  CSyncItem::Stroke(8, kStrokeStart)})},
        {"graph level", with({CSyncItem::Instrument(kInstEqMidGain0)}, ESync::kGraph)},
        {"everything", with({}, ESync::kAll)},
    };
    // Stroke 0 is named by no item, and neither are zones 0 and -1 below; they test the answer for
    // objects that are not mentioned.
    const uint32_t strokes[] = {0, 7, 8, uint32_t(kSyncIdAll)};
    const int strokeParams[] = {kStrokeStop, kStrokeStart, kSyncNoParam};
    const int zones[] = {-1, 0, 3, 4};
    const int zoneParams[] = {kZoneEqMidGain0, kZoneEqMidGain1};
    const int instrumentParams[] = {kInstEqMidGain0, kInstEqMidGain1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CSyncChanges changes(c.info);
        // A copy, because SetId changes the set it is called on. The object under test is built
        // once and takes the id with each question instead.
        CSyncInfo ref(c.info);
        for (uint32_t id : strokes) {
            ref.SetId(kSyncStroke, int32_t(id));
            for (int p : strokeParams)
                EXPECT_EQ(changes.IsStrokeChanged(id, p), ref.IsStrokeChanged(p)) << "stroke " << id << " " << p;
            EXPECT_EQ(changes.IsStrokeRemoved(id), ref.HasRemoved(kSyncStroke)) << "stroke " << id;
        }
        for (int zone : zones) {
            // The project's set has its own constant for no zone, where the audio side passes -1.
            ref.SetId(kSyncZone, zone < 0 ? kSyncIdNone : zone);
            for (int p : zoneParams)
                EXPECT_EQ(changes.IsZoneChanged(zone, p), ref.IsZoneChanged(p)) << "zone " << zone << " " << p;
        }
        for (int p : instrumentParams)
            EXPECT_EQ(changes.IsInstrumentChanged(p), ref.IsInstrumentChanged(p)) << p;
    }
}

// An instrument equaliser edit made through the project reaches every cached stroke: with the
// band off it changes no rendering and restarts nothing; with the band on every stroke
// renders as one built afresh from the edited project.
TEST(ProjectAudio, InstrumentEqualiserEditReachesEveryCachedStroke)
{
    SProjectFixture f;
    // Shares the media file with the first stroke but ends at 60000 instead of 88200, so the two
    // can be told apart by their end parameter.
    const int second = f.project.CreateStroke(f.media, 0.5, 64, 0, 0.0, 60000.0, -1.0, -1.0, false, -1.0, -1.0,
                                              true, Project::ESearch::kUp, true);
    ASSERT_GE(second, 0);
    CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    for (int id : {f.strokeId, second})
        LookupStroke(cache, f.project, *f.project.GetStroke(id));
    // Passes the project's own notices to the cache. It is a local object, so it must be removed
    // from the project before the test ends.
    struct CCacheView : Project::IView {
        CStrokeCache& cache;
        explicit CCacheView(CStrokeCache& c) : cache(c) {}
        void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
        {
            OnProjectChange(cache, project, info);
        }
        void OnProjectOpen(Project::CProject&) override {}
        void OnProjectClose(Project::CProject&) override {}
    } view(cache);
    f.project.AddView(&view);

    // Each stroke reads its own parameters, whichever was read before.
    CProjectAccess access(f.project);
    // Returning to the first stroke after the second would expose a value remembered from the
    // stroke read before.
    for (int id : {f.strokeId, second, f.strokeId})
        EXPECT_EQ(access.GetStrokeParam(uint32_t(id), Project::kStrokeEnd),
                  f.project.GetStroke(id)->GetParam(Project::kStrokeEnd).GetNumber());
    EXPECT_NE(access.GetStrokeParam(uint32_t(f.strokeId), Project::kStrokeEnd),
              access.GetStrokeParam(uint32_t(second), Project::kStrokeEnd));

    auto render = [](CAStroke& s) {
        std::vector<float> out(size_t(s.GetPlayEndFrame()));
        s.Seek(0, 0);
        s.Read(int32_t(out.size()), out.data());
        return out;
    };
    // Counts jobs that stand at their very beginning. This means "restarted" only if every job was
    // finished before the edit, hence the call to finishJobs first.
    auto restarted = [&] {
        int n = 0;
        for (const auto& j : cache.GetRenderer().GetJobs())
            n += j.rendered == 0 && !j.IsFinished();
        return n;
    };
    auto finishJobs = [&] {
        auto unfinished = [&] {
            const auto& jobs = cache.GetRenderer().GetJobs();
            return std::any_of(jobs.begin(), jobs.end(), [](const SRenderJob& j) { return !j.IsFinished(); });
        };
        // The limit of 1000 steps turns a job that never finishes into a failure instead of a
        // hang.
        for (int step = 0; step < 1000 && unfinished(); ++step)
            cache.GetRenderer().RenderStep();
        ASSERT_FALSE(unfinished());
    };
    std::vector<std::vector<float>> before;
    for (const auto& e : cache.GetEntries())
        before.push_back(render(*e));
    finishJobs();
    using Project::CParamValue;
    auto edit = [&](std::initializer_list<std::pair<int, CParamValue>> values) {
        // The scope spans all values of one edit and ends with the lambda, before the callers
        // count restarts.
        Project::CSyncScope now(f.project, 1);
        for (const auto& [param, value] : values)
            EXPECT_TRUE(f.project.SetInstrumentParam(param, value)) << param;
    };

    edit({{Project::kInstEqMidGain0, CParamValue::Real(6.0)}});  // the band is off
    EXPECT_EQ(restarted(), 0);
    for (size_t i = 0; i < cache.GetEntries().size(); ++i)
        EXPECT_EQ(render(*cache.GetEntries()[i]), before[i]) << i;

    // The gain of 6.0 from the previous edit is still set, so switching the band on makes it
    // audible.
    edit({{Project::kInstEqMidEnable0, CParamValue::Flag(true)}, {Project::kInstEqMidFreq0, CParamValue::Real(1500.0)}});
    EXPECT_EQ(restarted(), 2);
    for (const auto& e : cache.GetEntries()) {
        // Built directly from the project, not through the cache, so no earlier rendering can leak
        // into the reference.
        CAStroke fresh(CProjectAccess(f.project), e->GetStrokeId());
        EXPECT_EQ(render(*e), render(fresh)) << e->GetStrokeId();
    }
    EXPECT_NE(render(*cache.GetEntries()[0]), before[0]);  // the band boosts the sine
    f.project.RemoveView(&view);
}

// An element follows the project's changes through its own copy; the cached stroke it was
// made from is left alone.
TEST(ProjectAudio, ElementRefreshFollowsTheProject)
{
    SProjectFixture f;
    CProjectAccess access(f.project);
    CAStroke cached(access, uint32_t(f.strokeId));
    auto element = CAudioElement::FromCached(cached, nullptr, 48000.0);
    Project::CStroke* stroke = f.project.GetStroke(f.strokeId);
    ASSERT_NE(stroke, nullptr);
    const int32_t before = element->GetStroke()->GetStopFrame();
    f.project.SetStrokeParamValue(*stroke, Project::kStrokeStop, Project::CParamValue::Real(44100.0));
    Project::CSyncInfo changes;
    changes.Add(Project::CSyncItem::Stroke(f.strokeId, Project::kStrokeStop));
    EXPECT_TRUE(element->Refresh(f.project, changes));
    EXPECT_LT(element->GetStroke()->GetStopFrame(), before);
    // The value read from the element also holds for the cached stroke: the copy began with the
    // same stop frame, not one rescaled to 48000 Hz.
    EXPECT_EQ(cached.GetStopFrame(), before);
    Project::CSyncInfo other;
    other.Add(Project::CSyncItem::Stroke(f.strokeId + 1, Project::kStrokeStart));
    EXPECT_FALSE(element->Refresh(f.project, other));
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
    // The same id and name find the existing entry, so the count stays at one.
    auto thumb = cache.GetThumbFile(uint32_t(media->GetId()), media->GetFullName());
    EXPECT_EQ(cache.GetEntries().size(), 1u);
    // 88200 frames in 882 entries make 100 frames per entry.
    EXPECT_EQ(thumb->GetEntryCount(), 882u);
    float mins[2], maxs[2], dmins[2], dmaxs[2];
    // A long range comes from the overview, a short one from the file; both see the sine.
    EXPECT_EQ(thumb->GetPeakInRange({0, 44100}) > 0.48f, true);
    // The 50 frames are shorter than one overview entry. The qualified name selects the base
    // class's version, which must agree exactly with the direct read; only index 0 is compared, as
    // the file is mono.
    thumb->CAThumbBase::ReadRange({1000, 1050}, mins, maxs);
    thumb->ReadDirect({1000, 1050}, dmins, dmaxs);
    EXPECT_EQ(mins[0], dmins[0]);
    EXPECT_EQ(maxs[0], dmaxs[0]);

    Project::CSyncInfo removal;
    removal.Add(Project::CSyncItem::Object(Project::kSyncMediaFile, Project::kSyncRemoved, media->GetId()));
    // The entry must leave the list even though thumb is still held here.
    OnThumbFileChange(removal);
    EXPECT_TRUE(cache.GetEntries().empty());
}
