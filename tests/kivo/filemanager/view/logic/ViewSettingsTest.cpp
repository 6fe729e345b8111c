/*
 * Pins the rules that decide what a list view shows and where a drop goes, using plain values and
 * no window. The settings test starts from a default SViewSettings, then switches on one field of
 * a partition's view info at a time and lets CompleteViewSettings carry it over, which exposes
 * crossed or missing assignments. The drop test covers the highlighted rows, the copy or move
 * result, scrolling near the edges and the final location.
 */
#include <gtest/gtest.h>

#include "kivo/filemanager/view/logic/DropRules.h"
#include "kivo/filemanager/view/logic/ViewSettings.h"
#include "kivo/product/Partition.h"

using namespace Kivo::FileManager::View;

namespace {

TEST(ViewSettings, DefaultsAndCompletion)
{
    SViewSettings s;
    EXPECT_EQ(s.m_formatter, &g_formatDummy);
    // Flags are numbered from 1, so the loop casts 1 to 13; only number 4 starts switched on.
    for (int f = 1; f <= 13; ++f)
        EXPECT_EQ(s.Flag(SViewSettings::EFlag(f)), f == 4) << f;
    EXPECT_EQ(s.m_extra, (std::array<bool, 6>{false, false, false, false, true, true}));
    EXPECT_EQ(s.m_itemNoun, "sound");
    EXPECT_EQ(s.m_relatedNounPlural, "sounds");

    // One descriptor flag at a time lands on its own position; 1, 2 and 4 are kept.
    bool Kivo::Product::SPartitionViewInfo::*flags[] = {
        &Kivo::Product::SPartitionViewInfo::m_categories,      &Kivo::Product::SPartitionViewInfo::m_editCategories,
        &Kivo::Product::SPartitionViewInfo::m_ftVersion4,      &Kivo::Product::SPartitionViewInfo::m_descriptorThird,
        &Kivo::Product::SPartitionViewInfo::m_ftVersion5,      &Kivo::Product::SPartitionViewInfo::m_bankMode,
        &Kivo::Product::SPartitionViewInfo::m_callerFlag,      &Kivo::Product::SPartitionViewInfo::m_registerIndex,
        &Kivo::Product::SPartitionViewInfo::m_listByLocation,  &Kivo::Product::SPartitionViewInfo::m_dependencyColumn,
    };
    // Runs parallel to flags: entry i is the position that flags[i] must reach, so
    // m_editCategories at index 1 belongs to 5. Keep both arrays in step.
    const int positions[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (size_t i = 0; i < std::size(flags); ++i) {
        Kivo::Product::SPartitionViewInfo info;
        info.*flags[i] = true;
        SViewSettings t;
        // Set before completion to show that CompleteViewSettings leaves this flag alone.
        t.SetFlag(SViewSettings::kDateColumn, true);
        CompleteViewSettings(t, info);
        for (int f = 1; f <= 13; ++f)
            EXPECT_EQ(t.Flag(SViewSettings::EFlag(f)), f == positions[i] || f == 1 || f == 4) << i << " " << f;
    }
    bool Kivo::Product::SPartitionViewInfo::*extra[] = {
        &Kivo::Product::SPartitionViewInfo::m_isSampLib,       &Kivo::Product::SPartitionViewInfo::m_isPiano,
        &Kivo::Product::SPartitionViewInfo::m_isSong,          &Kivo::Product::SPartitionViewInfo::m_descriptorFirst,
        &Kivo::Product::SPartitionViewInfo::m_notSong,         &Kivo::Product::SPartitionViewInfo::m_descriptorSecond,
    };
    for (size_t i = 0; i < std::size(extra); ++i) {
        Kivo::Product::SPartitionViewInfo info;
        // Cleared so that the field under test is the only one on. A fresh SViewSettings has
        // extras 4 and 5 on, so completion must overwrite them with false and not merely add to
        // them.
        info.m_notSong = false;
        info.m_descriptorSecond = false;
        info.*extra[i] = true;
        info.m_itemNoun = "program";
        SViewSettings t;
        CompleteViewSettings(t, info);
        for (size_t e = 0; e < 6; ++e)
            EXPECT_EQ(t.m_extra[e], e == i) << i << " " << e;
        EXPECT_EQ(t.m_itemNoun, "program");
    }
}

TEST(DropRules, HighlightResultAndLocation)
{
    // Three rows over a list of ten.
    EXPECT_EQ(ComputeHighlight(7, 3, 10).first, 7);
    // Rows 7, 8 and 9 just fit into ten; starting at 8 would need row 10, and then nothing is
    // marked.
    EXPECT_EQ(ComputeHighlight(7, 3, 10).count, 3);
    EXPECT_EQ(ComputeHighlight(8, 3, 10).first, -1);
    EXPECT_EQ(ComputeHighlight(-1, 1, 10).first, -1);

    // For the panel's own data a copy needs both the proposal and the preference; either one
    // missing means a move.
    struct SCase {
        bool organize, row, own, proposedCopy, preferCopy;
        EDropResult result;
    } const cases[] = {
        {true, false, false, false, false, EDropResult::kNone},
        {true, true, false, false, false, EDropResult::kCopy},   // desktop data
        {true, true, true, false, false, EDropResult::kMove},    // the other list of the panel
        {true, true, true, true, false, EDropResult::kMove},
        {true, true, true, true, true, EDropResult::kCopy},
        {false, false, true, false, false, EDropResult::kMove},  // outside organise mode a row is not needed
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ComputeDragResult(c.organize, c.row, c.own, c.proposedCopy, c.preferCopy), c.result);

    // The edge zones are 35 pixels deep: in a height of 200, y 34 scrolls up, 166 scrolls down,
    // and 35 and 165 do neither.
    EXPECT_EQ(ComputeDragScroll(34, 200), -1);
    EXPECT_EQ(ComputeDragScroll(35, 200), 0);
    EXPECT_EQ(ComputeDragScroll(166, 200), 1);
    EXPECT_EQ(ComputeDragScroll(165, 200), 0);

    // With the first flag set the row's own bank and location are kept. Otherwise the location is
    // -1 and the bank is the last argument, 2, unless one of the other two flags turns it into -1
    // as well.
    EXPECT_EQ(ComputeDropLocation(3, 1, 4, true, false, false, 2), SFileLocation(3, 1, 4));
    EXPECT_EQ(ComputeDropLocation(3, 1, 4, false, false, false, 2), SFileLocation(3, 2, -1));
    EXPECT_EQ(ComputeDropLocation(3, 1, 4, false, true, false, 2), SFileLocation(3, -1, -1));
    EXPECT_EQ(ComputeDropLocation(3, 1, 4, false, false, true, 2), SFileLocation(3, -1, -1));
}

}  // namespace
