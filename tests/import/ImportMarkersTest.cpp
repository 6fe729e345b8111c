// The stop and loop the importers write: what the open's repair leaves as it is, and what the
// relink's fit to a shorter file gives too.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "import/ImportList.h"
#include "import/ImporterAudio.h"
#include "project/StrokeLoop.h"
#include "tests/import/ImportFixtures.h"

using namespace VaskTest;
using namespace Project;

namespace {

const int kMarkerIds[] = {kStrokeBegin,     kStrokeStart,          kStrokeStartSecondary,      kStrokeLoopStart,
                          kStrokeLoopLengthLong, kStrokeLoopXFadeLengthLong, kStrokeStop, kStrokeEnd};

std::vector<double> MarkerValues(const CStroke& stroke)
{
    std::vector<double> values;
    for (int id : kMarkerIds)
        values.push_back(stroke.GetNumber(id));
    return values;
}

SImportSettings MarkerImport(EImportMode mode)
{
    SImportSettings s;
    s.m_mode = int32_t(mode);
    s.m_rootFromName = true;
    return s;
}

}  // namespace

// A folder of named notes in multi mode: sounds that end well before the loop the tail carries
// (the stop moves to the loop's end), one whose loop ends past it, one short take.
TEST(ImportMarkers, NamedNotesInMultiModeAreWhatTheOpenAccepts)
{
    CScratchDir dir;
    SImportSeams seams;
    std::filesystem::create_directory(dir / "Piano");
    WriteBursts(dir, "Piano/Piano C4.wav", 176400, {{30000, 40000, 8000}});
    WriteBursts(dir, "Piano/Piano D4.wav", 88200, {{10000, 12000, 6000}, {16410, 18410, 12000}});
    WriteBursts(dir, "Piano/Piano E4.wav", 132300, {{2000, 120000, 9000}});
    WriteBursts(dir, "Piano/Piano F4.wav", 44100, {{441, 1400, 9000}});
    CProject project;
    ASSERT_EQ(ImportList(MarkerImport(EImportMode::kMulti)).AddFolder((dir / "Piano").string(), project), 0);
    const std::vector<SStrokeRow> rows = Strokes(project);
    ASSERT_EQ(rows.size(), 5u);
    int movedStops = 0;
    for (const SStrokeRow& row : rows) {
        SCOPED_TRACE(row.key);
        CStroke& stroke = *project.GetStroke(row.stroke->GetId());
        EXPECT_GE(stroke.GetNumber(kStrokeStop), LoopEndOf(stroke));
        movedStops += stroke.GetNumber(kStrokeStop) == LoopEndOf(stroke) ? 1 : 0;
        const std::vector<double> imported = MarkerValues(stroke);
        EXPECT_FALSE(RepairStrokeMarkers(project, stroke));
        EXPECT_EQ(MarkerValues(stroke), imported);
    }
    EXPECT_EQ(movedStops, 3);
    EXPECT_TRUE(seams.prompt.m_boxes.empty());
}

// A 4 s take of a note relinked to a file of 20000 frames: the fit gives the markers of a
// fresh import of that file (single mode; the same onset).
TEST(ImportMarkers, RelinkFitGivesTheMarkersOfAFreshImport)
{
    CScratchDir dir;
    SImportSeams seams;
    const std::string take = WriteBursts(dir, "Take C4.wav", 176400, {{1000, 170000, 8000}});
    const std::string shorter = WriteBursts(dir, "Short C4.wav", 20000, {{1000, 19000, 8000}});
    CProject relinked, fresh;
    CImporterAudio importer;
    importer.Init(MarkerImport(EImportMode::kSingle));
    ASSERT_EQ(importer.ImportFile(take, relinked), 0);
    ASSERT_EQ(importer.ImportFile(shorter, fresh), 0);
    const int32_t media = (**relinked.MediaFileBegin()).GetId();
    EXPECT_EQ(relinked.FitStrokesToLength(media, 20000), std::vector<int32_t>{60});
    const CStroke& fitted = *Strokes(relinked).at(0).stroke;
    const CStroke& imported = *Strokes(fresh).at(0).stroke;
    for (size_t i = 0; i < std::size(kMarkerIds); ++i)
        EXPECT_DOUBLE_EQ(fitted.GetNumber(kMarkerIds[i]), imported.GetNumber(kMarkerIds[i]))
            << CStroke::GetParamName(kMarkerIds[i]);
    EXPECT_EQ(imported.GetNumber(kStrokeLoopStart), 10500);  // halfway through 1000..20000
}
