// The importer base: settings defaults, the factory, progress, root keys from file names,
// automatic kind detection, result texts and the pitch seam.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ImportFixtures.h"
#include "import/AudioFile.h"
#include "import/Importer.h"
#include "import/ImporterAudio.h"
#include "import/PitchSeam.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "tests/support/TestAudio.h"

namespace {

// Kind 0 is one the factory is sure to make, so the pointer is used without a null check. Only
// Init is called: the importer gets the settings but no progress sink.
std::unique_ptr<CImporter> AudioImporter(const SImportSettings& settings)
{
    auto importer = CImporter::Create(0);
    importer->Init(settings);
    return importer;
}

}  // namespace

TEST(ImportSettings, DefaultsAssignAndSegment)
{
    const SImportSettings s;
    EXPECT_FALSE(s.m_keyFlag);
    EXPECT_FALSE(s.m_rootFromName);
    EXPECT_EQ(s.m_nameRule, 2);
    EXPECT_EQ(s.m_importerKind, 3);
    EXPECT_EQ(s.m_mode, int32_t(EImportMode::kAdd));
    EXPECT_EQ(s.m_continuous, 0);
    EXPECT_TRUE(s.m_stayOnKey);
    EXPECT_EQ(s.m_startKey, 24);
    EXPECT_EQ(s.m_keyInterval, 1);
    EXPECT_EQ(s.m_thresholdDb, -45);
    EXPECT_EQ(s.m_loopLengthPercent, 25);
    EXPECT_EQ(s.m_mediaFileId, -1);
    EXPECT_EQ(s.m_defaultStrokeType, 0);
    // Read as one separator (minus, bar, space or underscore), a letter A to H in either case, an
    // optional b or #, one octave digit and an optional U, D or R. In "Strings_C4" it matches
    // "_C4"; in "ChoirC4" no separator stands before the C, so nothing matches.
    EXPECT_EQ(s.m_notePattern, "[-| |_][A-Ha-h][b#]?[0-8][UDR]?");
    EXPECT_TRUE(s.m_enableLoop);
    EXPECT_EQ(s.m_exactCut, 0);
    EXPECT_FALSE(s.m_detectPitch);
    EXPECT_FALSE(s.m_allowTwoSegments);
    EXPECT_EQ(s.m_selectionBegin, 0);
    EXPECT_EQ(s.m_selectionEnd, 0);
    EXPECT_EQ(s.m_progress, nullptr);
    // Pins the number itself, because m_mode holds the mode as a plain int32_t and not as the
    // enum.
    EXPECT_EQ(int(EImportMode::kSplit), 6);

    VaskTest::CRecordingProgress sink;
    SImportSettings source;
    source.m_startKey = 40;
    SImportSettings copy;
    copy.Assign(source, &sink);
    EXPECT_EQ(copy.m_startKey, 40);
    EXPECT_EQ(copy.m_progress, &sink);
    // Assigning settings to themselves must still replace the sink, here with none.
    copy.Assign(copy, nullptr);
    EXPECT_EQ(copy.m_progress, nullptr);

    SImportSegment seg;
    EXPECT_EQ(seg.m_rootKey, -1);
    EXPECT_FALSE(seg.m_hasRootKey);
    EXPECT_EQ(seg.m_confidence, 0.0f);
    // SetRoot sets key, confidence and flag together; until then the key is -1 and the flag says
    // there is none.
    seg.SetRoot(62, 2.0f);
    EXPECT_TRUE(seg.m_hasRootKey);
    EXPECT_EQ(seg.m_rootKey, 62);
    EXPECT_EQ(seg.m_confidence, 2.0f);
}

TEST(Importer, FactoryIdentitiesAndProgress)
{
    // Pairs of requested kind and the kind the made importer reports, -1 for a null result. Asking
    // for 1 gives an importer of kind 0, so GetKind need not equal the number passed to Create.
    const std::pair<int, int> kinds[] = {{0, 0}, {1, 0}, {2, 2}, {-1, -1}, {3, -1}, {4, -1}};
    for (const auto& [kind, made] : kinds) {
        auto importer = CImporter::Create(kind);
        if (made < 0) {
            EXPECT_EQ(importer, nullptr) << kind;
            continue;
        }
        ASSERT_NE(importer, nullptr) << kind;
        EXPECT_EQ(importer->GetKind(), made);
        EXPECT_EQ(importer->GetFormatName(), made == 0 ? "WAV/AIFF" : "SECT");
        // Before Init the importer already holds default settings, hence start key 24.
        EXPECT_EQ(importer->GetSettings().m_startKey, 24);
    }
    auto importer = CImporter::Create(0);
    EXPECT_TRUE(importer->ReportProgress(10));  // no sink
    importer->ReportMessage("nobody");
    VaskTest::CRecordingProgress sink;
    SImportSettings settings;
    settings.m_startKey = 30;
    // Self-assignment keeps start key 30 and adds the sink, so the checks after Init can tell what
    // Init took over from what it left out.
    settings.Assign(settings, &sink);
    importer->Init(settings);
    EXPECT_EQ(importer->GetSettings().m_startKey, 30);
    EXPECT_TRUE(importer->ReportProgress(10));  // Init leaves the sink unset
    EXPECT_TRUE(sink.percents.empty());
    importer->SetProgress(settings.m_progress);
    sink.cancelAt = 1;  // the next call answers "cancelled"
    EXPECT_FALSE(importer->ReportProgress(55));
    importer->ReportMessage("Reading");
    // Holds 55 alone: both reports of 10 came before SetProgress and never reached the sink. The
    // cancelled report is still recorded, and the message after it still gets through.
    EXPECT_EQ(sink.percents, std::vector<int32_t>{55});
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Reading");
}

// Root keys from names, keyboard F0..C8. Key -1: the name gives none (start key 24 used).
TEST(Importer, RootKeyFromName)
{
    const wxString defaultPattern = SImportSettings().m_notePattern;
    struct SCase {
        const char* name;
        int rule;
        const char* pattern;  // nullptr: the default
        int key;
    };
    // Under rule 2 a note gives 12 * (octave + 1) plus its semitone: C4 is 60, eb3 is 48 + 3 = 51,
    // and h counts as 11, so h2 is 36 + 11 = 47. With two notes in a name the last one wins, D4
    // over C3. C0 would be 12, below F0 at 17, so it gives none. Rule 1 reads a plain number: 0
    // and numbers too big for 32 bits give none, yet 200 passes, as that rule has no upper
    // keyboard limit.
    const SCase cases[] = {
        {"/s/Strings_C4.wav", 2, nullptr, 60},
        {"/s/Strings-eb3.wav", 2, nullptr, 51},
        {"/s/Choir h2.aif", 2, nullptr, 47},
        {"/s/Bass_Bb1.wav", 2, nullptr, 34},
        {"/s/Violin_C#4.wav", 2, nullptr, 61},
        {"/s/Choir C3 take2 D4.wav", 2, nullptr, 62},
        {"/s/Choir C3 take2 D4.wav", 2, "", 62},
        {"/s/Choir C3 take2.wav", 2, nullptr, 48},
        {"/s/Choir C3 take2.wav", 2, "", -1},
        {"/s/ChoirC4.wav", 2, nullptr, -1},
        {"/s/Choir_C9.wav", 2, nullptr, -1},
        {"/s/Low_C0.wav", 2, nullptr, -1},
        {"/s/Piano_C4U.wav", 2, nullptr, 60},
        {"/s/Piano_a3R.wav", 2, "", 57},
        {"/s/Piano_C4.wav", 2, "[-_(", -1},  // does not compile
        {"/s/Piano_C4.wav", 0, nullptr, 60},
        {"/s/Flute 72.wav", 1, nullptr, 72},
        {"/s/Flute.wav", 1, nullptr, -1},
        {"/s/Flute 0.wav", 1, nullptr, -1},
        {"/s/Flute 200.wav", 1, nullptr, 200},
        {"/s/Flute 99999999999.wav", 1, nullptr, -1},
        {"/s/Flute 99999999999999999999999.wav", 1, nullptr, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SImportSettings s;
        s.m_rootFromName = true;
        s.m_nameRule = c.rule;
        s.m_notePattern = c.pattern ? wxString(c.pattern) : defaultPattern;
        // Differs from the 0 expected with a found note, so the check on type shows which path was
        // taken.
        s.m_defaultStrokeType = 3;
        auto importer = AudioImporter(s);
        // Neither -5 is a possible answer, so a call that leaves an output unwritten fails below,
        // also when it returns false.
        int32_t key = -5, type = -5;
        EXPECT_EQ(importer->RootKeyFromName(c.name, key, type), c.key >= 0);
        EXPECT_EQ(key, c.key >= 0 ? c.key : 24);
        EXPECT_EQ(type, c.key >= 0 ? 0 : 3);
    }
    // Without the name rule the start key is used even when the name has a note.
    SImportSettings s;
    // m_rootFromName keeps its default false here, so the C4 in the name is ignored and key 40
    // comes back with a false result.
    s.m_startKey = 40;
    int32_t key = 0, type = 0;
    EXPECT_FALSE(AudioImporter(s)->RootKeyFromName("/s/Strings_C4.wav", key, type));
    EXPECT_EQ(key, 40);
}

TEST(Importer, ResultTexts)
{
    // The position in the list is the result code, so the order matters: "Unknown error" is code 9
    // and "Cancelled" code 10.
    const char* texts[] = {"Success",     "File not found",   "Unable to access dir", "Unable to access file",
                           "Dir is empty", "Format is unknown", "Parse error",          "Duplicate zone",
                           "Invalid zone", "Unknown error",     "Cancelled",            "Sample too large"};
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(GetImportResultText(code), texts[code]) << code;
    // Codes on either side of the table, 12 being the first past its end, fall back to the text of
    // code 9.
    for (int code : {-1, 12, 1000})
        EXPECT_EQ(GetImportResultText(code), "Unknown error") << code;
}

TEST(Importer, DetectImporterKind)
{
    VaskTest::CScriptedPrompt prompt;
    // Installed after the prompt is declared, so it is removed before the prompt is destroyed.
    // Until then error boxes are collected in m_boxes.
    Kivo::TScopedService<Kivo::IUserPrompt> installPrompt(prompt);
    VaskTest::CScratchDir dir;
    const SImportSettings s;
    // Not a supported extension: none, and the file is never opened.
    EXPECT_EQ(DetectImporterKind(s, wxString::FromUTF8((dir / "missing.txt").string())), 4);
    EXPECT_TRUE(prompt.m_boxes.empty());
    // The upper-case extension is deliberate: the kind is found whatever the case of the letters.
    VaskTest::WriteWav(dir / "a.WAV", std::vector<int32_t>(100, 0), 1, 16, 44100);
    EXPECT_EQ(DetectImporterKind(s, wxString::FromUTF8((dir / "a.WAV").string())), 0);
    EXPECT_TRUE(prompt.m_boxes.empty());
    // A supported extension on a file that does not exist: unlike the .txt above, this one is
    // tried, so the result is also 4 but one error box appears.
    const wxString gone = wxString::FromUTF8((dir / "gone.wav").string());
    EXPECT_EQ(DetectImporterKind(s, gone), 4);
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Unable to open audio file");
    EXPECT_EQ(prompt.m_boxes[0].m_text, "Unable to open " + gone + ".");
    EXPECT_EQ(prompt.m_boxes[0].m_style, long(wxOK | wxICON_ERROR));
}

namespace {

// Gives back whatever answer holds, ignoring the file and the range, and counts the calls so that
// a test can see the seam reached it.
class CFixedEstimator : public IPitchEstimator {
public:
    PitchEstimate answer;
    int calls = 0;
    PitchEstimate EstimatePitchOfFile(CAudioFile&, int, int, unsigned) override
    {
        ++calls;
        return answer;
    }
};

}  // namespace

// The key rule: nearest key of 12 log2(f / 440) + 69, confidence at least 0.85, on the keyboard.
TEST(Importer, PitchSeamAndKeyRule)
{
    // The file need not exist: the default estimator answers frequency 0 and the scripted one
    // never looks at it.
    CAudioFile none("/nonexistent.wav");
    EXPECT_EQ(GetPitchEstimator().EstimatePitchOfFile(none, 0, 0, 0).GetFrequency(), 0.0);
    CFixedEstimator scripted;
    scripted.answer = {261.63, 0.9f};
    {
        Kivo::TScopedService<IPitchEstimator> installEstimator(scripted);
        EXPECT_EQ(GetPitchEstimator().EstimatePitchOfFile(none, 0, 0, 0).GetFrequency(), 261.63);
        EXPECT_EQ(scripted.calls, 1);
    }
    // The inner scope has ended, so the default estimator answers again, with confidence 0 and not
    // the scripted 0.9.
    EXPECT_EQ(GetPitchEstimator().EstimatePitchOfFile(none, 0, 0, 0).GetConfidence(), 0.0f);

    // 452 Hz gives 69.47 and rounds to 69, 454 Hz gives 69.54 and rounds to 70. Confidence 0.85 is
    // just enough, 0.849 is not. 21.83 Hz is key 17, the lowest; 20 Hz would be 15 and 4500 Hz
    // 109, both off the keyboard. Zero, negative and infinite frequencies have no key.
    const struct {
        double f;
        float confidence;
        int key;
    } cases[] = {{440.0, 0.85f, 69},   {452.0, 0.9f, 69},  {454.0, 0.9f, 70},   {440.0, 0.849f, -1},
                 {0.0, 1.0f, -1},      {-5.0, 1.0f, -1},   {21.83, 0.9f, 17},   {20.0, 0.9f, -1},
                 {4186.0, 0.9f, 108},  {4500.0, 0.9f, -1}, {std::numeric_limits<double>::infinity(), 0.9f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(RootKeyFromPitch({c.f, c.confidence}), c.key) << c.f << " " << c.confidence;
}
