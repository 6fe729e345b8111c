// The view's decisions without a window: what of a change the pages see, what a play
// request plays and what the play/stop toggle does.
#include <gtest/gtest.h>

#include "project/ParamIds.h"
#include "src/main/logic/PageSync.h"
#include "src/main/logic/PlayChoice.h"
#include "tests/project/ProjectFixture.h"

namespace {

using namespace Project;

// Checks three decisions by the values they return: MakePageSync turns a change set and the
// project's focus into page filters, MakePlayRequest turns a play source into start, length and
// loop flag, and ChoosePlayToggle picks an action from three flags. The filter tests need a real
// project, so they run on the fixture and put m_project into a known focus before each call. The
// play tests use hand-filled values and no project. Table-driven tests name the current row with
// SCOPED_TRACE, so a failure points at its case.
class PageSync : public ProjectTest::CProjectFixture {
protected:
    // A change set with the given items and the project's own filters (nothing let through).
    static CSyncInfo Changes(std::initializer_list<CSyncItem> items)
    {
        CSyncInfo info;
        for (const CSyncItem& item : items)
            info.Add(item);
        return info;
    }
};

// A page switch lets every object of every kind through, whatever the focus.
TEST_F(PageSync, PageSwitchOpensEveryKind)
{
    const int media = AddMedia();
    AddZones({60, 48}, media);
    // A zone focus on its own widens just the zones (see FocusStateAndItsWidening), so opening
    // every kind must come from the kSystemTabFocus item.
    const CSyncInfo pages =
        ViewLogic::MakePageSync(*m_project, Changes({CSyncItem::System(kSystemTabFocus), CSyncItem::Focus(kFocusZoneID)}));
    for (int kind = 0; kind < kSyncKindCount; ++kind)
        EXPECT_EQ(kSyncIdAll, pages.GetFilter(kind)) << "kind " << kind;
    EXPECT_EQ(2u, pages.GetItems().size()) << "the items pass unchanged";
}

// Without any focus the filters stay as they came.
TEST_F(PageSync, NoFocusKeepsTheFilters)
{
    const CSyncInfo in = Changes({CSyncItem::Zone(1, kZoneRootKey)});
    const CSyncInfo pages = ViewLogic::MakePageSync(*m_project, in);
    // Compared with the input instead of a constant, so the check holds whatever filters the
    // change set starts with.
    for (int kind = 0; kind < kSyncKindCount; ++kind)
        EXPECT_EQ(in.GetFilter(kind), pages.GetFilter(kind)) << "kind " << kind;
}

// A media file focused alone: the media filter is that file, or every file when the media
// focus itself moved.
TEST_F(PageSync, MediaOnlyFocus)
{
    // An extra, unfocused file: with a single one, a filter that named the wrong file could not be
    // told from the right one.
    AddMedia();
    const int media = AddMedia();
    m_project->FocusMediaFile(media);
    // These preconditions select the media-only path; with a valid focus the expectations below
    // would be about different rules.
    ASSERT_TRUE(m_project->IsOnlyMediaFocused());
    ASSERT_EQ(media, m_project->GetFocusMediaId());
    ASSERT_FALSE(m_project->IsFocusValid());
    // The change set is empty, so the id can only come from the project's focus, not from an item.
    EXPECT_EQ(media, ViewLogic::MakePageSync(*m_project, Changes({})).GetFilter(kSyncMediaFile));
    EXPECT_EQ(kSyncIdAll,
              ViewLogic::MakePageSync(*m_project, Changes({CSyncItem::Focus(kFocusMediaID)})).GetFilter(kSyncMediaFile));
    EXPECT_EQ(kSyncIdNone, ViewLogic::MakePageSync(*m_project, Changes({})).GetFilter(kSyncZone));
}

// A valid focus narrows zone, sample, note and media to the focused ones; a moved sample
// focus widens the samples, a moved zone or note focus the zones.
TEST_F(PageSync, FocusStateAndItsWidening)
{
    const int media = AddMedia();
    AddZones({60, 48}, media);
    // Focuses a zone only if adding them left no valid focus; the expected ids are read from the
    // focus state, so either zone will do.
    if (!m_project->IsFocusValid()) {
        ASSERT_TRUE(m_project->FocusZone(ZoneAt(48).GetId()));
    }
    ASSERT_TRUE(m_project->IsFocusValid());
    const CFocusState& focus = m_project->GetFocusState();
    struct SCase {
        const char* name;
        std::vector<CSyncItem> items;
        // True expects kSyncIdAll, false the focused id. Note and media need no flag, as they stay
        // at the focused id in every row, even when the note focus moves.
        bool strokesAll;
        bool zonesAll;
    };
    const SCase cases[] = {
        {"no focus change", {CSyncItem::Zone(focus.m_zoneId, kZoneRootKey)}, false, false},
        {"sample focus", {CSyncItem::Focus(kFocusStrokeID)}, true, false},
        {"zone focus", {CSyncItem::Focus(kFocusZoneID)}, false, true},
        {"note focus", {CSyncItem::Focus(kFocusNoteID)}, false, true},
        {"zone and sample focus", {CSyncItem::Focus(kFocusZoneID), CSyncItem::Focus(kFocusStrokeID)}, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSyncInfo in;
        for (const CSyncItem& item : c.items)
            in.Add(item);
        const CSyncInfo pages = ViewLogic::MakePageSync(*m_project, in);
        EXPECT_EQ(c.zonesAll ? kSyncIdAll : focus.m_zoneId, pages.GetFilter(kSyncZone));
        EXPECT_EQ(c.strokesAll ? kSyncIdAll : focus.m_strokeId, pages.GetFilter(kSyncStroke));
        EXPECT_EQ(focus.m_noteKey, pages.GetFilter(kSyncNote));
        EXPECT_EQ(focus.m_mediaId, pages.GetFilter(kSyncMediaFile));
        // The focus does not narrow instruments: their filter passes through from the input.
        EXPECT_EQ(in.GetFilter(kSyncInstrument), pages.GetFilter(kSyncInstrument));
    }
}

TEST(PlayRequest, WhatIsPlayed)
{
    using ViewLogic::SPlaySource;
    struct SCase {
        const char* name;
        SPlaySource source;
        bool noLoop;
        bool wantNoLoop;
        int wantStart;
        int wantLength;
    };
    // The arguments are positional, with two bools and then three ints side by side, so a swapped
    // pair still compiles and silently changes the case.
    auto source = [](int tab, int mode, bool playable, bool audio, int start, int end, int second) {
        SPlaySource s;
        s.m_tabId = tab;
        s.m_playerMode = mode;
        s.m_hasPlayableSelection = playable;
        s.m_hasAudio = audio;
        s.m_selectionStart = start;
        s.m_selectionEnd = end;
        s.m_secondStart = second;
        return s;
    };
    // Only the first row gets a length, 400 - 100 = 300; the others expect -1. In the second, the
    // end 10 lies before the start 50 and is ignored. The third has selection numbers but neither
    // flag, so it starts at 0. The value 700 is used on tab 3 in mode 1 only.
    const SCase cases[] = {
        {"file player, selection", source(0, 0, true, true, 100, 400, 7), false, true, 100, 300},
        {"file player, audio without a selection", source(0, 0, false, true, 50, 10, 7), false, true, 50, -1},
        {"file player, nothing shown", source(0, 0, false, false, 50, 400, 7), false, true, 0, -1},
        {"page 0 plays once even when asked to loop", source(0, 1, false, false, 0, 0, 7), false, true, 0, -1},
        {"second-start page", source(3, 1, true, true, 100, 400, 700), false, false, 700, -1},
        {"second-start page, no loop asked", source(3, 1, false, false, 0, 0, 700), true, true, 700, -1},
        {"second start needs the sample player", source(3, 2, false, false, 0, 0, 700), false, false, 0, -1},
        {"the one-page editor", source(7, 1, true, true, 100, 400, 700), false, false, 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewLogic::SPlayRequest request = ViewLogic::MakePlayRequest(c.source, c.noLoop, -3);
        EXPECT_EQ(c.wantNoLoop, request.m_noLoop);
        EXPECT_EQ(c.wantStart, request.m_start);
        EXPECT_EQ(c.wantLength, request.m_length);
        // The transpose is no part of the decision and must come back unchanged.
        EXPECT_EQ(-3, request.m_transpose);
    }
}

// Armed before running before playing before play.
TEST(PlayToggle, FirstStateWins)
{
    using ViewLogic::EPlayToggle;
    struct SCase {
        bool armed, running, playing;
        EPlayToggle want;
    };
    // Rows with several flags set prove the order: all three true still starts recording, and
    // running with playing stops the recording, not the playback.
    const SCase cases[] = {
        {true, true, true, EPlayToggle::kStartRecording},  {true, false, false, EPlayToggle::kStartRecording},
        {false, true, true, EPlayToggle::kStopRecording},  {false, true, false, EPlayToggle::kStopRecording},
        {false, false, true, EPlayToggle::kStopPlay},      {false, false, false, EPlayToggle::kPlay},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.armed << c.running << c.playing);
        EXPECT_EQ(c.want, ViewLogic::ChoosePlayToggle(c.armed, c.running, c.playing));
    }
}

}  // namespace
