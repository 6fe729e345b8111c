// Time and amplitude label placement, and the axis controls' conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/panel/graph/core/AxisLabels.h"

namespace {

// Checks the label and control arithmetic on fixed numbers, with no window involved. A sample rate
// and a view give a tick spacing in frames and a list of labels, and an amplitude range gives
// values with their texts. The last test covers the slider and scroll conversions. This helper
// reduces time labels to plain strings and stops after the first four by default, so long lists
// can be compared by their beginning.
std::vector<std::string> Texts(const Plot::STimeLabels& labels, size_t count = 4)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < labels.labels.size() && i < count; ++i)
        out.push_back(labels.labels[i].text.ToStdString());
    return out;
}

TEST(AxisLabels, TimeLabelsAt44100)
{
    using V = std::vector<std::string>;
    // At 44100 frames a second, the view of 88200 frames lasts 2 s, and a spacing of 8820 frames
    // is 200 ms. The spacing need not be whole: 8.82 frames make 0.2 ms. Views starting at 0 get
    // their first label one spacing in.
    struct SCase {
        SGraphRange view;
        double spacing;
        V first;
    } cases[] = {
        {{0, 88200}, 8820, V{"200 ms", "400 ms", "600 ms", "800 ms"}},
        {{0, 441000}, 44100, V{"1 s", "2 s", "3 s", "4 s"}},
        {{0, 40}, 5, V{"5 smp", "10 smp", "15 smp", "20 smp"}},
        {{0, 5}, 1, V{"1 smp", "2 smp", "3 smp", "4 smp"}},
        {{0, 44100 * 60 * 20}, 44100.0 * 120, V{"2 min", "4 min", "6 min", "8 min"}},
        {{0, 44100 * 3}, 22050, V{"0.5 s", "1.0 s", "1.5 s", "2.0 s"}},
        {{0, 100}, 8.82, V{"0.2 ms", "0.4 ms", "0.6 ms", "0.8 ms"}},
        // A negative start keeps its multiple of the spacing.
        {{-20, 20}, 5, V{"-20 smp", "-15 smp", "-10 smp", "-5 smp"}},
    };
    for (const SCase& c : cases) {
        const Plot::STimeLabels labels = Plot::MakeTimeLabels(44100.0, c.view);
        EXPECT_DOUBLE_EQ(labels.tickSpacing, c.spacing) << c.view.last;
        EXPECT_EQ(Texts(labels), c.first) << c.view.last;
        ASSERT_FALSE(labels.labels.empty());
        // The view's end is exclusive, so no label may sit on it.
        EXPECT_LT(labels.labels.back().frame, c.view.last);
    }
    // Labels at 1, 2, 3 and 4 only; 5 is the view's end.
    EXPECT_EQ(Plot::MakeTimeLabels(44100.0, {0, 5}).labels.size(), 4u);
    // A sample rate of zero yields no labels.
    EXPECT_TRUE(Plot::MakeTimeLabels(0.0, {0, 5}).labels.empty());
}

TEST(AxisLabels, AmplitudeLabelsHaveAnExactZero)
{
    const auto labels = Plot::MakeAmplitudeLabels(2.1, -1.05f, 1.05f, true);
    std::vector<std::string> texts;
    for (const auto& l : labels)
        texts.push_back(l.text.ToStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6",
                                               "0.8", "1.0"}));
    // Compared exactly: a zero reached by adding up rounded steps could miss it slightly.
    EXPECT_EQ(labels[5].value, 0.0f);
    // Steps by scale; a scale at or below 4 x 0.001 keeps the smallest step.
    EXPECT_EQ(Plot::MakeAmplitudeLabels(0.21, -0.105f, 0.105f, true).size(), 5u);   // step 0.05
    // The values -0.001, 0 and 0.001 fit within 0.0015 either side.
    EXPECT_EQ(Plot::MakeAmplitudeLabels(0.003, -0.0015f, 0.0015f, true).size(), 3u);  // step 0.001
    // A tiny negative remainder near zero would print with a minus sign.
    for (const auto& l : Plot::MakeAmplitudeLabels(0.5525 * 2, -0.5525f, 0.5525f, true))
        EXPECT_NE(l.text, "-0.0");
    // Labels off: one empty label at zero.
    const auto off = Plot::MakeAmplitudeLabels(2.1, -1.05f, 1.05f, false);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].value, 0.0f);
    EXPECT_TRUE(off[0].text.empty());
}

TEST(AxisLabels, ControlConversions)
{
    // 50 is 30 above 20; the cube root of 30 is about 3.1, and the slider value is 4.
    EXPECT_EQ(Plot::WidthSliderValue(20 + 30), 4);
    EXPECT_EQ(Plot::WidthSliderValue(20), 1);
    EXPECT_EQ(Plot::WidthSliderValue(19), 1);  // no real cube root below 20
    EXPECT_EQ(Plot::WidthSliderValue(-5), 1);
    // The second argument gives only the direction. The step is a hundredth of the visible 4410
    // frames, cut to 44, so 1000 becomes 1044 or 956.
    EXPECT_EQ(Plot::ScrollLineTarget(1000, 1001, 4410, 100000), 1044);
    EXPECT_EQ(Plot::ScrollLineTarget(1000, 999, 4410, 100000), 956);
    EXPECT_EQ(Plot::ScrollLineTarget(1000, 1001, 50, 100000), 1001);  // at least one frame
    // 10 - 44 would be negative and stops at 0; below, 1044 stops at the limit 1020.
    EXPECT_EQ(Plot::ScrollLineTarget(10, 9, 4410, 100000), 0);
    EXPECT_EQ(Plot::ScrollLineTarget(1000, 1001, 4410, 1020), 1020);
    // Compared with a small tolerance because the scale is a floating-point result, whereas the
    // slider position is a whole number.
    EXPECT_NEAR(Plot::YScaleOfSlider(50), 1.105, 1e-12);
    EXPECT_EQ(Plot::YSliderOfScale(2.1), 95);
}

}  // namespace
