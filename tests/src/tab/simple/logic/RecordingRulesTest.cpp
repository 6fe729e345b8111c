// The one-page editor's recording and hover-help decisions: record statuses, the play button
// during a take, the monitor values, the help suppression and the steps of the help timers.
#include <gtest/gtest.h>

#include "src/tab/simple/logic/RecordingRules.h"

namespace {

using namespace TabSimple;

// Runs status ids through RecordStatusStep and checks all four results for each. The handler state
// is not the status id: id 0 gives state 1, id 2 gives 2 and id 4 gives 0. The other ids tried,
// negative included, leave the lamp at kNone and return -1 for both handler fields.
TEST(RecordingRules, RecordStatusDrivesLampHandlerAndMeter)
{
    struct Case {
        int id;
        int value;
        ERecordLamp lamp;
        int handlerState;
        int handlerValue;
        bool resetMeter;
    };
    // The value reaches the handler for ids 0 and 4 (61 stays 61, 1 stays 1), but for id 2 both 0
    // and 7 turn into -1. The meter is reset in the first row alone.
    const Case cases[] = {
        {0, 61, ERecordLamp::kBlinking, 1, 61, true},   // armed: the record key goes on
        {2, 0, ERecordLamp::kRecording, 2, -1, false},  // recording: the handler gets no value
        {2, 7, ERecordLamp::kRecording, 2, -1, false},
        {4, 1, ERecordLamp::kIdle, 0, 1, false},  // stopped: discarded flag passed on
        {4, 0, ERecordLamp::kIdle, 0, 0, false},
        {1, 5, ERecordLamp::kNone, -1, -1, false},
        {3, 5, ERecordLamp::kNone, -1, -1, false},
        {-1, 5, ERecordLamp::kNone, -1, -1, false},
    };
    for (const Case& c : cases) {
        const SRecordStatusStep step = RecordStatusStep(c.id, c.value);
        EXPECT_EQ(step.lamp, c.lamp) << c.id;
        EXPECT_EQ(step.handlerState, c.handlerState) << c.id;
        EXPECT_EQ(step.handlerValue, c.handlerValue) << c.id;
        EXPECT_EQ(step.resetMeter, c.resetMeter) << c.id;
    }
}

// The first flag outranks the second: with both set the answer is still kStopRecording, so one
// press does not also act on the playback. Playing starts when neither is set.
TEST(RecordingRules, PlayDuringATakeOnlyStopsIt)
{
    EXPECT_EQ(PlayRequest(true, false), EPlayRequest::kStopRecording);
    EXPECT_EQ(PlayRequest(true, true), EPlayRequest::kStopRecording);
    EXPECT_EQ(PlayRequest(false, true), EPlayRequest::kStopAudio);
    EXPECT_EQ(PlayRequest(false, false), EPlayRequest::kPlayAudio);
}

TEST(RecordingRules, MonitorValues)
{
    EXPECT_EQ(MeterColumnWidth(true), 80);
    EXPECT_EQ(MeterColumnWidth(false), 0);
    // The id runs against the usual bool conversion, true giving 0 and false 1, so casting the
    // flag would swap the two commands.
    EXPECT_EQ(MonitorCommandId(true), 0);
    EXPECT_EQ(MonitorCommandId(false), 1);
    // -235 tenths must keep their half: an integer division by ten would give -23 instead of
    // -23.5.
    EXPECT_FLOAT_EQ(ThresholdFromTenths(-235), -23.5f);
    EXPECT_FLOAT_EQ(ThresholdFromTenths(0), 0.0f);
    EXPECT_FLOAT_EQ(ThresholdFromTenths(-600), -60.0f);
}

TEST(RecordingRules, HelpIsHeldBackByForeignDialogsAndAnInactiveApplication)
{
    struct Case {
        bool dialogOpen;
        bool allowingShown;
        bool active;
        bool suppressed;
    };
    // Help is suppressed when the application is inactive, or when a dialog is open and no
    // allowing one is shown. The last row shows that inactivity wins even over an allowing dialog,
    // and the fourth that the allowing flag changes nothing without an open dialog.
    const Case cases[] = {
        {false, false, true, false}, {true, false, true, true},  {true, true, true, false},
        {false, true, true, false},  {false, false, false, true}, {true, true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpSuppressed(c.dialogOpen, c.allowingShown, c.active), c.suppressed)
            << c.dialogOpen << c.allowingShown << c.active;
}

TEST(RecordingRules, HoverPollArmsOnANewTargetAndRestartsOnAMove)
{
    struct Case {
        const char* what;
        bool newTarget, clickQuiet, armed, running, moved;
        bool armedAfter, start;
    };
    // The timer starts for a new target outside the quiet time, for an armed flag, or for a move
    // while the timer runs. armedAfter is false in each row, also in the third, which came in
    // armed: the start uses the flag up, so the next poll does not start again because of it.
    const Case cases[] = {
        {"new target starts the rest timer", true, false, false, false, true, false, true},
        {"not within the quiet time", true, true, false, false, true, false, false},
        {"an armed flag starts it even in the quiet time", false, true, true, false, false, false, true},
        {"a move restarts a running rest", false, false, false, true, true, false, true},
        {"a resting pointer leaves it running", false, false, false, true, false, false, false},
        {"a move without a rest timer does nothing", false, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        const SHoverPoll poll = HoverPoll(c.newTarget, c.clickQuiet, c.armed, c.running, c.moved);
        EXPECT_EQ(poll.armed, c.armedAfter) << c.what;
        EXPECT_EQ(poll.startTooltip, c.start) << c.what;
    }
}

TEST(RecordingRules, PopupNeedsAFreeButtonAndHelpOnOrAWarning)
{
    // The first argument blocks the popup whatever the others say, as the last check shows with
    // all three set. Otherwise either of the other two is enough.
    EXPECT_TRUE(ShowsHelpPopup(false, true, false));
    EXPECT_TRUE(ShowsHelpPopup(false, false, true));
    EXPECT_FALSE(ShowsHelpPopup(false, false, false));
    EXPECT_FALSE(ShowsHelpPopup(true, true, true));
}

}  // namespace
