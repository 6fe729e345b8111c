// Process-wide values start afresh in every test of the binary.

#include <gtest/gtest.h>

#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/System.h"
#include "tests/support/FreshSlot.h"

using namespace Project;

namespace {

const bool kFreshSystem = VaskTest::FreshSlotEachTest<CSystem>();

}  // namespace

// Each case finds the system values at their defaults and leaves two changed, as the loop
// page does when "trim" is ticked: whichever case runs second sees what the first left
// unless every test gets its own system object (run them in either order).
class SystemValuesPerTest : public ::testing::TestWithParam<int> {};

TEST_P(SystemValuesPerTest, StartAtTheirDefaults)
{
    ASSERT_TRUE(kFreshSystem);
    CProject project;
    EXPECT_EQ(project.GetSystemParam(kSystemLoopTrim).GetNumber(), 0.0);
    EXPECT_EQ(project.GetSystemParam(kSystemVolume).GetNumber(), 0.75);
    EXPECT_TRUE(project.SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true)));
    EXPECT_TRUE(project.SetSystemParam(kSystemVolume, CParamValue(EParamType::kFloat, 0.5)));
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, SystemValuesPerTest, ::testing::Values(1, 2));
