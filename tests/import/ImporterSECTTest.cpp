// The section importer: "sect" tables of WAV files become strokes of one key, damaged tables
// never read outside their chunk.
#include <gtest/gtest.h>

#include <climits>

#include "import/ImporterSECT.h"
#include "import/SectBlock.h"
#include "tests/import/ImportFixtures.h"

using namespace VaskTest;
using namespace Project;

namespace {

constexpr int32_t kFrames = 44100 * 2;

std::string WriteSect(const CScratchDir& dir, const std::string& name, const std::vector<SSectChunkSpec>& chunks)
{
    WriteBytes(dir / name, MakeSectWav(std::vector<int32_t>(kFrames, 100), 1, 16, 44100, chunks));
    return (dir / name).string();
}

std::unique_ptr<CImporter> SectImporter(const SImportSettings& settings, IImportProgress* progress = nullptr)
{
    auto importer = CImporter::Create(2);
    importer->Init(settings);
    importer->SetProgress(progress);
    return importer;
}

SImportSettings Section(EImportMode mode = EImportMode::kSingle)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_startKey = 50;
    return s;
}

}  // namespace

TEST(ImporterSECT, EntriesBecomeStrokesOfOneKey)
{
    CScratchDir dir;
    SImportSeams seams;
    SSectChunkSpec first;
    first.m_reference = 1000;
    first.m_decayA = 4410;
    first.m_decayB = 8820;
    first.m_entries = {
        {10000, 20000, 19000, 30000, 40000, 1000, 1},  // looped, at the reference level
        {1000, 2000, 2000, 3000, 5000, 500, 0},        // no loop, half the reference level
        {40000, 45000, 44000, 45000, 50000, 2000, 1},  // loop end = loop start
        {50000, 60000, 59000, 70000, kFrames + 1, 1000, 1},  // beyond the audio
        {60000, 61000, 60500, 62000, 70000, 250, 1},   // imported after the skipped one
    };
    SSectChunkSpec second;
    second.m_reference = 2000;
    second.m_entries = {{70000, 71000, 70000, 72000, 80000, 2000, 1}};
    const std::string path = WriteSect(dir, "Strings_C4.wav", {first, second});
    SImportSettings s = Section();
    s.m_rootFromName = true;
    CRecordingProgress progress;
    CProject project;
    EXPECT_EQ(SectImporter(s, &progress)->ImportFile(path, project), 0);
    const auto rows = Strokes(project);
    ASSERT_EQ(rows.size(), 5u);
    for (const SStrokeRow& r : rows)
        EXPECT_EQ(r.key, 60);
    auto find = [&rows](double start) {
        for (const SStrokeRow& r : rows)
            if (r.Get(kStrokeStart) == start)
                return r;
        ADD_FAILURE() << start;
        return rows[0];
    };
    const SStrokeRow looped = find(10000);
    EXPECT_EQ(looped.Get(kStrokeBegin), 10000 - 2205.0);
    EXPECT_EQ(looped.Get(kStrokeStop), 40000.0);
    EXPECT_EQ(looped.Get(kStrokeEnd), 40000.0);
    EXPECT_EQ(looped.Int(kStrokeLoopEnabled), 1);
    EXPECT_EQ(looped.Get(kStrokeLoopStart), 20000.0);
    EXPECT_EQ(looped.Get(kStrokeLoopLengthLong), 10000.0);
    EXPECT_EQ(looped.Get(kStrokeLoopXFadeLengthLong), 11000.0);
    EXPECT_DOUBLE_EQ(looped.Get(kStrokeLoopDecay), (4410.0 + 8820.0) * 0.5 / 44100.0);
    EXPECT_EQ(looped.Int(kStrokeStrength), 0);
    EXPECT_EQ(looped.Int(kStrokeFileID), project.FindMediaFile(path)->GetId());
    const SStrokeRow plain = find(1000);
    EXPECT_EQ(plain.Get(kStrokeBegin), 0.0);  // the 50 ms pre-roll stops at frame 0
    EXPECT_EQ(plain.Int(kStrokeLoopEnabled), 0);
    // The default loop start (frame 0) would pull the start back: the unused loop is the
    // last quarter, and the markers stay where the table put them.
    EXPECT_EQ(CStroke().GetNumber(kStrokeLoopStart), 0.0);
    EXPECT_EQ(plain.Get(kStrokeStop), 5000.0);
    EXPECT_EQ(plain.Get(kStrokeLoopStart), 4000.0);
    EXPECT_EQ(plain.Get(kStrokeLoopLengthLong), 1000.0);
    EXPECT_EQ(plain.Int(kStrokeStrength), -6020);
    const SStrokeRow empty = find(40000);
    EXPECT_EQ(empty.Get(kStrokeLoopLengthLong), 0.0);
    EXPECT_EQ(empty.Get(kStrokeLoopXFadeLengthLong), 0.0);
    EXPECT_EQ(find(60000).Int(kStrokeStrength), -12041);
    EXPECT_EQ(find(70000).Int(kStrokeStrength), 0);
    EXPECT_EQ(progress.messages, std::vector<wxString>{"WARNING: SECT-data seems corrupt"});
    EXPECT_EQ(progress.percents, (std::vector<int32_t>{0, 0, 20, 40, 60, 80, 0, 100}));
    EXPECT_TRUE(seams.prompt.m_boxes.empty());
}

TEST(ImporterSECT, MediaFileAndEarlierStrokes)
{
    CScratchDir dir;
    SImportSeams seams;
    SSectChunkSpec table;
    table.m_entries = {{1000, 2000, 2000, 3000, 5000, 1000, 1}, {6000, 7000, 7000, 8000, 9000, 1000, 1}};
    const std::string path = WriteSect(dir, "s.wav", {table});
    CProject project;
    // No "sect" chunk: no stroke, the media file is added.
    const std::string bare = WriteSect(dir, "bare.wav", {});
    EXPECT_EQ(SectImporter(Section())->ImportFile(bare, project), 0);
    EXPECT_EQ(project.GetMediaFileCount(), 1);
    EXPECT_TRUE(Strokes(project).empty());
    // Twice: only the second import's strokes; kAdd keeps them.
    EXPECT_EQ(SectImporter(Section())->ImportFile(path, project), 0);
    EXPECT_EQ(Strokes(project).size(), 2u);
    EXPECT_EQ(SectImporter(Section())->ImportFile(path, project), 0);
    EXPECT_EQ(Strokes(project).size(), 2u);
    EXPECT_EQ(SectImporter(Section(EImportMode::kAdd))->ImportFile(path, project), 0);
    EXPECT_EQ(Strokes(project).size(), 2u);
    // A table with no valid entry leaves the earlier strokes alone.
    SSectChunkSpec broken;
    broken.m_entries = {{-5, 0, 0, 0, 100, 1000, 0}};
    WriteSect(dir, "s.wav", {broken});
    EXPECT_EQ(SectImporter(Section())->ImportFile(path, project), 0);
    EXPECT_EQ(Strokes(project).size(), 2u);
    EXPECT_EQ(project.GetMediaFileCount(), 2);
}

TEST(ImporterSECT, UnopenableFiles)
{
    CScratchDir dir;
    SImportSeams seams;
    CProject project;
    const std::string missing = (dir / "missing.wav").string();
    EXPECT_EQ(SectImporter(Section())->ImportFile(missing, project), 6);
    // A RIFF form without "fmt " and "data": the chunk layer opens it, the WAV layer does not.
    std::vector<unsigned char> form = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    WriteBytes(dir / "form.wav", form);
    EXPECT_EQ(SectImporter(Section())->ImportFile((dir / "form.wav").string(), project), 3);
    ASSERT_EQ(seams.prompt.m_boxes.size(), 2u);
    for (const auto& box : seams.prompt.m_boxes) {
        EXPECT_EQ(box.m_title, "Unable to open audio file");
        EXPECT_EQ(box.m_style, wxOK | wxICON_ERROR);
    }
    EXPECT_EQ(seams.prompt.m_boxes[0].m_text, "Unable to open " + missing + ".");
    EXPECT_EQ(project.GetMediaFileCount(), 0);
}

TEST(ImporterSECT, BrokenTablesStayInsideTheirChunk)
{
    SSectSpec valid{1000, 2000, 2000, 3000, 5000, 1000, 1};
    struct SCase {
        const char* name;
        int32_t count;
        size_t entries;
        int64_t dataSize;
        size_t expected;
    } cases[] = {
        {"count 300 in 100 bytes", 300, 0, 100, 0},
        {"count 300 in a full block", 300, 260, -1, 250},
        {"negative count", -4, 3, -1, 0},
        {"count beyond the entries held", 5, 2, 300 + 2 * 44 + 10, 2},
        {"empty chunk", 3, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSectChunkSpec spec;
        spec.m_count = c.count;
        spec.m_entries.assign(c.entries, valid);
        spec.m_dataSize = c.dataSize;
        const std::vector<unsigned char> data = MakeSectChunk(spec);
        // An exact-size copy, so that the sanitizers see any read past it.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size() + 1]);
        std::copy(data.begin(), data.end(), exact.get());
        EXPECT_EQ(ParseSectBlock(exact.get(), data.size()).m_entries.size(), c.expected);

        CScratchDir dir;
        SImportSeams seams;
        CProject project;
        const std::string path = WriteSect(dir, "b.wav", {spec});
        EXPECT_EQ(SectImporter(Section())->ImportFile(path, project), 0);
        EXPECT_EQ(Strokes(project).size(), std::min<size_t>(c.expected, 16));
    }
    // Entries outside the audio or with a loop outside the sample are skipped with the warning.
    const SSectSpec bad[] = {
        {-1, 0, 0, 10, 100, 1000, 0},        // negative start
        {500, 500, 500, 500, 400, 1000, 0},  // stop before start
        {500, 500, 500, 500, 500, 1000, 0},  // stop at the start
        {500, 400, 400, 450, 900, 1000, 1},  // loop before the start
        {500, 600, 600, 950, 900, 1000, 1},  // loop past the stop
        {500, 700, 700, 650, 900, 1000, 1},  // loop end before its start
    };
    for (const SSectSpec& e : bad)
        EXPECT_FALSE(IsValidSectEntry({e.m_start, e.m_loopStart, e.m_crossFadeStart, e.m_loopEnd, e.m_stop,
                                       e.m_level, e.m_loop != 0},
                                      kFrames));
    CScratchDir dir;
    SImportSeams seams;
    SSectChunkSpec spec;
    spec.m_entries.assign(std::begin(bad), std::end(bad));
    spec.m_entries.push_back(valid);
    CRecordingProgress progress;
    CProject project;
    EXPECT_EQ(SectImporter(Section(), &progress)->ImportFile(WriteSect(dir, "w.wav", {spec}), project), 0);
    EXPECT_EQ(Strokes(project).size(), 1u);
    EXPECT_EQ(progress.messages.size(), 6u);
}

TEST(ImporterSECT, LevelsWithoutALogarithmGetTheLowestStrength)
{
    CScratchDir dir;
    SImportSeams seams;
    SSectChunkSpec zeroReference;
    zeroReference.m_reference = 0;
    zeroReference.m_entries = {{1000, 2000, 2000, 3000, 5000, 1000, 1}};
    SSectChunkSpec levels;
    levels.m_entries = {{1000, 2000, 2000, 3000, 5000, 0, 1}, {6000, 7000, 7000, 8000, 9000, -30, 1}};
    CProject project;
    EXPECT_EQ(SectImporter(Section())->ImportFile(WriteSect(dir, "z.wav", {zeroReference, levels}), project), 0);
    const auto rows = Strokes(project);
    ASSERT_EQ(rows.size(), 3u);
    for (const SStrokeRow& r : rows)
        EXPECT_EQ(r.Int(kStrokeStrength), INT32_MIN);
}
