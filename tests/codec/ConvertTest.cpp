// A project turned into encoder input.

#include <clocale>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "ConvertTestUtil.h"
#include "audio/MediaBuffer.h"
#include "audio/MediaBufferCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "codec/Project2Struct.h"
#include "import/AudioFile.h"
#include "project/ParamIds.h"
#include "project/MediaFile.h"
#include "project/ParamValue.h"
#include "project/Stroke.h"
#include "project/Zone.h"

using namespace ConvertTest;
using namespace Codec;
using Project::CParamValue;

namespace {

// Picks a version by its place in the list: 3 is format 3 at revision 12, and 4 is format 4.
const CodecVersion& Version(int index)
{
    return GetCodecVersion(GetCodecVersionList(), index);
}

// Records each percentage and, when a target is set, cancels that conversion from inside its own
// progress call. The target stays null until the converter exists, because the converter takes the
// progress object in its constructor.
class CCancelOnPercent : public Kivo::Codec::Util::IProgress {
public:
    CProject2Struct* m_target = nullptr;
    std::vector<uint32_t> m_percents;
    void OnPercent(uint32_t percent) override
    {
        m_percents.push_back(percent);
        if (m_target)
            m_target->Cancel();
    }
    void OnText(const std::string&) override {}
    void OnDetail(const std::string&) override {}
};

class Convert : public CConvertFixture {
protected:
    // Every converter made here works on the fixture's one project and stroke cache, so a test can
    // see what a conversion leaves behind in them. A progress object is passed as a plain pointer
    // and has to outlive the converter.
    std::unique_ptr<CProject2Struct> Make(const CodecVersion& version, Kivo::Codec::Util::IProgress* progress = nullptr)
    {
        return std::make_unique<CProject2Struct>(version, *m_project, progress, &m_cache);
    }
    // The last part of the path splits into Warm, Bright and Soft, with version 1.25, whose minor
    // part 25 becomes the revision.
    wxString Base() const { return wxString::FromUTF8((m_dir / "Warm_Bright_Soft 1.25").string()); }
    Project::CZone& ZoneOf(int strokeId) { return *m_project->GetStrokeZone(strokeId); }
};

}  // namespace

TEST_F(Convert, MapItemsNamesAndInputs)
{
    // Strokes a and off are both on key 60 and so share a zone, which lets the test tell a
    // disabled stroke in a live zone from a whole zone that is disabled, as the one of other is.
    const int a = AddStroke({60, 1, 20000, 16, 44100, false, 0.2});
    const int b = AddStroke({64, 2, 20000, 24, 48000, true, 0.5});
    const int off = AddStroke({60, 1, 8000, 16, 44100, false, 0.8});
    const int other = AddStroke({72, 2, 9000});
    m_project->SetStrokeEnabled(off, true);
    m_project->SetStrokeEnabled(a, true);
    m_project->SetStrokeEnabled(off, false);
    ASSERT_EQ(m_project->GetStrokeZone(a), m_project->GetStrokeZone(off));
    ASSERT_TRUE(m_project->IsStrokePlayable(a) && m_project->IsStrokePlayable(b));
    // Takes the zone on key 72 out, which is why two zones are expected below and not three.
    m_project->SetZoneEnabledRaw(ZoneOf(other), false, false);

    // A player already holds stroke a with its own settings.
    NAudio::LookupStroke(m_cache, *m_project, *m_project->GetStroke(a))->SetRenderSettings(NAudio::SRenderSettings::Player());
    EncodeOutputNames names(Version(3), Base());
    auto converter = Make(Version(3));
    ASSERT_EQ(converter->Convert(names), 0);
    const auto& file = converter->GetSmpFile();
    EXPECT_EQ(file.m_mainName, L"Warm");
    EXPECT_EQ(file.m_subName, L"Bright");
    EXPECT_EQ(file.m_auxName, L"Soft");
    EXPECT_EQ(file.m_revision, 25);
    EXPECT_EQ(file.m_appVersion, 436u);
    ASSERT_EQ(file.m_map.m_zones.size(), 2u);
    // The zone on key 60 still has two strokes in the project, but the disabled one is not counted
    // in the converted map.
    EXPECT_EQ(file.m_map.m_zones[0].m_strokeCount, 1);
    EXPECT_EQ(file.m_map.m_zones[1].m_strokeCount, 1);
    EXPECT_EQ(m_project->GetStrokeZone(off)->GetStrokeCount(), 2);
    ASSERT_EQ(file.m_map.m_strokes.size(), 2u);
    EXPECT_EQ(file.m_map.m_strokes[0].m_strokeId, b);  // zones in project order: highest first
    EXPECT_EQ(file.m_map.m_strokes[1].m_strokeId, a);
    ASSERT_TRUE(file.m_preset && file.m_category);

    // The items come in the order of the map's strokes, so item 0 is b and item 1 is a.
    auto& items = converter->GetItems();
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        const int id = i == 0 ? b : a;
        EXPECT_EQ(items[i]->m_settings->m_strokeId, id);
        auto stroke = m_cache.Find(uint32_t(id));
        ASSERT_TRUE(stroke);
        const auto info = static_cast<CEncodeInput*>(items[i]->m_input)->GetInfo();
        const int ch = stroke->GetChannelCount();
        EXPECT_EQ(info.channels, ch);
        EXPECT_EQ(info.sampleRate, 35002);
        EXPECT_EQ(info.bits, i == 0 ? 24 : 16);
        // The positions in info count interleaved samples, while the stroke counts frames. Frame
        // 100 of the stereo stroke b is therefore sample 200, and of the mono stroke a it is
        // sample 100.
        EXPECT_EQ(info.start, stroke->GetStart2Frame() * ch);
        EXPECT_EQ(info.loopStart, stroke->GetLoopStart() * ch);
        EXPECT_EQ(info.end, stroke->GetPlayEndFrame() * ch);
        // The size is measured from sample 0 and not from info.start, so the samples ahead of the
        // start are part of the input.
        EXPECT_EQ(items[i]->m_input->GetSize(), info.end);
        // The cached stroke keeps the settings its players gave it.
        if (id == a) {
            EXPECT_EQ(stroke->GetRenderSettings(), NAudio::SRenderSettings::Player());
        }
    }
    EXPECT_TRUE(items[0]->m_settings->m_loopEnabled);
    EXPECT_FALSE(items[1]->m_settings->m_loopEnabled);
}

TEST_F(Convert, AllZonesDisabledGiveNothing)
{
    const int a = AddStroke({60});
    m_project->SetZoneEnabledRaw(ZoneOf(a), false, false);
    auto converter = Make(Version(3));
    // Having nothing to convert is a success: Convert returns 0 with an empty map, not an error.
    ASSERT_EQ(converter->Convert(EncodeOutputNames(Version(3), Base())), 0);
    EXPECT_TRUE(converter->GetSmpFile().m_map.m_zones.empty());
    EXPECT_TRUE(converter->GetItems().empty());
}

TEST_F(Convert, FormatOneKeepsNamesAndModesButWritesPresetAndCategory)
{
    const int a = AddStroke({60});
    m_project->SetZoneParam(ZoneOf(a), Project::kZoneZoneMode, CParamValue::Int(1));
    // In format 1 the names stay empty, and the revision and the zone mode stay 0, although the
    // path has names and the project's mode is 1. The conversion to format 4 below shows that the
    // mode was really set.
    const CodecVersion v1{1, 0, 1, 0};
    auto converter = Make(v1);
    ASSERT_EQ(converter->Convert(EncodeOutputNames(v1, Base())), 0);
    const auto& file = converter->GetSmpFile();
    EXPECT_TRUE(file.m_mainName.empty() && file.m_subName.empty() && file.m_auxName.empty());
    EXPECT_EQ(file.m_revision, 0);
    EXPECT_EQ(file.m_map.m_zones.at(0).m_zoneMode, 0);
    EXPECT_TRUE(file.m_preset && file.m_category);

    auto v4 = Make(Version(4));
    ASSERT_EQ(v4->Convert(EncodeOutputNames(Version(4), Base())), 0);
    EXPECT_EQ(v4->GetSmpFile().m_map.m_zones.at(0).m_zoneMode, 1);
}

TEST_F(Convert, PresetValues)
{
    AddStroke({60});
    // Format 3 up to revision 10 carries no preset.
    const CodecVersion old{3, 1, 2, 10};
    auto none = Make(old);
    ASSERT_EQ(none->Convert(EncodeOutputNames(old, Base())), 0);
    EXPECT_FALSE(none->GetSmpFile().m_preset);

    m_project->SetInstrumentParam(Project::kInstCategoryDynamicsEnable, CParamValue::Flag(true));
    m_project->SetPresetParam(Project::kPresetDecay, CParamValue::Int(5));
    m_project->SetPresetParam(Project::kPresetVelTimbre, CParamValue::Int(3));
    auto converter = Make(Version(3));
    ASSERT_EQ(converter->Convert(EncodeOutputNames(Version(3), Base())), 0);
    // Refers into the converter's own result, so the converter has to stay alive while the values
    // are read.
    const auto& p = converter->GetSmpFile().m_preset->m_params;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 127);
    EXPECT_EQ(p[12], 50);
    EXPECT_EQ(p[16], 86);
    EXPECT_EQ(p[19], 64);
    EXPECT_EQ(converter->GetSmpFile().m_preset->m_summary[3], 1);
}

TEST_F(Convert, CategoryTextsInWindows1252WhateverTheLocale)
{
    AddStroke({60});
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "C");
    m_project->SetInstrumentParam(Project::kInstCategoryOrigin, CParamValue::Text(wxString::FromUTF8("Café")));
    // Windows-1252 has é as the single byte E9 but no code for Ω, so this pair covers a text that
    // can be converted and one that cannot. Under the C locale a conversion that relied on the
    // locale could not produce that byte.
    m_project->SetInstrumentParam(Project::kInstCategoryProduction, CParamValue::Text(wxString::FromUTF8("Ωmega")));
    auto converter = Make(Version(3));
    ASSERT_EQ(converter->Convert(EncodeOutputNames(Version(3), Base())), 0);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(converter->GetSmpFile().m_category->m_origin, "Caf\xE9");
    EXPECT_EQ(converter->GetSmpFile().m_category->m_production, "");
}

TEST_F(Convert, CancelKeepsTheItemsMadeSoFar)
{
    for (int key : {50, 60, 70})
        AddStroke({key});
    CCancelOnPercent progress;
    auto converter = Make(Version(3), &progress);
    // Has to come after Make, as the converter was given the progress object first. The first
    // report then already cancels.
    progress.m_target = converter.get();
    // With three strokes the first report is 100 / 3 = 33 percent. The cancel made inside it stops
    // the run before a second stroke: Convert returns 1, one item is kept and no further
    // percentage follows.
    EXPECT_EQ(converter->Convert(EncodeOutputNames(Version(3), Base())), 1);
    EXPECT_EQ(converter->GetItems().size(), 1u);
    EXPECT_EQ(progress.m_percents, std::vector<uint32_t>{33});
}

TEST_F(Convert, FaultsFailAndLeaveNoItem)
{
    const int a = AddStroke({50});
    const int b = AddStroke({60});
    // The second stroke's media vanished: it cannot be rendered.
    std::filesystem::remove(MediaPath(1));
    auto converter = Make(Version(3));
    EXPECT_THROW(converter->Convert(EncodeOutputNames(Version(3), Base())), CConvertError);
    // A conversion that throws leaves no items at all, unlike a cancelled one, which keeps those
    // already made.
    EXPECT_TRUE(converter->GetItems().empty());
    (void)a;

    // Gains of 0 or below never reach the records as -inf or NaN.
    WriteWav(MediaPath(1), 1, 20000, 16, 44100, 2);
    m_project->SetStrokeParamValue(b, Project::kStrokeGain, CParamValue::Real(0.0));
    // Makes sure the project stored the 0 as given; had it been clamped to a usable gain, the
    // conversion below would have nothing to refuse.
    ASSERT_EQ(m_project->GetStroke(b)->GetParam(Project::kStrokeGain).GetNumber(), 0.0);
    auto zeroStroke = Make(Version(3));
    try {
        zeroStroke->Convert(EncodeOutputNames(Version(3), Base()));
        ADD_FAILURE();
    } catch (const CConvertError& e) {
        // The message has to name the stroke by its id, so that a user can find it among many.
        EXPECT_NE(std::string(e.what()).find("stroke " + std::to_string(b)), std::string::npos) << e.what();
    }
    EXPECT_TRUE(zeroStroke->GetItems().empty());

    // Restores the stroke's gain first, which leaves the instrument's gain as the only one at 0
    // and the message free of doubt about which was refused.
    m_project->SetStrokeParamValue(b, Project::kStrokeGain, CParamValue::Real(1.0));
    m_project->SetInstrumentParamValue(Project::kInstGain, CParamValue::Real(0.0));
    ASSERT_EQ(m_project->GetGain(), 0.0);
    auto zeroInstrument = Make(Version(3));
    try {
        zeroInstrument->Convert(EncodeOutputNames(Version(3), Base()));
        ADD_FAILURE();
    } catch (const CConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("instrument"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(zeroInstrument->GetItems().empty());
}

TEST_F(Convert, DeferredInputsRenderInAcquireAsConvertWouldAndGiveTheirMemoryBack)
{
    const int a = AddStroke({60, 1, 20000, 16, 44100, false, 0.2});
    const int b = AddStroke({64, 2, 20000, 24, 48000, true, 0.5});
    // A player holds stroke a with its own settings: the deferred copy leaves them alone.
    auto cached = NAudio::LookupStroke(m_cache, *m_project, *m_project->GetStroke(a));
    cached->SetRenderSettings(NAudio::SRenderSettings::Player());
    EncodeOutputNames names(Version(3), Base());
    auto now = Make(Version(3));
    ASSERT_EQ(now->Convert(names), 0);
    auto deferred = Make(Version(3));
    // Must be set before Convert, which then makes the items with their settings but leaves the
    // samples to each input's Acquire.
    deferred->SetDeferredRendering(true);
    ASSERT_EQ(deferred->Convert(names), 0);
    ASSERT_EQ(deferred->GetItems().size(), 2u);
    ASSERT_EQ(now->GetItems().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        Kivo::Codec::CSmpStream& later = *deferred->GetItems()[i]->m_input;
        // This input was rendered by Convert itself, so it is compared without an Acquire.
        const Kivo::Codec::CSmpStream& expected = *now->GetItems()[i]->m_input;
        EXPECT_EQ(deferred->GetItems()[i]->m_settings->m_strokeId, now->GetItems()[i]->m_settings->m_strokeId);
        EXPECT_EQ(later.GetSize(), 0) << "nothing rendered before the job";
        // Twice: a released input renders again.
        for (int round = 0; round < 2; ++round) {
            later.Acquire();
            // An assertion and not an expectation, because std::equal below reads as many samples
            // from the expected input as the deferred one has.
            ASSERT_EQ(later.GetSize(), expected.GetSize()) << i;
            EXPECT_EQ(later.Info().level, expected.Info().level);
            EXPECT_EQ(later.Info().peak, expected.Info().peak);
            EXPECT_EQ(later.Info().end, expected.Info().end);
            EXPECT_TRUE(std::equal(later.Data(0), later.Data(0) + later.GetSize(), expected.Data(0))) << i;
            later.Release();
            EXPECT_EQ(later.GetSize(), 0);
        }
    }
    // Checked after all the renders, since a job that used the cached stroke directly would have
    // changed the player's settings by now.
    EXPECT_EQ(cached->GetRenderSettings(), NAudio::SRenderSettings::Player());
    (void)b;
}

TEST_F(Convert, DeferredInputsDecodeTheirMediaOnceAsTheyRenderIt)
{
    // A job renders its stroke in one pass: the file's frames are decoded as they are asked
    // for, once each, never loaded whole into a buffer first. Mono and stereo, at the output
    // rate and resampled, looped and not.
    const SStrokeSpec specs[] = {
        {60, 1, 50000, 16, 44100, false, 0.2},
        {64, 2, 40000, 24, 48000, true, 0.5},
        {67, 1, 30000, 24, 96000, true, 0.7},
    };
    // Each spec gets a media file of its own, so no job can profit from frames another one has
    // decoded.
    for (const SStrokeSpec& spec : specs)
        AddStroke(spec);
    EncodeOutputNames names(Version(3), Base());
    auto deferred = Make(Version(3));
    deferred->SetDeferredRendering(true);
    ASSERT_EQ(deferred->Convert(names), 0);
    ASSERT_EQ(deferred->GetItems().size(), std::size(specs));
    for (size_t i = 0; i < std::size(specs); ++i) {
        Kivo::Codec::CSmpStream& input = *deferred->GetItems()[i]->m_input;
        // The counters run on across jobs, so only the difference around Acquire tells what this
        // one input decoded.
        const NAudio::SMediaDecodeCounts before = NAudio::GetMediaDecodeCounts();
        input.Acquire();
        const NAudio::SMediaDecodeCounts after = NAudio::GetMediaDecodeCounts();
        EXPECT_GT(input.GetSize(), 0) << i;
        // The buffered count must not move at all: the frames may arrive only through the streamed
        // count.
        EXPECT_EQ(after.buffered, before.buffered) << "stroke " << i << " loaded its media whole";
        // The stages' windows overlap (the resampler's taps), so some frames are read twice,
        // but the file is never read again per piece or per channel.
        const uint64_t frames = uint64_t(specs[i].frames);
        EXPECT_GT(after.streamed - before.streamed, 0u) << i;
        EXPECT_LE(after.streamed - before.streamed, 2 * frames) << i;
        input.Release();
    }
}

TEST_F(Convert, DeferredInputsLetGoOfTheirMediaUntilTheirJobReadsIt)
{
    // Two strokes cut from one file, overlapping, and one on a file of its own; all resampled,
    // so each reads a little of the file around its own frames.
    const int own = AddStroke({64, 2, 20000, 24, 48000, true, 0.5});
    // Takes the next path number as AddStroke would, so the file does not overwrite that of the
    // first stroke.
    const std::string shared = MediaPath(m_media++);
    WriteWav(shared, 2, 30000, 16, 48000, 7);
    const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(shared)));
    // This stroke covers frames 0 to 12000 and the next one 9000 to 26000 of the same file, so
    // 9000 to 12000 belong to both.
    const int early = m_project->CreateStroke(media, 0.3, 48, 0, 0.0, 12000.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                              Project::ESearch::kUp, true);
    const int late = m_project->CreateStroke(media, 0.7, 72, 0, 9000.0, 26000.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                             Project::ESearch::kUp, true);
    ASSERT_TRUE(m_project->IsStrokePlayable(early) && m_project->IsStrokePlayable(late));
    NAudio::CMediaBufferCache& buffers = NAudio::GetMediaBufferCache();
    // The buffer cache is shared by the whole process and may hold files already, so the test
    // compares with this count and not with 0.
    const size_t before = buffers.GetCount();

    EncodeOutputNames names(Version(3), Base());
    auto deferred = Make(Version(3));
    deferred->SetDeferredRendering(true);
    ASSERT_EQ(deferred->Convert(names), 0);
    ASSERT_EQ(deferred->GetItems().size(), 3u);
    // Neither the copies nor the cache hold any file's samples while the jobs wait.
    EXPECT_EQ(buffers.GetCount(), before);
    // The strokes used for deferred items are not entered in the stroke cache either, although the
    // converter was given it.
    EXPECT_TRUE(m_cache.GetEntries().empty());

    // As rendered before: every stroke looked up first, so the buffer of the shared file
    // covers both strokes when either is read.
    std::vector<std::shared_ptr<NAudio::CAStroke>> held;
    for (int id : {own, early, late})
        held.push_back(NAudio::LookupStroke(m_cache, *m_project, *m_project->GetStroke(id)));
    auto now = Make(Version(3));
    ASSERT_EQ(now->Convert(names), 0);
    ASSERT_EQ(now->GetItems().size(), 3u);
    // Counted again, because the lookups and the direct conversion may have added buffers since
    // the first count. The jobs below must not change this number.
    const size_t listed = buffers.GetCount();
    for (size_t i = 0; i < 3; ++i) {
        Kivo::Codec::CSmpStream& later = *deferred->GetItems()[i]->m_input;
        const Kivo::Codec::CSmpStream& expected = *now->GetItems()[i]->m_input;
        ASSERT_EQ(deferred->GetItems()[i]->m_settings->m_strokeId, now->GetItems()[i]->m_settings->m_strokeId);
        for (int round = 0; round < 2; ++round) {
            later.Acquire();
            ASSERT_EQ(later.GetSize(), expected.GetSize()) << i;
            EXPECT_EQ(later.Info().peak, expected.Info().peak) << i;
            EXPECT_TRUE(std::equal(later.Data(0), later.Data(0) + later.GetSize(), expected.Data(0))) << i;
            // Read again for the job alone: the process's cache is left as it was.
            EXPECT_EQ(buffers.GetCount(), listed);
            later.Release();
        }
    }

    // The file is opened again by each render: one gone since fails the job.
    std::filesystem::remove(shared);
    for (size_t i = 0; i < 3; ++i) {
        Kivo::Codec::CSmpStream& later = *deferred->GetItems()[i]->m_input;
        // The items follow the order of the zones and not that in which the strokes were added, so
        // the stroke id decides which file an item reads.
        const bool fromShared = deferred->GetItems()[i]->m_settings->m_strokeId != own;
        if (fromShared) {
            // Both strokes have rendered twice by now, yet they fail: Release keeps nothing that a
            // later Acquire could use in place of the file.
            EXPECT_THROW(later.Acquire(), CConvertError) << i;
        } else {
            // The missing file affects only its own strokes; the job on the other file still
            // renders.
            EXPECT_NO_THROW(later.Acquire());
            later.Release();
        }
    }
}

// Each media file's header is read once, however many strokes are cut from it; asked to
// leave the check for later, the conversion reads no file at all and the check may run on
// another thread, giving the failure the conversion itself would have thrown.
TEST_F(Convert, MediaHeadersAreReadOncePerFileAndOnlyByTheCheckWhenLeftForLater)
{
    AddStroke({64, 2, 20000, 24, 48000, true, 0.5});
    const std::string shared = MediaPath(m_media++);
    WriteWav(shared, 2, 30000, 16, 48000, 7);
    const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(shared)));
    // Three strokes from the one shared file, on keys 48, 57 and 63. The last ends at 15000 +
    // 12000 = 27000, inside the file's 30000 frames. With the stroke above that makes four strokes
    // on two files.
    for (double first : {0.0, 9000.0, 15000.0})
        ASSERT_GE(m_project->CreateStroke(media, 0.3 + first / 30000.0, 48 + int(first / 1000.0), 0, first,
                                          first + 12000.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                          Project::ESearch::kUp, true),
                  0);
    EncodeOutputNames names(Version(3), Base());

    auto now = Make(Version(3));
    now->SetDeferredRendering(true);
    // A running total for the process, so each step below takes the difference from a fresh
    // reading.
    uint64_t opens = CAudioFile::GetOpenCount();
    ASSERT_EQ(now->Convert(names), 0);
    EXPECT_EQ(CAudioFile::GetOpenCount() - opens, 2u) << "one open for each of the two files";
    // Convert made the check itself here, so there is none to hand out.
    EXPECT_FALSE(now->TakeMediaCheck()) << "checked already";

    auto later = Make(Version(3));
    later->SetDeferredRendering(true);
    later->SetMediaCheckLater(true);
    opens = CAudioFile::GetOpenCount();
    ASSERT_EQ(later->Convert(names), 0);
    EXPECT_EQ(CAudioFile::GetOpenCount(), opens) << "no file read by the conversion";
    // All four items exist although no file has been opened, so a missing file would not have
    // shown up yet.
    ASSERT_EQ(later->GetItems().size(), 4u);
    // The check is handed over to the caller, and the second call below finds nothing. It is held
    // here to the end because it runs once more after the file is gone.
    const std::shared_ptr<const CMediaCheck> check = later->TakeMediaCheck();
    ASSERT_TRUE(check);
    EXPECT_FALSE(later->TakeMediaCheck()) << "taken once";
    const uint64_t here = CAudioFile::GetOpenCountOnThisThread();
    std::string failure = "not run";
    // The join comes before failure is read, so the other thread has finished writing to it. The
    // starting text would show that Run never gave its answer.
    std::thread([&] { failure = check->Run(); }).join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(CAudioFile::GetOpenCount() - opens, 2u);
    // The count of this thread has not moved while the total rose by two, so both files were
    // opened on the other thread.
    EXPECT_EQ(CAudioFile::GetOpenCountOnThisThread(), here);

    // A file gone since: the check names the same stroke as the conversion's own failure.
    std::filesystem::remove(shared);
    // Made without SetMediaCheckLater, so Convert does the check itself and throws.
    auto failing = Make(Version(3));
    failing->SetDeferredRendering(true);
    std::string thrown;
    try {
        failing->Convert(names);
    } catch (const CConvertError& e) {
        thrown = e.what();
    }
    EXPECT_NE(thrown.find("could not be read"), std::string::npos) << thrown;
    EXPECT_TRUE(failing->GetItems().empty());
    // The check taken earlier opens the files again on each run and does not repeat its first
    // answer. Its text equals that of the exception, so a caller can report either in the same
    // way.
    EXPECT_EQ(check->Run(), thrown);
}
