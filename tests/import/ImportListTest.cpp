// The import input list: file limits, folders, modes, key assignment, duplicates, cancel and
// the results of runs with failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/ImportList.h"
#include "import/Importer.h"
#include "tests/import/ImportFixtures.h"
#include "tests/support/NumberedName.h"

using namespace VaskTest;
using namespace Project;

namespace {

// The fields are filled into a plain object first, and Assign then carries them over together with
// the progress sink, which may be null.
SImportSettings Settings(EImportMode mode, IImportProgress* progress, int startKey = 60, int interval = 1)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_startKey = startKey;
    s.m_keyInterval = interval;
    SImportSettings out;
    out.Assign(s, progress);
    return out;
}

// A one-note file: 0.5 s of a burst after 0.1 s of silence.
std::string Note(const CScratchDir& dir, const std::string& name)
{
    // 44100 is the length of the whole file in samples and the burst runs from 4410 to 26460. The
    // selection case in the last test relies on these positions.
    return WriteBursts(dir, name, 44100, {{4410, 26460, 9000}});
}

wxArrayString Paths(const std::vector<std::string>& paths)
{
    wxArrayString out;
    for (const std::string& p : paths)
        out.Add(wxString::FromUTF8(p));
    return out;
}

SImportSegment Keyed(int key, float confidence)
{
    // A negative key leaves the segment without a root, and the confidence is then ignored.
    SImportSegment s;
    if (key >= 0)
        s.SetRoot(key, confidence);
    return s;
}

}  // namespace

TEST(ImportList, TooManyFilesAreCutWithOneBox)
{
    CScratchDir dir;
    SImportSeams seams;
    CRecordingProgress progress;
    SImportSettings s = Settings(EImportMode::kAdd, &progress);
    s.m_importerKind = 0;
    wxArrayString files;
    for (int i = 0; i < 1473; ++i)
        files.Add(wxString::Format("%s/f%04d.wav", dir.Path().string(), i));
    CProject project;
    // None of the files exists, so the 1472 that remain after the cut fail to open; the result 3
    // stands for that failure.
    EXPECT_EQ(ImportList(s).AddFiles(files, project), 3);
    ASSERT_EQ(seams.prompt.m_boxes.size(), 1473u);  // the limit box, then one per missing file
    EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Max number of input files");
    EXPECT_EQ(seams.prompt.m_boxes[0].m_text,
              "Maximum number of input files is 1472.\nThe exceeding files will be ignored.");
    EXPECT_EQ(seams.prompt.m_boxes[0].m_style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(seams.prompt.m_boxes.back().m_text, "Unable to open " + files[1471] + ".");
}

TEST(ImportList, Folders)
{
    CScratchDir dir;
    SImportSeams seams;
    CRecordingProgress progress;
    CProject project;
    std::filesystem::create_directory(dir / "empty");
    EXPECT_EQ(ImportList(Settings(EImportMode::kAdd, &progress)).AddFolder((dir / "empty").string(), project), 0);
    EXPECT_TRUE(seams.prompt.m_boxes.empty());

    std::filesystem::create_directories(dir / "set" / "deep");
    // The content is valid WAV whatever the name, so what gets left out is left out by name. The
    // search goes into subfolders, and notes.txt, ._e.wav and Thumbs.db are passed over without a
    // box.
    for (const char* name : {"a.wav", "b.WAV", "deep/c.Aif", "d.aiff", "notes.txt", "._e.wav", "Thumbs.db"})
        Note(dir, std::string("set/") + name);
    EXPECT_EQ(ImportList(Settings(EImportMode::kAdd, &progress)).AddFolder((dir / "set").string(), project), 3);
    std::vector<std::string> names;
    for (auto m = project.MediaFileBegin(); m != project.MediaFileEnd(); ++m)
        names.push_back(std::string(wxFileName((**m).GetFullName()).GetFullName().utf8_str()));
    std::sort(names.begin(), names.end());
    // c.Aif and d.aiff hold WAV data: they are collected, and their format check fails.
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.WAV"}));
    ASSERT_EQ(seams.prompt.m_boxes.size(), 2u);
    EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Unable to open audio file");
    // kAdd only registers media files; it places no strokes.
    EXPECT_TRUE(Strokes(project).empty());
}

TEST(ImportList, SplitAnalysesTheFirstFileOnly)
{
    CScratchDir dir;
    SImportSeams seams;
    CRecordingProgress progress;
    const std::string take = WriteBursts(
        dir, "take.wav", 44100 * 5, {{22050, 44100, 12000}, {66150, 88200, 12000}, {110250, 132300, 12000}});
    CProject project;
    // The missing files would bring up boxes if they were opened, so the empty box list below
    // shows that they are not touched.
    const wxArrayString files = Paths({take, (dir / "gone1.wav").string(), (dir / "gone2.wav").string()});
    EXPECT_EQ(ImportList(Settings(EImportMode::kSplit, &progress, 40, 2)).AddFiles(files, project), 0);
    // Three bursts in the take become three samples, placed from key 40 in steps of 2.
    EXPECT_EQ(Keys(project), (std::vector<int>{40, 42, 44}));
    EXPECT_TRUE(seams.prompt.m_boxes.empty());
    EXPECT_EQ(project.GetFocusNoteKey(), 40);
}

TEST(ImportList, DuplicateNamesAreReportedAndStillImported)
{
    CScratchDir dir;
    SImportSeams seams;
    seams.shell.m_state = false;  // busy while the run goes on
    CRecordingProgress progress;
    SImportSettings s = Settings(EImportMode::kSingle, &progress);
    // The root comes from the note in the file name: C4 is 60 and D4 is 62. x.wav names no note
    // and goes to the start key, 60, making three strokes there.
    s.m_rootFromName = true;
    s.m_stayOnKey = false;
    const wxArrayString files = Paths({Note(dir, "Strings_C4.wav"), Note(dir, "Strings-C4.wav"),
                                       Note(dir, "Strings_D4.wav"), Note(dir, "Strings D4.wav"), Note(dir, "x.wav")});
    CProject project;
    EXPECT_EQ(ImportList(s).AddFiles(files, project), 0);
    ASSERT_EQ(seams.prompt.m_boxes.size(), 1u);
    EXPECT_EQ(seams.prompt.m_boxes[0].m_title, "Input file duplicates");
    EXPECT_EQ(seams.prompt.m_boxes[0].m_text, "Input file duplicates was found for zone: C4 (2 files), D4 (2 files).\n\n"
                                          "Samples will not be added from the duplicates.");
    EXPECT_EQ(seams.prompt.m_boxes[0].m_style, wxOK | wxICON_INFORMATION);
    // The run sets the cursor state once, back to the busy state it found, and not to idle.
    EXPECT_EQ(seams.shell.calls, std::vector<bool>{false});
    EXPECT_EQ(Keys(project), (std::vector<int>{60, 60, 60, 62, 62}));
    EXPECT_EQ(progress.percents, (std::vector<int32_t>{0, 20, 40, 60, 80, 100}));
}

TEST(ImportList, ManualKeysOnWhiteAndBlackKeys)
{
    CScratchDir dir;
    SImportSeams seams;
    CRecordingProgress progress;
    const wxArrayString files =
        Paths({Note(dir, "a.wav"), Note(dir, "b.wav"), Note(dir, "c.wav"), Note(dir, "d.wav")});
    // Intervals 23 and 24 are not distances: 23 walks the white keys and 24 the black ones,
    // beginning at the first fitting key from the start upwards, so 60 with 24 begins at 61 and 61
    // with 23 at 62. An interval of 2 counts plain semitones.
    struct SCase {
        int start, interval;
        std::vector<int> keys;
    } cases[] = {{60, 23, {60, 62, 64, 65}}, {60, 24, {61, 63, 66, 68}}, {61, 23, {62, 64, 65, 67}},
                 {60, 2, {60, 62, 64, 66}}};
    for (const SCase& c : cases) {
        CProject project;
        EXPECT_EQ(ImportList(Settings(EImportMode::kManual, &progress, c.start, c.interval)).AddFiles(files, project), 0);
        EXPECT_EQ(Keys(project), c.keys) << c.interval;
        EXPECT_EQ(project.GetFocusNoteKey(), c.keys[0]);
    }
    // No sample left: nothing to focus, and the first failure is the result.
    CProject project;
    EXPECT_EQ(ImportList(Settings(EImportMode::kManual, &progress)).AddFiles(Paths({(dir / "gone.wav").string()}), project),
              3);
    EXPECT_TRUE(Strokes(project).empty());
}

TEST(ImportList, AutoPlacesDuplicatesOnTheNearestFreeKey)
{
    CScratchDir dir;
    SImportSeams seams;
    // Both takes are heard as key 60, so they compete for the one place left there.
    CScriptedEstimator c4([](const CScriptedEstimator::SCall&) { return PitchEstimate{KeyHz(60), 0.95f}; });
    Kivo::TScopedService<IPitchEstimator> installc4(c4);
    CRecordingProgress progress;
    SImportSettings s = Settings(EImportMode::kAuto, &progress);
    s.m_detectPitch = true;
    CProject project;
    // Fifteen strokes at key 60 already: room for one more.
    const std::string filler = Note(dir, "filler.wav");
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(ImportList(Settings(EImportMode::kSingle, &progress)).AddFiles(Paths({filler}), project), 0);
    const wxArrayString files = Paths({Note(dir, "take 1.wav"), Note(dir, "take 2.wav")});
    // The second take finds key 60 full with 16 strokes and moves to 61. Its stroke is kept, yet
    // the run answers 7 and the stroke carries warning value 2.
    EXPECT_EQ(ImportList(s).AddFiles(files, project), 7);
    const auto rows = Strokes(project);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[15].key, 60);
    EXPECT_EQ(rows[15].Int(kStrokeStrokeWarnInfo), 0);
    EXPECT_EQ(rows[16].key, 61);
    EXPECT_EQ(rows[16].Int(kStrokeStrokeWarnInfo), 2);
    EXPECT_EQ(project.GetFocusNoteKey(), 60);
}

TEST(ImportList, AssignmentOrderAndConfidence)
{
    CScratchDir dir;
    SImportSeams seams;
    CProject project;
    SImportSettings s = Settings(EImportMode::kAuto, nullptr, 40);
    auto importer = CImporter::Create(0);
    importer->Init(s);
    const std::string note = Note(dir, "n.wav");
    std::vector<SImportSegment> segments = {Keyed(-1, 0.0f), Keyed(50, 0.9f), Keyed(-1, 0.0f)};
    for (SImportSegment& seg : segments)
        seg.m_path = note;
    // A segment whose pitch detection failed is given a key by counting, just like one that has no
    // key.
    segments[2].m_pitchFailed = true;
    EXPECT_EQ(ImportList(s).AssignSegments(project, *importer, segments), 0);
    ASSERT_EQ(segments.size(), 3u);
    // Assigning reorders the list: the two keyless segments come first and count up from the start
    // key, 40 and 41, and the detected 50 moves to the end. An index taken before the call no
    // longer fits.
    EXPECT_EQ(segments[0].m_rootKey, 40);
    EXPECT_EQ(segments[1].m_rootKey, 41);
    EXPECT_EQ(segments[2].m_rootKey, 50);
    // A counted key gets confidence 1, while a detected one keeps its own 0.9.
    EXPECT_EQ(segments[0].m_confidence, 1.0f);
    EXPECT_EQ(segments[2].m_confidence, 0.9f);
    EXPECT_EQ(Keys(project), (std::vector<int>{40, 41, 50}));
}

TEST(ImportList, KeysNeverGoBelowTheKeyboard)
{
    struct SCase {
        int start, interval;
        std::vector<int> keys;  // -1: no root key
    } cases[] = {{15, 1, {-1, -1, 17, 18}}, {18, -1, {18, 17, -1, -1}}, {60, 1, {60, 61, 62, 63}}};
    // Key 17 is the lowest. From 15 upwards the first two steps give 15 and 16 and stay keyless,
    // but the counting goes on, so the third segment gets 17. From 18 downwards 16 and 15 are lost
    // in the same way.
    for (const SCase& c : cases) {
        std::vector<SImportSegment> segments(4);
        ImportList(Settings(EImportMode::kManual, nullptr, c.start, c.interval)).AssignKeysByInterval(segments);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(segments[i].m_rootKey, c.keys[i]) << c.start << " " << i;
            EXPECT_EQ(segments[i].m_hasRootKey, c.keys[i] >= 0);
        }
    }
    // Limiting: keys below the keyboard rise to its lowest with confidence 0; keyless stay so.
    std::vector<SImportSegment> segments = {Keyed(10, 2.0f), Keyed(-1, 0.0f), Keyed(30, 2.0f)};
    ImportList(Settings(EImportMode::kSplit, nullptr)).LimitSegments(segments);
    EXPECT_EQ(segments[0].m_rootKey, 17);
    EXPECT_EQ(segments[0].m_confidence, 0.0f);
    EXPECT_FALSE(segments[1].m_hasRootKey);
    EXPECT_EQ(segments[1].m_rootKey, -1);
    EXPECT_EQ(segments[2].m_rootKey, 30);
    // The limit on segments is 1456, lower than the 1472 for input files.
    std::vector<SImportSegment> many(1500, Keyed(40, 2.0f));
    ImportList(Settings(EImportMode::kSplit, nullptr)).LimitSegments(many);
    EXPECT_EQ(many.size(), 1456u);

    // A run from below the keyboard places its keyless samples upwards from the lowest key.
    CScratchDir dir;
    SImportSeams seams;
    const wxArrayString files = Paths({Note(dir, "a.wav"), Note(dir, "b.wav"), Note(dir, "c.wav")});
    CProject project;
    // Counting from 16 gives 16, 17 and 18. The first is off the keyboard, so its sample gets
    // another key, and the three notes end up on separate keys from 17 to 19.
    EXPECT_EQ(ImportList(Settings(EImportMode::kManual, nullptr, 16, 1)).AddFiles(files, project), 0);
    EXPECT_EQ(Keys(project), (std::vector<int>{17, 18, 19}));
    // Keys past the top fail on their own key and find the nearest free keys below.
    CProject top;
    // 107 and 108 are taken as asked. The third would be 109, above the top, and since 108 and 107
    // are occupied it lands on 106; the run still reports the refusal as 8.
    EXPECT_EQ(ImportList(Settings(EImportMode::kManual, nullptr, 107, 1)).AddFiles(files, top), 8);
    EXPECT_EQ(Keys(top), (std::vector<int>{106, 107, 108}));
}

TEST(ImportList, FailuresCancelAndRunsWithoutASink)
{
    CScratchDir dir;
    SImportSeams seams;
    std::vector<std::string> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Note(dir, VaskTest::NumberedName("n", i, ".wav")));
    {
        // Cancelled after the second file: result 10, two strokes stay.
        CRecordingProgress progress;
        // The sink answers false on its third call, the report of 40 made before the third file,
        // so two files are done by then.
        progress.cancelAt = 3;
        CProject project;
        EXPECT_EQ(ImportList(Settings(EImportMode::kMulti, &progress)).AddFiles(Paths(five), project), 10);
        EXPECT_EQ(Strokes(project).size(), 2u);
        EXPECT_EQ(progress.percents, (std::vector<int32_t>{0, 20, 40}));
    }
    {
        // The first file fails, the second succeeds: the first failure is the result.
        CProject project;
        SImportSettings s = Settings(EImportMode::kSingle, nullptr);
        s.m_importerKind = 0;
        // A failure doesn't stop the run: the second file is still placed, and its success doesn't
        // clear the result 3.
        EXPECT_EQ(ImportList(s).AddFiles(Paths({(dir / "gone.wav").string(), five[0]}), project), 3);
        EXPECT_EQ(Strokes(project).size(), 1u);
        // Unknown kinds: result 5 for the file, the run goes on.
        s.m_importerKind = 3;
        // notes.txt was never written, yet the result is 5 and not the 3 of a missing file, so the
        // kind is settled before the file is opened. The project is the one from above, which is
        // why the count goes from 1 to 2.
        EXPECT_EQ(ImportList(s).AddFiles(Paths({(dir / "notes.txt").string(), five[1]}), project), 5);
        EXPECT_EQ(Strokes(project).size(), 2u);
    }
    {
        // kAuto passes on the failure of a file it could not analyse.
        WriteWav(dir / "low.wav", std::vector<int32_t>(22050, 0), 1, 8, 22050);
        CProject project;
        EXPECT_EQ(ImportList(Settings(EImportMode::kAuto, nullptr)).AddFiles(Paths({(dir / "low.wav").string(), five[2]}),
                                                                        project),
                  5);
        EXPECT_EQ(Strokes(project).size(), 1u);
    }
    {
        // A selection import places its one sample and answers 0.
        CProject project;
        SImportSettings s = Settings(EImportMode::kSelection, nullptr);
        s.m_selectionBegin = 4410;
        s.m_selectionEnd = 26460;
        // The selection covers exactly the burst of the note, so the stroke starts at 4410.
        EXPECT_EQ(ImportList(s).AnalyseFile(five[3], project), 0);
        const auto rows = Strokes(project);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Get(kStrokeStart), 4410.0);
        // The tail carries the loop (halfway through 4410..44100, a quarter of it long) past the
        // selection's end: the stop lies at the loop's end.
        EXPECT_EQ(rows[0].Get(kStrokeLoopStart), 24255.0);
        // 4410..44100 is 39690 long: half of it added to 4410 gives 24255, and a quarter, 9922.5,
        // added to that gives 34177.5, beyond the selection's end at 26460.
        EXPECT_EQ(rows[0].Get(kStrokeStop), 34177.5);
    }
}
