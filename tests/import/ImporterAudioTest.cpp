// The audio importer: format check, silence gate, margins, sample limits, whole-file and
// segment imports, analysis and root keys from pitch.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "import/AudioFile.h"
#include "import/ImporterAudio.h"
#include "tests/import/ImportFixtures.h"

using namespace VaskTest;
using namespace Project;

namespace {

// The importer comes back with Init already done, so a test can also use it as a temporary for a
// single call.
CImporterAudio MakeImporter(const SImportSettings& settings)
{
    CImporterAudio importer;
    importer.Init(settings);
    return importer;
}

// Only the mode, start key and key interval are set; the other settings keep the defaults of
// SImportSettings. Tests that need more change the returned struct before they pass it to
// MakeImporter, because Init reads it there.
SImportSettings Mode(EImportMode mode, int startKey = 60, int interval = 1)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_startKey = startKey;
    s.m_keyInterval = interval;
    return s;
}

}  // namespace

TEST(ImporterAudio, FormatCheckShowsEveryReason)
{
    const wxString head = "Format of x.wav is not supported:";
    // The sentence stays a format string because two cases fill it with different rates, 22050 and
    // 88200. The expected text must match character for character, line breaks included.
    const wxString rate = "\nSample rate is %d Hz\n\nThe supported sample rates are 44100, 48000 and 96000 Hz.";
    const wxString depth = "\nBit depth is %d bit.\n\nThe supported bit depths are 24, 16 and 32 bit.";
    struct SCase {
        uint32_t rate;
        int bits, channels;
        // The text also picks the expected return value: CheckFormat must be true exactly when no
        // message is expected.
        wxString text;  // empty: accepted
    } cases[] = {
        {22050, 8, 1, head + wxString::Format(rate, 22050) + wxString::Format(depth, 8)},
        {88200, 16, 1, head + wxString::Format(rate, 88200)},
        {48000, 24, 1, ""},
        {96000, 32, 2, ""},
        {44100, 16, 4, head + "\nChannel count is 4.\n\nThe supported channel counts are 1 and 2."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CScratchDir dir;
        // New seams for each case start with no recorded boxes, so the count of one below belongs
        // to this case alone.
        SImportSeams seams;
        // The vector holds interleaved samples, so 100 frames need 100 times the channel count:
        // 400 values for the 4-channel case.
        WriteWav(dir / "x.wav", std::vector<int32_t>(size_t(100 * c.channels), 0), c.channels, c.bits, c.rate);
        const CImporterAudio importer = MakeImporter(SImportSettings());
        EXPECT_EQ(importer.CheckFormat((dir / "x.wav").string()), c.text.empty());
        if (c.text.empty()) {
            EXPECT_TRUE(seams.prompt.m_boxes.empty());
            continue;
        }
        // One box even when several things are wrong: the 22050 Hz, 8 bit case has both reasons in
        // one text, the rate before the depth.
        ASSERT_EQ(seams.prompt.m_boxes.size(), 1u);
        EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Unsupported Audio File Format");
        EXPECT_EQ(seams.prompt.m_boxes[0].m_text, c.text);
        EXPECT_EQ(seams.prompt.m_boxes[0].m_style, wxOK | wxICON_ERROR);
    }
    CScratchDir dir;
    SImportSeams seams;
    const wxString missing = (dir / "gone.wav").string();
    // A file that cannot be opened fails the same check, but with its own title and text instead
    // of the format reasons.
    EXPECT_FALSE(MakeImporter(SImportSettings()).CheckFormat(missing));
    ASSERT_EQ(seams.prompt.m_boxes.size(), 1u);
    EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Unable to open audio file");
    EXPECT_EQ(seams.prompt.m_boxes[0].m_text, "Unable to open " + missing + ".");
}

TEST(ImporterAudio, SilenceGateLevelsAndBlocks)
{
    CScratchDir dir;
    const CImporterAudio importer = MakeImporter(Mode(EImportMode::kMulti));
    // Each call overwrites g.wav, opens it anew and fills a new vector, so no result carries over
    // from an earlier call. The mode is passed to FindSounds directly and can differ from the
    // kMulti the importer was set up with.
    auto sounds = [&](const std::vector<int32_t>& samples, int bits, uint32_t rate, int mode) {
        WriteWav(dir / "g.wav", samples, 1, bits, rate);
        CAudioFile file((dir / "g.wav").string());
        std::vector<SImportSegment> found;
        importer.FindSounds(file, mode, found);
        return found;
    };
    const int multi = int(EImportMode::kMulti), single = int(EImportMode::kSingle);
    // -45 dB on 16 bits: loud above 184, half level 92.
    std::vector<int32_t> one(5000, 0);
    // 32768 * 10^(-45/20) is about 184.3, so 185 is the smallest whole sample value that counts as
    // loud. A single sample is enough to start a sound.
    one[1000] = 185;
    auto found = sounds(one, 16, 44100, multi);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_start, 1000.0);
    // A block is 12.5 ms, 551.25 frames at 44100 Hz, cut to 551. Frame 1000 lies in block 1 (551
    // to 1101); block 2 is quiet and ends at 1653, which becomes the stop.
    EXPECT_EQ(found[0].m_stop, 2.0 * 551 + 551.0);  // end of the first quiet block after block 1
    // The gate compares magnitudes, so a negative peak opens it just like a positive one.
    one[1000] = -185;
    EXPECT_EQ(sounds(one, 16, 44100, multi).size(), 1u);
    // 184 lies just under the level of about 184.3, so the same file now holds no sound.
    one[1000] = 184;
    EXPECT_TRUE(sounds(one, 16, 44100, multi).empty());
    // Blocks at most 93 neither start a sound nor end one.
    std::vector<int32_t> middling = MakeBursts(30000, 1, {{1000, 1100, 1000}, {1100, 20000, 93}});
    // The loud part ends at frame 1100, but the 93s after it are above the half level of 92, so
    // the sound stays open through them.
    found = sounds(middling, 16, 44100, multi);
    ASSERT_EQ(found.size(), 1u);
    // Block 36 covers 19836 to 20386 and still holds 93s up to frame 19999. Block 37 is the first
    // quiet one and the stop is its end, 20938.
    EXPECT_EQ(found[0].m_stop, 37.0 * 551 + 551.0);  // 20387 is the first block with no 93
    // The same level with no loud sample before it opens nothing, even over the whole file.
    EXPECT_TRUE(sounds(MakeBursts(30000, 1, {{0, 30000, 93}}), 16, 44100, multi).empty());
    // Block lengths 551, 600 and 1200: a click in block 0 ends with block 1.
    for (uint32_t rate : {44100u, 48000u, 96000u}) {
        found = sounds(MakeBursts(10000, 1, {{10, 20, 5000}}), 16, rate, multi);
        ASSERT_EQ(found.size(), 1u);
        // Two blocks give 1102, 1200 and 2400 frames: the block length follows the sample rate and
        // is cut to whole frames.
        EXPECT_EQ(found[0].m_stop, 2.0 * int(rate * 0.0125)) << rate;
    }
    // kSingle: the first sound only, or the whole file when there is none.
    found = sounds(MakeBursts(30000, 1, {{1000, 2000, 5000}, {10000, 12000, 5000}}), 16, 44100, single);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_start, 1000.0);
    // With nothing above the gate, kSingle falls back to one segment over all 3000 frames, where
    // kMulti returns an empty list.
    found = sounds(std::vector<int32_t>(3000, 0), 16, 44100, single);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_start, 0.0);
    EXPECT_EQ(found[0].m_stop, 3000.0);
}

TEST(ImporterAudio, ThresholdAtFullScaleOn32BitFilesFindsNoSound)
{
    // At 0 dBFS and above the loud level is 2^31 or more, beyond every 32-bit sample.
    CScratchDir dir;
    // INT32_MAX is 2^31 - 1, one below the loud level at 0 dB, so even the loudest positive sample
    // stays under it. The level itself does not fit a signed 32-bit integer.
    WriteWav(dir / "t.wav", MakeBursts(20000, 1, {{1000, 5000, INT32_MAX}}), 1, 32, 44100);
    for (int db : {0, 6}) {
        SImportSettings s = Mode(EImportMode::kMulti);
        s.m_thresholdDb = db;
        const CImporterAudio importer = MakeImporter(s);
        CAudioFile file((dir / "t.wav").string());
        std::vector<SImportSegment> found;
        importer.FindSounds(file, int(EImportMode::kMulti), found);
        EXPECT_TRUE(found.empty()) << db;
        // The list is still empty from the kMulti call, so the one segment found here is the
        // whole-file fallback starting at frame 0, not the burst at 1000.
        importer.FindSounds(file, int(EImportMode::kSingle), found);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].m_start, 0.0);
    }
}

TEST(ImporterAudio, MarkersMatchTheIndependentCalculation)
{
    CScratchDir dir;
    SImportSeams seams;
    std::string text;
    // Every import adds one line per stroke to the same text under its own name. The lines follow
    // the order of the calls, so moving or renaming an import changes what is compared with the
    // golden file.
    auto add = [&](const std::string& name, const CProject& project) {
        for (const SStrokeRow& r : Strokes(project))
            text += MarkerLine(name, r) + "\n";
    };
    const std::string burst = WriteBursts(dir, "burst.wav", 176400, {{30000, 40000, 8000}});
    for (EImportMode mode : {EImportMode::kMulti, EImportMode::kSingle}) {
        // A new project for each mode keeps the strokes of one import out of the lines of the
        // next.
        CProject project;
        CImporterAudio importer = MakeImporter(Mode(mode));
        EXPECT_EQ(importer.ImportFile(burst, project), 0);
        add(mode == EImportMode::kMulti ? "burst-multi" : "burst-single", project);
    }
    {
        CProject project;
        CImporterAudio importer = MakeImporter(Mode(EImportMode::kManual));
        std::vector<SImportSegment> segments;
        // The third route to the same burst goes in two steps: Analyse only fills the segments,
        // and the stroke is made by ImportSegment after the root has been set on the segment.
        ASSERT_EQ(importer.Analyse(burst, project, segments), 0);
        ASSERT_EQ(segments.size(), 1u);
        segments[0].SetRoot(60, 2.0f);
        EXPECT_EQ(importer.ImportSegment(segments[0], project), 0);
        add("burst-segment", project);
    }
    // Three short notes 100 ms apart: each begin stays at or after the previous stop.
    const std::string notes =
        WriteBursts(dir, "notes.wav", 88200, {{10000, 12000, 6000}, {16410, 18410, 12000}, {22820, 24820, 3000}});
    // Both rounds import the same notes with a key interval of 2; only the continuous setting
    // differs, so any difference between the two groups of lines comes from it.
    for (int continuous : {0, 1}) {
        CProject project;
        SImportSettings s = Mode(EImportMode::kMulti, 60, 2);
        s.m_continuous = continuous;
        CImporterAudio importer = MakeImporter(s);
        EXPECT_EQ(importer.ImportFile(notes, project), 0);
        add(continuous ? "notes-multi-continuous" : "notes-multi", project);
        for (const SStrokeRow& r : Strokes(project)) {
            // The order begin, start, stop, end is checked apart from the golden text, so it still
            // holds the importer to account when the golden file is written anew.
            EXPECT_LE(r.Get(kStrokeBegin), r.Get(kStrokeStart));
            EXPECT_LE(r.Get(kStrokeStart), r.Get(kStrokeStop));
            EXPECT_LE(r.Get(kStrokeStop), r.Get(kStrokeEnd));
        }
    }
    // The five imports are compared in one go, after the last of them has added its lines.
    EXPECT_EQ(CompareGolden("import_markers_golden.txt", text), "");
    EXPECT_TRUE(seams.prompt.m_boxes.empty());
}

TEST(ImporterAudio, WholeFileImportCases)
{
    CScratchDir dir;
    SImportSeams seams;
    {
        // A silent file: one stroke over the whole file; digital silence has the lowest strength.
        CProject project;
        // One second of zeros at 44100 Hz, so the whole-file fallback of kSingle has to give 0 and
        // 44100 as the outer markers.
        WriteWav(dir / "silent.wav", std::vector<int32_t>(44100, 0), 1, 16, 44100);
        CImporterAudio importer = MakeImporter(Mode(EImportMode::kSingle));
        EXPECT_EQ(importer.ImportFile((dir / "silent.wav").string(), project), 0);
        const auto rows = Strokes(project);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].key, 60);
        EXPECT_EQ(rows[0].Get(kStrokeBegin), 0.0);
        EXPECT_EQ(rows[0].Get(kStrokeStart), 0.0);
        EXPECT_EQ(rows[0].Get(kStrokeStop), 44100.0);
        EXPECT_EQ(rows[0].Get(kStrokeEnd), 44100.0);
        // A level of zero has no logarithm, so the strength takes the lowest value instead of a
        // computed one.
        EXPECT_EQ(rows[0].Int(kStrokeStrength), INT32_MIN);
    }
    {
        // Three notes 100 ms apart on the start key and two intervals above; kAdd adds only the file.
        CProject project;
        const std::string path =
            WriteBursts(dir, "three.wav", 88200, {{4410, 8820, 9000}, {13230, 17640, 9000}, {22050, 26460, 9000}});
        CImporterAudio add = MakeImporter(Mode(EImportMode::kAdd));
        EXPECT_EQ(add.ImportFile(path, project), 0);
        // The file is registered without strokes here. The kMulti import of the same path below
        // must find this entry again, which is why the count is still 1 afterwards.
        EXPECT_EQ(project.GetMediaFileCount(), 1);
        EXPECT_TRUE(Strokes(project).empty());
        CImporterAudio importer = MakeImporter(Mode(EImportMode::kMulti, 50, 3));
        EXPECT_EQ(importer.ImportFile(path, project), 0);
        // The three notes go to 50, 50 + 3 and 50 + 6, in the order they appear in the file.
        EXPECT_EQ(Keys(project), (std::vector<int>{50, 53, 56}));
        EXPECT_EQ(project.GetMediaFileCount(), 1);
    }
    {
        // A 70 s sound keeps 60 s; its end moves back by the same 10 s.
        const std::string path = WriteBursts(dir, "long.wav", 72 * 44100, {{1000, 1000 + 70 * 44100, 9000}});
        CImporterAudio importer = MakeImporter(Mode(EImportMode::kMulti));
        CAudioFile file(path);
        std::vector<SImportSegment> found;
        // FindSounds and AddMargins are run by hand to get the segment before the length limit is
        // applied; the stroke made by ImportFile is then measured against it.
        importer.FindSounds(file, int(EImportMode::kMulti), found);
        importer.AddMargins(file, found);
        ASSERT_EQ(found.size(), 1u);
        CProject project;
        EXPECT_EQ(importer.ImportFile(path, project), 0);
        const auto rows = Strokes(project);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Get(kStrokeStop) - rows[0].Get(kStrokeStart), 60.0 * 44100);
        // This works out to a stroke stop of found start + 60 * 44100. Together with the line
        // above it means that the start has not moved and the cut is taken from the tail.
        EXPECT_EQ(found[0].m_stop - rows[0].Get(kStrokeStop), found[0].m_stop - found[0].m_start - 60.0 * 44100);
        // End and stop move back by the same number of frames, so the margin after the stop keeps
        // its length.
        EXPECT_EQ(found[0].m_end - rows[0].Get(kStrokeEnd), found[0].m_stop - rows[0].Get(kStrokeStop));
    }
    {
        // Exact cut without running on: no pre-roll, and the last sample ends at its stop.
        CProject project;
        SImportSettings s = Mode(EImportMode::kMulti);
        s.m_exactCut = 1;
        CImporterAudio importer = MakeImporter(s);
        const std::string path = WriteBursts(dir, "exact.wav", 88200, {{10000, 14000, 9000}, {30000, 34000, 9000}});
        EXPECT_EQ(importer.ImportFile(path, project), 0);
        for (const SStrokeRow& r : Strokes(project))
            EXPECT_EQ(r.Get(kStrokeBegin), r.Get(kStrokeStart));
        EXPECT_EQ(Strokes(project).back().Get(kStrokeEnd), Strokes(project).back().Get(kStrokeStop));
    }
    {
        // No sound at all in kMulti: parse error, and the media file stays.
        CProject project;
        // A constant 3 is not digital silence but lies far below the loud level of 184. The gate
        // finds nothing, and kMulti has no whole-file fallback as kSingle does, so the import
        // returns 6.
        WriteWav(dir / "quiet.wav", std::vector<int32_t>(4000, 3), 1, 16, 44100);
        EXPECT_EQ(MakeImporter(Mode(EImportMode::kMulti)).ImportFile((dir / "quiet.wav").string(), project), 6);
        EXPECT_EQ(project.GetMediaFileCount(), 1);
    }
    EXPECT_TRUE(seams.prompt.m_boxes.empty());
}

TEST(ImporterAudio, RefusedSamplesKeepTheirKeyAndTheFirstFailureIsReported)
{
    CScratchDir dir;
    SImportSeams seams;
    const std::string path = WriteBursts(dir, "s.wav", 88200, {{1000, 20000, 9000}});
    CImporterAudio importer = MakeImporter(Mode(EImportMode::kMulti, 60, 1));
    CProject project;
    const int id = project.AddMediaFile(CMediaFile(path));
    CAudioFile file(path);
    // The middle sample lasts 100 frames (under 5 ms): refused, and the next one takes key 61.
    std::vector<SImportSegment> segments(3);
    // At 44100 Hz, 5 ms is 220.5 frames. The outer spans of 8000 frames pass; the middle one of
    // 100 frames does not.
    const double spans[3][2] = {{1000, 9000}, {10000, 10100}, {11000, 19000}};
    for (int i = 0; i < 3; ++i) {
        segments[size_t(i)].m_begin = segments[size_t(i)].m_start = spans[i][0];
        segments[size_t(i)].m_stop = segments[size_t(i)].m_end = spans[i][1];
    }
    SStrokeKey key{id, 60, 0, false};
    // The segments are made by hand, so the silence gate plays no part. The refusal does not end
    // the run: the third sample is still created, and 11 is returned although two strokes exist.
    EXPECT_EQ(importer.CreateStrokes(key, segments, file, project), 11);
    // The key moves on only after a stroke is made. If a refused sample used up its key, the last
    // stroke would be on 62.
    EXPECT_EQ(Keys(project), (std::vector<int>{60, 61}));
    // A 220-frame selection cut exactly is under 5 ms.
    SImportSettings s = Mode(EImportMode::kSelection);
    s.m_exactCut = 1;
    s.m_selectionBegin = 2000;
    // 220 frames is the longest whole-frame length below the limit of 220.5, so this tests the
    // edge of the rule.
    s.m_selectionEnd = 2220;
    CImporterAudio selection = MakeImporter(s);
    std::vector<SImportSegment> found;
    // Analyse accepts the short selection and passes its bounds on unchanged; the length limit is
    // applied later, by ImportSegment.
    EXPECT_EQ(selection.Analyse(path, project, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_begin, 2000.0);
    EXPECT_EQ(found[0].m_end, 2220.0);
    EXPECT_EQ(selection.ImportSegment(found[0], project), 11);
    s.m_selectionEnd = s.m_selectionBegin;
    found.clear();
    // An empty selection is refused earlier than a short one: Analyse itself returns 6.
    EXPECT_EQ(MakeImporter(s).Analyse(path, project, found), 6);
}

TEST(ImporterAudio, ImportSegmentOfAVanishedFileFailsWithTheBox)
{
    CScratchDir dir;
    SImportSeams seams;
    const std::string path = WriteBursts(dir, "v.wav", 44100, {{1000, 20000, 9000}});
    CImporterAudio importer = MakeImporter(Mode(EImportMode::kManual));
    CProject project;
    std::vector<SImportSegment> found;
    ASSERT_EQ(importer.Analyse(path, project, found), 0);
    ASSERT_EQ(found.size(), 1u);
    // The file goes away between the two steps. ImportSegment has to open it again, so a
    // successful Analyse is no guarantee that the import works.
    std::filesystem::remove(path);
    EXPECT_EQ(importer.ImportSegment(found[0], project), 3);
    // The boxes are counted before the Analyse and ImportFile calls further down, so this one
    // belongs to ImportSegment.
    ASSERT_EQ(seams.prompt.m_boxes.size(), 1u);
    EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Unable to open audio file");
    EXPECT_TRUE(Strokes(project).empty());
    found.clear();
    EXPECT_EQ(importer.Analyse(path, project, found), 3);
    EXPECT_EQ(importer.ImportFile(path, project), 3);
}

TEST(ImporterAudio, AnalysisByNameAndByLevelSplit)
{
    CScratchDir dir;
    SImportSeams seams;
    // Note i sounds from 0.5 + i to 1 + i seconds, with half a second of silence between notes.
    // Three notes end at frame 132300 of 176400.
    auto take = [&](const std::string& name, int notes) {
        std::vector<SBurst> bursts;
        for (int i = 0; i < notes; ++i)
            bursts.push_back({22050 + i * 44100, 22050 + i * 44100 + 22050, 12000});
        return WriteBursts(dir, name, 44100 * (notes + 1), bursts);
    };
    CProject project;
    // The cases come in pairs that isolate one setting. Three notes stay one segment when the name
    // gives the root, two notes split in kAuto only with allowTwo, and kSplit splits them without
    // it.
    struct SCase {
        std::string file;
        EImportMode mode;
        bool fromName, allowTwo;
        size_t segments;
        bool split;
    } cases[] = {
        {"Piano_C4.wav", EImportMode::kAuto, true, false, 1, false},
        {"three.wav", EImportMode::kAuto, false, false, 3, true},
        {"two.wav", EImportMode::kAuto, false, false, 1, false},
        {"two.wav", EImportMode::kAuto, false, true, 2, true},
        {"two.wav", EImportMode::kSplit, false, false, 2, true},
    };
    take("Piano_C4.wav", 3);
    take("three.wav", 3);
    take("two.wav", 2);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(int(c.mode)) + (c.allowTwo ? " two" : ""));
        SImportSettings s = Mode(c.mode);
        s.m_rootFromName = c.fromName;
        s.m_allowTwoSegments = c.allowTwo;
        std::vector<SImportSegment> found;
        EXPECT_EQ(MakeImporter(s).Analyse((dir / c.file).string(), project, found), 0);
        ASSERT_EQ(found.size(), c.segments);
        for (const SImportSegment& seg : found) {
            EXPECT_EQ(seg.m_isSplit, c.split);
            EXPECT_LE(seg.m_begin, seg.m_start);
            EXPECT_LE(seg.m_stop, seg.m_end);
        }
        if (c.fromName) {
            // C4 in the file name is key 60, and a key taken from the name carries the fixed
            // confidence 2.
            EXPECT_EQ(found[0].m_rootKey, 60);
            EXPECT_EQ(found[0].m_confidence, 2.0f);
        }
    }
    EXPECT_TRUE(Strokes(project).empty());
    // One project serves all the cases and is still empty at the end: Analyse neither makes
    // strokes nor registers the file.
    EXPECT_EQ(project.GetMediaFileCount(), 0);
}

TEST(ImporterAudio, RootKeysFromPitchRetryWithFallingDivisors)
{
    CScratchDir dir;
    SImportSeams seams;
    const std::string path = WriteBursts(dir, "p.wav", 44100, {{1000, 30000, 9000}});
    CAudioFile file(path);
    std::vector<SImportSegment> one(1);
    one[0].m_path = path;
    one[0].m_start = 1000;
    one[0].m_stop = 30000;
    // Usable only at divisor 27: the tries run 0, 90, 81, ..., 27 and stop there.
    CScriptedEstimator late([](const CScriptedEstimator::SCall& c) {
        return c.divisor == 27 ? PitchEstimate{KeyHz(64), 0.9f} : PitchEstimate{KeyHz(64), 0.5f};
    });
    // The estimator is declared before its installer, so it is destroyed after it and stays valid
    // for as long as it is installed.
    Kivo::TScopedService<IPitchEstimator> installlate(late);
    const CImporterAudio importer = MakeImporter(Mode(EImportMode::kAuto));
    importer.EstimateRootKeys(one, 10);
    std::vector<unsigned> divisors;
    for (const auto& c : late.calls) {
        divisors.push_back(c.divisor);
        // Every try gets the range from start to stop of the segment; the retries differ in the
        // divisor alone.
        EXPECT_EQ(c.first, 1000);
        EXPECT_EQ(c.last, 30000);
    }
    // After the first try with 0 the divisor falls in steps of 9 from 90. Confidence 0.5 is turned
    // down each time, and the 0.9 at 27 ends the series before 18 and 9 are tried.
    EXPECT_EQ(divisors, (std::vector<unsigned>{0, 90, 81, 72, 63, 54, 45, 36, 27}));
    EXPECT_EQ(one[0].m_rootKey, 64);
    EXPECT_FLOAT_EQ(one[0].m_confidence, 0.9f);
    EXPECT_FALSE(one[0].m_pitchFailed);
    // The key rule: confidence at least 0.85 and a key on the keyboard.
    struct SCase {
        // The table tests both sides of each limit: 0.85 passes and 0.84 fails, keys 17 and 108
        // pass, 16 and 109 fail. Zero and negative frequencies fail even with full confidence. A
        // factor of 1.02 is about a third of a semitone, which still rounds to key 60.
        double hz;
        float confidence;
        int key;  // -1: no key
    } cases[] = {{KeyHz(60), 0.85f, 60}, {KeyHz(60), 0.84f, -1}, {KeyHz(17), 0.99f, 17}, {KeyHz(16), 0.99f, -1},
                 {KeyHz(108), 0.99f, 108}, {KeyHz(109), 0.99f, -1}, {0.0, 1.0f, -1}, {-5.0, 1.0f, -1},
                 {KeyHz(60) * 1.02, 0.9f, 60}};
    for (const SCase& c : cases) {
        CScriptedEstimator fixed([&c](const CScriptedEstimator::SCall&) { return PitchEstimate{c.hz, c.confidence}; });
        Kivo::TScopedService<IPitchEstimator> installfixed(fixed);
        // A new segment for each case, so a key or failure flag from one case cannot pass for the
        // result of the next.
        SImportSegment seg;
        seg.m_path = path;
        EXPECT_EQ(CImporterAudio::EstimateRootKey(file, seg, 0), c.key >= 0) << c.hz;
        EXPECT_EQ(seg.m_rootKey, c.key);
        EXPECT_EQ(seg.m_pitchFailed, c.key < 0);
    }
}

TEST(ImporterAudio, WarningValuesOfFailedEstimatesAndDuplicates)
{
    CScratchDir dir;
    SImportSeams seams;
    const std::string path = WriteBursts(dir, "w.wav", 44100, {{1000, 30000, 9000}});
    CScriptedEstimator never([](const CScriptedEstimator::SCall&) { return PitchEstimate{}; });
    Kivo::TScopedService<IPitchEstimator> installnever(never);
    SImportSettings s = Mode(EImportMode::kAuto);
    // With pitch detection on, Analyse runs the estimates itself; the test never calls
    // EstimateRootKeys.
    s.m_detectPitch = true;
    CImporterAudio importer = MakeImporter(s);
    CProject project;
    std::vector<SImportSegment> found;
    ASSERT_EQ(importer.Analyse(path, project, found), 0);
    ASSERT_EQ(found.size(), 1u);
    // The first try and ten retries: when no estimate is usable, the whole series is run before
    // the segment is marked as failed.
    EXPECT_EQ(never.calls.size(), 11u);
    EXPECT_TRUE(found[0].m_pitchFailed);
    EXPECT_FALSE(found[0].m_hasRootKey);
    SImportSegment duplicate = found[0];
    // The copy keeps the markers but drops the failure flag, so the warning value 2 below can only
    // come from the duplicate flag.
    duplicate.m_pitchFailed = false;
    duplicate.m_isDuplicate = true;
    duplicate.SetRoot(70, 1.0f);
    SImportSegment plain = duplicate;
    plain.m_isDuplicate = false;
    plain.SetRoot(72, 1.0f);
    EXPECT_EQ(importer.ImportSegment(found[0], project), 0);
    EXPECT_EQ(importer.ImportSegment(duplicate, project), 0);
    EXPECT_EQ(importer.ImportSegment(plain, project), 0);
    const auto rows = Strokes(project);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, 60);  // no root key: the start key
    // A failed pitch gives 1, a duplicate 2 and neither of them 0. The rows are read by position,
    // which works because the keys 60, 70 and 72 rise in the order of the imports.
    EXPECT_EQ(rows[0].Int(kStrokeStrokeWarnInfo), 1);
    EXPECT_EQ(rows[1].Int(kStrokeStrokeWarnInfo), 2);
    EXPECT_EQ(rows[2].Int(kStrokeStrokeWarnInfo), 0);
    // Not split: the whole file, the loop start at most one second after the start.
    EXPECT_EQ(rows[0].Get(kStrokeBegin), 0.0);
    EXPECT_EQ(rows[0].Get(kStrokeEnd), 44100.0);
}
