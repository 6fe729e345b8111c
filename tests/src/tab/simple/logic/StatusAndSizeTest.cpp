// The one-page editor's size classes and status line without windows: the class thresholds by
// scale, scaled sizes, the size table, the icon matrix and the free-space texts.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "src/tab/simple/logic/SizeClass.h"
#include "src/tab/simple/logic/StatusLine.h"

namespace {

using namespace TabSimple;

// Each threshold is probed from both sides where rounding or scaling could move it by a pixel. At
// scale 1.0, width 1249 is still class 0 and 1250 is class 1, so the lower bound belongs to the
// higher class. At 1.5 the same bounds become 1875 and 2025.
TEST(SizeClass, ThresholdsFollowTheScale)
{
    const struct {
        double scale;
        int width;
        int sizeClass;
    } cases[] = {
        {1.0, 0, 0},    {1.0, 1249, 0}, {1.0, 1250, 1}, {1.0, 1349, 1}, {1.0, 1350, 2}, {1.0, 4000, 2},
        {1.5, 1874, 0}, {1.5, 1875, 1}, {1.5, 2024, 1}, {1.5, 2025, 2}, {2.0, 2499, 0}, {2.0, 2700, 2},
        // Thresholds are truncated: 1250 x 1.25 = 1562.5 -> 1562.
        {1.25, 1561, 0}, {1.25, 1562, 1},
    };
    for (const auto& c : cases) {
        // The trace puts scale and width into a failure message, since the expectation below has
        // the same source position for every case.
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.width));
        EXPECT_EQ(SizeClassForWidth(c.width, c.scale), c.sizeClass);
    }
}

// Of the two halves, 34.5 is the telling one: rounding to the even neighbour would give 34, while
// 121.5 becomes 122 either way. The -1 marker is kept for each dimension on its own, so {50, -1}
// at 2.0 gives {100, -1} and not {100, -2}.
TEST(SizeClass, ScaledSizesRoundHalvesAwayAndKeepTheMarker)
{
    const struct {
        SSize in;
        double scale;
        SSize out;
    } cases[] = {
        {{290, 27}, 2.0, {580, 54}}, {{81, 23}, 1.5, {122, 35}},  // 121.5 and 34.5 round up
        {{-1, -1}, 1.5, {-1, -1}},   {{50, -1}, 2.0, {100, -1}}, {{105, 27}, 1.0, {105, 27}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleSize(c.in, c.scale), c.out) << c.in.width << "x" << c.in.height << " at " << c.scale;
}

TEST(SizeClass, TableNamesEveryControlOnceWithThreeSizes)
{
    // The set drops repeated names while count includes them, so the two differ as soon as a name
    // appears twice, in one row or in two.
    std::set<std::string> names;
    size_t count = 0;
    for (const SSizeRow& row : SizeTable())
        for (auto name : row.names) {
            names.insert(std::string(name));
            ++count;
        }
    EXPECT_EQ(names.size(), count) << "a control is resized twice";
    // Spot checks of rows the page's behaviour depends on.
    auto sizesOf = [](std::string_view name) {
        // Answers a copy of the first row that holds the name. An unknown name gives an empty row,
        // so the lookup itself never fails.
        for (const SSizeRow& row : SizeTable())
            for (auto n : row.names)
                if (n == name)
                    return row;
        return SSizeRow{};
    };
    EXPECT_EQ(sizesOf("ID_SPIN_ROOT_KEY").sizes[1], (SSize{105, 27}));
    EXPECT_EQ(sizesOf("ID_SPIN_ROOT_KEY").sizes[2], (SSize{125, 27}));
    EXPECT_EQ(sizesOf("ID_SPIN_ROOT_KEY").how, ESizeHow::kSpin);
    EXPECT_EQ(sizesOf("ID_COMBO_WAVFILE").sizes[2], (SSize{290, 27}));
    EXPECT_EQ(sizesOf("ID_TEXT_INSTR_SIZE").how, ESizeHow::kKeepFont);
    EXPECT_EQ(sizesOf("ID_TEXT_CTRL_CUSTOM").how, ESizeHow::kNameEdit);
    // The labels are compared by their characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(MonitorLabel(0), "THRESH");
    EXPECT_STREQ(MonitorLabel(1), "THRESHOLD");
    EXPECT_STREQ(MonitorLabel(2), "THRESHOLD");
}

// Each row expects exactly one of the five icons. Attention turns kInfo from info to changes and
// kCancelled from info to dummy, but leaves kDone at ok.
TEST(StatusLine, IconMatrix)
{
    constexpr int kNone = 0, kInfo = 1, kDone = 2, kError = 3, kBusy = 4, kCancelled = 5;
    const struct {
        int kind;
        bool attention;
        bool ok, info, changes, warn, dummy;
    } cases[] = {
        {kNone, false, false, false, false, false, true},     {kInfo, false, false, true, false, false, false},
        {kInfo, true, false, false, true, false, false},      {kDone, false, true, false, false, false, false},
        {kDone, true, true, false, false, false, false},      {kError, false, false, false, false, true, false},
        {kBusy, false, false, false, false, false, true},     {kCancelled, false, false, true, false, false, false},
        {kCancelled, true, false, false, false, false, true},
    };
    // Both ready states run against the same expected icons, which shows that ready decides the
    // connection pair and nothing else.
    for (const auto& c : cases)
        for (bool ready : {false, true}) {
            SCOPED_TRACE(std::to_string(c.kind) + (c.attention ? " attention" : "") + (ready ? " ready" : ""));
            const SStatusIcons icons = StatusIconsFor(c.kind, c.attention, ready);
            EXPECT_EQ(icons.ok, c.ok);
            EXPECT_EQ(icons.info, c.info);
            EXPECT_EQ(icons.changes, c.changes);
            EXPECT_EQ(icons.warn, c.warn);
            EXPECT_EQ(icons.dummy, c.dummy);
            EXPECT_EQ(icons.connected, ready);
            EXPECT_EQ(icons.notConnected, !ready);
        }
}

// 1022976 is 999 x 1024 and stays in KB; 1024000 is 1000 x 1024 and already reads as MB, where
// 0.977 is shown as 1.0. The 6 must be widened before the shift, as 6 << 30 does not fit a 32-bit
// int.
TEST(StatusLine, FreeSpaceTexts)
{
    const struct {
        uint64_t bytes;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {0, "Free 0.0 KB", "0.0 KB"},
        {1022976, "Free 999.0 KB", "999.0 KB"},
        {1024000, "Free 1.0 MB", "1.0 MB"},
        // Beyond 32 bits: a 6 GiB partition.
        {uint64_t(6) << 30, "Free 6144.0 MB", "6144.0 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreeSpaceText(c.bytes, false), c.longText);
        EXPECT_EQ(FreeSpaceText(c.bytes, true), c.shortText);
    }
    auto byLength = [](const wxString& s) { return int(s.length()) * 10; };
    EXPECT_EQ(FitText("Free 1.0 MB", "1.0 MB", 110, byLength), "Free 1.0 MB");
    EXPECT_EQ(FitText("Free 1.0 MB", "1.0 MB", 109, byLength), "1.0 MB");
}

}  // namespace
