// The edits every page makes through its controls: a value and a step on the selected
// strokes (the step from the focused stroke's value), the selected zones and the instrument,
// and none of them without a focus or a project.

#include <gtest/gtest.h>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/tab/logic/PageEdits.h"
#include "tests/src/tab/logic/EngineProject.h"

namespace {

using namespace Project;

TEST(PageEdits, StrokeValuesAndStepsOnTheSelection)
{
    TabLogicTest::SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("a", 60));
    const int a = p.Get().GetFocusStrokeId();
    ASSERT_TRUE(p.AddFocusedStroke("b", 64));
    const int b = p.Get().GetFocusStrokeId();
    CProject& project = p.Get();
    const auto detune = [&](int id) { return project.GetStroke(id)->GetParam(kStrokeDetune).GetNumber(); };
    project.SelectAll();
    TabLogic::SetSelectedStrokes(&project, kStrokeDetune, CParamValue::Int(50), EStrokeSet::kPlain);
    EXPECT_EQ(detune(a), 50.0);
    EXPECT_EQ(detune(b), 50.0);
    // -100 on the focused stroke's 50 asks -50 of every selected stroke.
    project.SetStrokeParam(*project.GetStroke(a), kStrokeDetune, CParamValue::Int(20), EStrokeSet::kPlain);
    TabLogic::StepSelectedStrokes(&project, kStrokeDetune, -100, EStrokeSet::kPlain);
    EXPECT_EQ(detune(a), -50.0);
    EXPECT_EQ(detune(b), -50.0);
    // Without a valid focus, or without a project, neither does anything.
    project.ClearFocus();
    TabLogic::StepSelectedStrokes(&project, kStrokeDetune, -100, EStrokeSet::kPlain);
    TabLogic::SetSelectedStrokes(&project, kStrokeDetune, CParamValue::Int(7), EStrokeSet::kPlain);
    TabLogic::StepSelectedStrokes(nullptr, kStrokeDetune, -100, EStrokeSet::kPlain);
    TabLogic::SetSelectedStrokes(nullptr, kStrokeDetune, CParamValue::Int(7), EStrokeSet::kPlain);
    EXPECT_EQ(detune(a), -50.0);
    EXPECT_EQ(detune(b), -50.0);
}

TEST(PageEdits, ZoneAndInstrumentValuesAskForAFocusWhereSaid)
{
    TabLogicTest::SEngineProject p;
    ASSERT_TRUE(p.AddFocusedStroke("a", 60));
    CProject& project = p.Get();
    TabLogic::SetSelectedZones(&project, kZoneIsOneShot, CParamValue::Flag(true));
    EXPECT_EQ(project.GetFocusZone()->GetParam(kZoneIsOneShot).GetNumber(), 1.0);
    TabLogic::SetInstrumentValue(&project, kInstDetune, CParamValue::Int(12), true);
    EXPECT_EQ(project.GetInstrumentParamValue(kInstDetune).GetNumber(), 12.0);

    const int32_t zone = project.GetFocusZoneId();
    project.ClearFocus();
    TabLogic::SetSelectedZones(&project, kZoneIsOneShot, CParamValue::Flag(false));
    EXPECT_EQ(project.GetZone(zone)->GetParam(kZoneIsOneShot).GetNumber(), 1.0) << "no focus: unchanged";
    TabLogic::SetInstrumentValue(&project, kInstDetune, CParamValue::Int(5), true);
    EXPECT_EQ(project.GetInstrumentParamValue(kInstDetune).GetNumber(), 12.0) << "no focus: unchanged";
    TabLogic::SetInstrumentValue(&project, kInstDetune, CParamValue::Int(5));
    EXPECT_EQ(project.GetInstrumentParamValue(kInstDetune).GetNumber(), 5.0) << "no focus needed";
    TabLogic::SetInstrumentValue(nullptr, kInstDetune, CParamValue::Int(9));
    TabLogic::SetSelectedZones(nullptr, kZoneIsOneShot, CParamValue::Flag(false));
}

}  // namespace
