// The import page's rules without a window: typed selection times, the selection edits, the
// split plan and the graph's context menus.
#include <gtest/gtest.h>

#include <clocale>

#include "src/tab/logic/ImportPageLogic.h"

using namespace ImportPage;

TEST(ImportPageLogic, TypedTimes)
{
    // At this rate 1.5 seconds is frame 66150.
    const double rate = 44100.0;
    const int64_t frames = 441000;  // ten seconds
    struct SCase {
        const char* text;
        std::optional<int32_t> frame;
    };
    // Eleven seconds would be frame 485100, so it is held to the file's 441000, and -2 is held to
    // 0. A number as large as 1e300 is limited too instead of overflowing the 32-bit frame. Text
    // that is not a finite number, or has anything but "s" and blanks after it, gives no value.
    const SCase cases[] = {
        {"1.5", 66150},       {"1.5s", 66150},   {"1.5 s", 66150},    {" 1.5  ", 66150},
        {"11", 441000},       {"-2", 0},         {"1e300", 441000},   {"nan", std::nullopt},
        {"inf", std::nullopt}, {"1,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"1.5x", std::nullopt},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.frame, ParseSelectionTime(c.text, rate, frames)) << c.text;
    // The process locale does not change how a point is read.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next call to it.
    const std::string saved = old ? old : "C";
    // A null answer means the system lacks this locale; the check is then skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(std::optional<int32_t>(66150), ParseSelectionTime("1.5", rate, frames));
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    EXPECT_EQ("1.50s", FormatSelectionTime(66150, rate));
}

TEST(ImportPageLogic, SelectionEdits)
{
    const int64_t frames = 1000;
    // A new selection has -1 in its start, and the setters refuse with false until there is a
    // range to edit.
    SSelection none;
    EXPECT_FALSE(none.SetStart(10, frames)) << "no selection: nothing changes";
    EXPECT_FALSE(none.SetEnd(10, frames));
    EXPECT_EQ(-1, none.m_start);

    SSelection s;
    // Dragged from right to left: the two frames are put in order.
    s.SetFromGraph(600, 200);
    EXPECT_EQ(200, s.m_start);
    EXPECT_EQ(600, s.m_end);
    EXPECT_TRUE(s.IsValid(frames, true));
    // The range is unchanged; the second argument alone makes it invalid.
    EXPECT_FALSE(s.IsValid(frames, false));

    // The edits build on each other: 700 is above the end at 600 and becomes 598, and the later
    // end of 100 is below that start and becomes 600.
    EXPECT_TRUE(s.SetStart(700, frames));
    EXPECT_EQ(598, s.m_start) << "a start above the end: two frames below it";
    EXPECT_TRUE(s.SetEnd(5000, frames));
    EXPECT_EQ(1000, s.m_end) << "beyond the end of the file: clamped";
    EXPECT_TRUE(s.SetEnd(100, frames));
    EXPECT_EQ(600, s.m_end) << "an end below the start: two frames above it";
    EXPECT_TRUE(s.SetStart(-50, frames));
    EXPECT_EQ(0, s.m_start);

    s.SetFromGraph(300, 300);
    EXPECT_EQ(-1, s.m_start) << "a zero-length selection clears";
    EXPECT_EQ(-1, s.m_end);
}

TEST(ImportPageLogic, SplitPlan)
{
    const double rate = 10000.0;  // a tenth of a second is 1000 frames
    EXPECT_FALSE(PlanSplit(100, 9000, 100, rate)) << "on the begin";
    EXPECT_FALSE(PlanSplit(100, 9000, 9000, rate)) << "on the end";
    // The begin and the end are refused, but one frame past the begin is enough for a split.
    ASSERT_TRUE(PlanSplit(100, 9000, 101, rate)) << "one frame inside";
    // The first part ends at 5000 - 1 + 1000 = 5999 and the second begins at 5000 - 1000 = 4000.
    const SSplitPlan middle = *PlanSplit(0, 9000, 5000, rate);
    EXPECT_EQ(5999, middle.m_firstEnd);
    EXPECT_EQ(4000, middle.m_secondBegin);
    EXPECT_EQ(9000, middle.m_secondEnd);
    // Less than a tenth before the end: the first part asks for more than the old end, the
    // second starts a tenth before the cursor and ends at the old end.
    const SSplitPlan late = *PlanSplit(0, 9000, 8500, rate);
    // 8500 - 1 + 1000 is past the old end of 9000, and the plan hands it on without limiting it.
    EXPECT_EQ(9499, late.m_firstEnd);
    EXPECT_EQ(7500, late.m_secondBegin);
    EXPECT_EQ(9000, late.m_secondEnd);
}

TEST(ImportPageLogic, GraphMenus)
{
    struct SCase {
        const char* name;
        SGraphMenuState state;
        std::vector<int> ids;
        bool splitEnabled;
    };
    // A selection decides before the sample does: the first row has a sample that could be split,
    // yet the split entry is absent. Rows without that entry never read splitEnabled. The ids of 0
    // stand between the groups.
    const SCase cases[] = {
        {"selection, even over a sample", {true, 4, true, true}, {30510, 0, 30517, 30515, 30516}, false},
        {"no sample", {false, -1, false, false}, {30518, 30515, 30516}, false},
        {"playable sample", {false, 4, true, false}, {30513, 0, 30511, 30512, 0, 30519, 30518, 30515, 30516}, false},
        {"disabled sample that can split", {false, 4, false, true}, {30514, 0, 30511, 30512, 0, 30519, 30518, 30515, 30516}, true},
    };
    for (const SCase& c : cases) {
        const std::vector<SMenuItem> menu = GraphMenu(c.state);
        std::vector<int> ids;
        for (const SMenuItem& item : menu) {
            ids.push_back(item.m_id);
            // Of the entries in these menus the split is the one that may be disabled; it stays in
            // the menu either way.
            if (item.m_id == kMenuSplitAtCursor)
                EXPECT_EQ(c.splitEnabled, item.m_enabled) << c.name;
            else
                EXPECT_TRUE(item.m_enabled) << c.name;
        }
        EXPECT_EQ(c.ids, ids) << c.name;
    }
    // Index 3 is the id 30512 in the rows above, after the first entry, a 0 and 30511.
    EXPECT_EQ("Split Sample At Cursor", GraphMenu({false, 1, true, true})[3].m_text);
}
