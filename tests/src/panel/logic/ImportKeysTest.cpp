// The manual import's keys: interval list positions, the run of root keys that presets the
// dialog, and the single-file analysis of a take that sox makes.
#include <gtest/gtest.h>

#include <optional>

#include "audio/Pitch.h"
#include "import/Importer.h"
#include "kivo/app/Services.h"
#include "project/Project.h"
#include "src/panel/logic/ImportKeys.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the translation between interval codes and list positions, the detection of a regular run
// in the root keys of imported pieces, and the analysis that feeds such a run to the dialog.
// Pieces() builds segments with or without a root key, so the detection can be tried without
// audio. The later tests go through real files: a take with three notes must come out as a
// detected run, and a broken file must report failure with nothing detected.
std::vector<SImportSegment> Pieces(const std::vector<std::optional<int>>& keys)
{
    std::vector<SImportSegment> pieces;
    for (const std::optional<int>& key : keys) {
        SImportSegment piece;
        // An empty optional leaves the segment without a root, which must make the whole detection
        // fail.
        if (key)
            piece.SetRoot(*key, 0.9f);
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace

TEST(ImportKeys, CodesAndListPositions)
{
    struct SCase {
        int code;
        int position;
    };
    // Only the first two entries differ from their position: code 1 is at position 0 and code 23
    // at position 1. From 2 on, code and position are equal.
    const SCase cases[] = {{1, 0}, {23, 1}, {2, 2}, {3, 3}, {7, 7}, {12, 12}};
    for (const SCase& c : cases) {
        EXPECT_EQ(c.position, ImportKeys::PositionOfCode(c.code)) << c.code;
        EXPECT_EQ(c.code, ImportKeys::CodeOfPosition(c.position)) << c.position;
    }
    // Codes of an analysis have no entry: their positions fall outside the list.
    for (int code : {24, -5, 0}) {
        // 24 and -5 are results the key detection can give, for black keys and for falling
        // fourths. Either side of the list counts as outside, so a caller must check both bounds.
        const int position = ImportKeys::PositionOfCode(code);
        EXPECT_TRUE(position < 0 || position >= ImportKeys::kIntervalEntries) << code;
    }
    EXPECT_EQ("1 semi", ImportKeys::EntryText(0));
    EXPECT_EQ("White Keys", ImportKeys::EntryText(1));
    EXPECT_EQ("2 semi", ImportKeys::EntryText(2));
    EXPECT_EQ("12 semi", ImportKeys::EntryText(12));
}

TEST(ImportKeys, DetectKeySequence)
{
    struct SCase {
        const char* what;
        std::vector<std::optional<int>> keys;
        bool found;
        int start;
        int interval;
    };
    // Equal steps are tried before key colours: 60, 62, 64 gives step 2 although all three are
    // white. 62, 64, 65, 67 has steps 2, 1, 2 and falls back to white keys, while 60, 61, 65 has
    // uneven steps and mixed colours, so it is no run.
    const SCase cases[] = {
        {"rising whole tones", {48, 50, 52}, true, 48, 2},
        {"falling fourths", {60, 55, 50}, true, 60, -5},
        {"D E F G: white keys", {62, 64, 65, 67}, true, 62, 23},
        {"C# D# F#: black keys", {61, 63, 66}, true, 61, 24},
        {"C D E: equal steps win over white keys", {60, 62, 64}, true, 60, 2},
        {"one piece keeps the interval", {57}, true, 57, 23},
        {"duplicate key", {60, 62, 60}, false, 36, 23},
        {"a piece without a root key", {60, std::nullopt, 64}, false, 36, 23},
        {"no run", {60, 61, 65}, false, 36, 23},
        {"white key start, black key follows", {60, 61, 63}, false, 36, 23},
        {"no pieces", {}, false, 36, 23},
    };
    for (const SCase& c : cases) {
        // Both variables are passed in and out. A failed detection must leave 36 and 23 as they
        // were, and a single piece replaces the start alone.
        int start = 36;
        int interval = 23;
        EXPECT_EQ(c.found, ImportKeys::DetectKeySequence(Pieces(c.keys), start, interval)) << c.what;
        EXPECT_EQ(c.start, start) << c.what;
        EXPECT_EQ(c.interval, interval) << c.what;
    }
}

TEST(ImportKeys, SingleFileSettings)
{
    const SImportSettings s = ImportKeys::SingleFileSettings();
    EXPECT_EQ(int32_t(EImportMode::kSplit), s.m_mode);
    EXPECT_FALSE(s.m_rootFromName);
    EXPECT_TRUE(s.m_detectPitch);
    EXPECT_NE(0, s.m_exactCut);
    EXPECT_TRUE(s.m_keyFlag);
    EXPECT_EQ(0, s.m_importerKind);
    EXPECT_FALSE(s.m_enableLoop);
    // Everything else keeps its default.
    const SImportSettings d;
    EXPECT_EQ(d.m_startKey, s.m_startKey);
    EXPECT_EQ(d.m_keyInterval, s.m_keyInterval);
    EXPECT_EQ(d.m_thresholdDb, s.m_thresholdDb);
    EXPECT_EQ(d.m_continuous, s.m_continuous);
    EXPECT_EQ(d.m_allowTwoSegments, s.m_allowTwoSegments);
}

// Three sine notes C3, D3, E3 with a second of silence between them.
TEST(ImportKeys, AnalysesAThreeNoteTake)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    const std::string path = (dir / "take.wav").string();
    // The colons chain the notes and gaps into one file, the gaps being sines at volume 0. The
    // three frequencies are keys 48, 50 and 52, hence the start of 48 and the interval of 2
    // expected below.
    ASSERT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 1 -t wavpcm '" + path +
                                 "' synth 0.8 sine 130.81 : synth 1 sine 0 vol 0 : synth 0.8 sine 146.83 : "
                                 "synth 1 sine 0 vol 0 : synth 0.8 sine 164.81 vol 0.7"));
    // Declared before the scoped service that refers to it, so it is destroyed after it.
    NAudio::CFftPitchEstimator pitch;
    Kivo::TScopedService<IPitchEstimator> installPitch(pitch);
    Project::CProject project;
    const ImportKeys::SSingleFile analysis = ImportKeys::AnalyseSingleFile(wxString::FromUTF8(path), project);
    EXPECT_EQ(kImportSuccess, analysis.m_result);
    ASSERT_EQ(3u, analysis.m_pieces.size());
    EXPECT_TRUE(analysis.m_multiSample);
    EXPECT_TRUE(analysis.m_detected);
    EXPECT_EQ(48, analysis.m_start);
    EXPECT_EQ(2, analysis.m_interval);
}

TEST(ImportKeys, UnreadableFileKeepsTheDefaults)
{
    VaskTest::CScratchDir dir;
    const std::string path = (dir / "broken.wav").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        // The text begins like a WAV header but has no valid chunks after it, so the file exists
        // and opens but cannot be read as audio.
        std::fputs("RIFF not really", f);
        // Closing flushes the buffered text to disk before the analysis opens the file.
        std::fclose(f);
    }
    Project::CProject project;
    const ImportKeys::SSingleFile analysis = ImportKeys::AnalyseSingleFile(wxString::FromUTF8(path), project);
    EXPECT_NE(kImportSuccess, analysis.m_result);
    EXPECT_FALSE(analysis.m_multiSample);
    EXPECT_FALSE(analysis.m_detected);
}
