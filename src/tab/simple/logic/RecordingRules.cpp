/*
 * Decides what recording, monitoring and hover help do next, purely from the arguments. No
 * function keeps state, so the caller must store what a later call needs; HoverPoll, for one,
 * takes the arming flag in and hands its new value back.
 */
#include "src/tab/simple/logic/RecordingRules.h"

namespace TabSimple {

SRecordStatusStep RecordStatusStep(int statusId, int eventValue)
{
    SRecordStatusStep step;
    switch (statusId) {
    case 0:
        step.lamp = ERecordLamp::kBlinking;
        step.handlerState = 1;
        step.handlerValue = eventValue;
        step.resetMeter = true;
        break;
    case 2:
        step.lamp = ERecordLamp::kRecording;
        step.handlerState = 2;
        step.handlerValue = -1;
        break;
    case 4:
        step.lamp = ERecordLamp::kIdle;
        step.handlerState = 0;
        step.handlerValue = eventValue;
        break;
    default:
        break;
    }
    return step;
}

EPlayRequest PlayRequest(bool recordActive, bool playing)
{
    // Checked first, so a take is stopped even when playing is true as well.
    if (recordActive)
        return EPlayRequest::kStopRecording;
    return playing ? EPlayRequest::kStopAudio : EPlayRequest::kPlayAudio;
}

int MeterColumnWidth(bool monitoring) { return monitoring ? 80 : 0; }

int MonitorCommandId(bool monitoring) { return monitoring ? 0 : 1; }

float ThresholdFromTenths(int tenths) { return float(tenths) / 10.0f; }

bool HelpSuppressed(bool dialogOpen, bool allowingDialogShown, bool appActive)
{
    return (dialogOpen && !allowingDialogShown) || !appActive;
}

SHoverPoll HoverPoll(bool newTarget, bool clickQuiet, bool armed, bool tooltipRunning, bool moved)
{
    SHoverPoll poll;
    // A new target inside the quiet time does not arm, but an arming from an earlier poll survives
    // it.
    if (newTarget && !clickQuiet)
        armed = true;
    if (armed) {
        poll.startTooltip = true;
        // Spent by this start; otherwise the next poll would restart the timer even with the
        // pointer at rest.
        armed = false;
    } else if (tooltipRunning && moved) {
        poll.startTooltip = true;
    }
    poll.armed = armed;
    return poll;
}

bool ShowsHelpPopup(bool leftDown, bool helpEnabled, bool alwaysShown)
{
    return !leftDown && (helpEnabled || alwaysShown);
}

}  // namespace TabSimple
