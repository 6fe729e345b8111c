// The project document: empty-file golden, id hand-out, round trips and lookups.

#include <map>
#include <sstream>

#include "ProjectFixture.h"
#include "ProjectTestSupport.h"
#include "tests/support/TestSupport.h"
#include "project/ProjectFile.h"

namespace ProjectTest {
namespace {

// Tests a project as a document: the text it writes, the ids it hands out, and its lookup of free
// root keys. The fixture writes projects to a scratch folder and reads text back through a second
// file in that same folder, so relative media paths mean the same on both sides. ToVersion49 turns
// freshly written text into an older format, which lets a test check how ids and counters are
// rebuilt on reading without a stored sample.
class ProjectDocumentTest : public CProjectFixture {
protected:

    // Each call overwrites the same file and returns its text as a string, so an earlier result
    // stays usable after a later write.
    std::string WriteToText(CProject& project)
    {
        const auto path = m_dir / "p.vsmpproj";
        EXPECT_EQ(WriteProjectFile(wxString(path.string()), project), 0);
        return VaskTest::ReadText(path);
    }

    int ReadFromText(const std::string& text, CProject& project)
    {
        const auto path = m_dir / "in.vsmpproj";
        VaskTest::WriteText(path, text);
        return ReadProjectFile(wxString(path.string()), project);
    }

    // A project with media files, zones, strokes and edited values of every kind.
    void BuildFullProject()
    {
        // The values set here differ in kind (real, integer, text, flag) and in owner, so a row
        // lost in writing or reading shows up in the round trip.
        const int a = AddMedia(), b = AddMedia();
        AddZones({72, 60, 48}, a);
        AddStrokeAt(60, b, false, 12000);
        AddStrokeAt(126, b);
        CStroke& s = *m_project->GetStroke(1);
        m_project->SetStrokeParam(s, kStrokeGain, CParamValue::Real(0.5), EStrokeSet::kPlain);
        m_project->SetStrokeParam(s, kStrokeEnd, CParamValue::Real(48000), EStrokeSet::kPlain);
        m_project->SetZoneParam(ZoneAt(60), kZoneEqHiCutFreq, CParamValue::Real(2500));
        m_project->SetInstrumentParam(kInstName, CParamValue::Text("Grand"));
        m_project->SetInstrumentParam(kInstMacroSpinCtrlVal2, CParamValue::Real(2.0));
        m_project->SetPresetParam(kPresetRelease, CParamValue::Int(64));
        m_project->SetNoteParam(60, kNoteDetune, CParamValue::Int(-7));
        m_project->SetMediaFileEnabled(b, false);
        Flush();
    }

    CClockGuard m_clock;
    VaskTest::CScratchDir m_dir;
};

TEST_F(ProjectDocumentTest, EmptyProjectMatchesGolden)
{
    CProject project("Instrument");
    // CompareGolden has to return an empty text; anything else is printed by the failed check.
    EXPECT_EQ(VaskTest::CompareGolden("empty_project.vsmpproj", WriteToText(project)), "");
}

TEST_F(ProjectDocumentTest, FirstIdsAndCountersNeverReuse)
{
    const int media = AddMedia();
    EXPECT_EQ(media, 1);
    EXPECT_EQ(AddStrokeAt(60, media), 1);
    EXPECT_EQ(ZoneAt(60).GetId(), 129);
    EXPECT_EQ(AddStrokeAt(60, media), 2);
    EXPECT_TRUE(m_project->RemoveStroke(2, ERefocus::kKeep));
    // Stroke 2 had the highest id and is gone, yet the next stroke gets 3: the counter does not
    // fall back when a stroke is removed.
    EXPECT_EQ(AddStrokeAt(60, media), 3);

    std::unique_ptr<CProject> clone(m_project->Clone());
    CStroke stroke;
    // The clone takes over the counter, which stands at 4 after ids 1 to 3. The original then
    // hands out 4 as well, since the two count separately after cloning.
    EXPECT_EQ(clone->AddStrokeAndUpdate(62, stroke, true), 4);
    EXPECT_EQ(m_project->AddStrokeAndUpdate(62, stroke, true), 4);
    EXPECT_EQ(clone->GetFocusStrokeId(), 4);
}

TEST_F(ProjectDocumentTest, RoundTripIsByteIdentical)
{
    BuildFullProject();
    const std::string first = WriteToText(*m_project);
    CProject read("Read");
    ASSERT_EQ(ReadFromText(first, read), 0);
    EXPECT_FALSE(read.IsModified());
    // Keys 72, 60, 48 and 126 make four zones; the extra stroke on key 60 joins the zone already
    // there.
    EXPECT_EQ(read.GetZoneCount(), 4);
    EXPECT_EQ(WriteToText(read), first);
}

// Rewrites a written version-54 file as an older version-49 file of the same project.
std::string ToVersion49(const std::string& text, const CProject& project, int maxMediaId)
{
    // The older format names a zone by its root key, while the new text gives just the zone id in
    // those rows, so the keys are collected from the project beforehand.
    std::map<int, int> roots;
    for (auto it = project.GetZoneBegin(); it != project.GetZoneEnd(); ++it)
        roots[(**it).GetId()] = (**it).GetInt(kZoneRootKey);
    const char* dropped[] = {"m_fadeOutEnable", "m_rootKey", "m_btmNote", "m_crc", "m_crcProj",
                             "m_categoryDynamicsEnable", "m_voiceMode"};
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // Every line must hold a character other than a space. On an empty line the search gives
        // npos, and a pad of that length cannot be built.
        const size_t indent = line.find_first_not_of(' ');
        const std::string pad(indent, ' ');
        const std::string body = line.substr(indent);
        // A line without " = ", such as one that opens a block, gives npos here and so becomes its
        // own key as a whole, which matches none of the names below.
        const std::string key = body.substr(0, body.find(" = "));
        bool drop = false;
        for (const char* d : dropped)
            drop = drop || key == d;
        if (drop)
            continue;
        if (key == "m_fileFormatVersion") {
            out << pad << "m_fileFormatVersion = 49\n";
            continue;
        }
        if (key == "m_zoneId") {
            // The id starts two characters after the equals sign: "m_zoneId = 129" yields 129, and
            // a zone with root key 60 is written as "m_no = 60".
            out << pad << "m_no = " << roots[std::stoi(body.substr(body.find('=') + 2))] << "\n";
            continue;
        }
        out << line << "\n";
        // Rows found just in the older format go directly after the row they follow there. The two
        // counters are set far too high on purpose, so a reader that took them over would be
        // noticed.
        if (key == "m_audioFiles.size")
            out << pad << "m_maxAudioFileID = " << maxMediaId << "\n" << pad << "m_maxGlobalStrokeID = 99\n";
        if (key == "m_strength")
            out << pad << "m_pitch = -1.000000\n";
        if (key == "m_loopXFadeShort")
            out << pad << "m_loopLengthAdjustShort = 0.000000\n" << pad << "m_loopCyclesShort = 1\n";
        if (key == "m_loopXFadeLengthLong")
            out << pad << "m_loopCycle = 0\n";
    }
    return out.str();
}

TEST_F(ProjectDocumentTest, CountersAreRecomputedAfterReading)
{
    const int media = AddMedia();
    AddMedia();
    AddMedia();
    AddZones({60, 48}, media);
    const std::string old = ToVersion49(WriteToText(*m_project), *m_project, 40);

    CProject read("Read");
    ASSERT_EQ(ReadFromText(old, read), 0);
    ASSERT_NE(read.GetZoneByRootKey(60), nullptr);
    // A file of this version has no zone ids, so they are built as 128 plus the root key: 128 + 60
    // = 188 and 128 + 48 = 176. The next zone id is one above the larger.
    EXPECT_EQ(read.GetZoneByRootKey(60)->GetId(), 188);
    EXPECT_EQ(read.GetZoneByRootKey(48)->GetId(), 176);
    EXPECT_EQ(read.NextZoneId(), 189);
    // Three media files and two strokes were read, so the next ids are 4 and 3, whatever the
    // stored 40 and 99 say.
    EXPECT_EQ(read.NextMediaFileId(), 4);
    EXPECT_EQ(read.NextStrokeId(), 3);
}

TEST_F(ProjectDocumentTest, FindFreeRootKeySkipsFullZones)
{
    const int media = AddMedia();
    // Sixteen strokes fill a zone, so keys 60, 61 and 108 have no room left, while key 62 below
    // gets a single stroke.
    for (int i = 0; i < 16; ++i) {
        AddStrokeAt(60, media);
        AddStrokeAt(61, media);
        AddStrokeAt(108, media);
    }
    AddStrokeAt(62, media);
    // Going up, 60 and 61 are full and 62 still has room. With the last argument true a key that
    // already has strokes is passed over as well, so the search from 62 ends at 63.
    EXPECT_EQ(m_project->FindFreeRootKey(60, ESearch::kUp, false), 62);
    EXPECT_EQ(m_project->FindFreeRootKey(61, ESearch::kDown, false), 59);
    EXPECT_EQ(m_project->FindFreeRootKey(62, ESearch::kUp, true), 63);
    EXPECT_EQ(m_project->FindFreeRootKey(108, ESearch::kUp, false), -1);
    EXPECT_EQ(m_project->FindFreeRootKey(5, ESearch::kUp, false), 5);
    // A direction value of 2 finds nothing, although key 60 has a free key both above and below
    // it.
    EXPECT_EQ(m_project->FindFreeRootKey(60, static_cast<ESearch>(2), false), -1);
}

}  // namespace
}  // namespace ProjectTest
