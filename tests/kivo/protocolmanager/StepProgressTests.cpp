// The overall percentage over weighted steps, with the tables' limits.
#include <gtest/gtest.h>

#include <cmath>

#include "kivo/protocolmanager/StepProgress.h"

using Kivo::FileManager::Feature::CStepProgress;

TEST(StepProgress, WeightsShareTheWholeRange)
{
    CStepProgress p;
    EXPECT_EQ(0.0, p.GetPercent(50));  // no step yet

    p.Reset();
    p.AddStep(100);
    p.AddStep(10);
    EXPECT_DOUBLE_EQ(50.0 / 100.0 * (100.0 * 100.0 / 110.0), p.GetPercent(50));
    EXPECT_NEAR(45.4545454545, p.GetPercent(50), 1e-9);

    p.Reset();
    p.AddStep(2);
    p.AddStep(10);
    p.NextStep();
    EXPECT_DOUBLE_EQ(2.0 * 100.0 / 12.0, p.GetPercent(0));
    // A sum of two doubles, not exactly 100.
    EXPECT_EQ(100.00000000000001, p.GetPercent(100));
    p.NextStep();
    EXPECT_EQ(0.0, p.GetPercent(50));  // past the last step
}

TEST(StepProgress, TablesAreFixedUntilReset)
{
    CStepProgress p;
    p.AddStep(1);
    EXPECT_EQ(50.0, p.GetPercent(50));
    p.AddStep(1);  // after the tables were made
    EXPECT_EQ(50.0, p.GetPercent(50));
    p.Reset();
    p.AddStep(1);
    p.AddStep(1);
    EXPECT_EQ(25.0, p.GetPercent(50));
}

TEST(StepProgress, LimitsOfTheTables)
{
    // All weights zero: the step percentage itself, never NaN.
    CStepProgress zero;
    zero.AddStep(0);
    zero.AddStep(0);
    EXPECT_EQ(37.5, zero.GetPercent(37.5));

    // Steps beyond the table are ignored; the steps held share the range.
    CStepProgress many;
    for (uint32_t i = 0; i < CStepProgress::kMaxSteps + 50; ++i)
        many.AddStep(1);
    EXPECT_EQ(CStepProgress::kMaxSteps, many.GetCount());
    for (uint32_t i = 0; i + 1 < CStepProgress::kMaxSteps; ++i)
        many.NextStep();
    EXPECT_NEAR(100.0, many.GetPercent(100), 1e-9);
    many.NextStep();
    EXPECT_EQ(100.0, many.GetPercent(0));  // a current step past the table
    many.NextStep();
    EXPECT_FALSE(std::isnan(many.GetPercent(10)));
}
