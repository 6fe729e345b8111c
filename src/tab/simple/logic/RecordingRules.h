#pragma once
// The one-page editor's recording, monitor and hover-help decisions, without a window: what a
// record status does to the button, the record handler and the meter, what the play button
// asks for while a take is armed or running, the meter column, and the steps of the help
// timers.

namespace TabSimple {

// The record button's look after a record status.
enum class ERecordLamp { kNone, kBlinking, kRecording, kIdle };

struct SRecordStatusStep {
    ERecordLamp lamp = ERecordLamp::kNone;
    // The record handler's new state, or -1 for none.
    int handlerState = -1;
    // The value the handler is told: the event's integer, or -1 when it is not passed on.
    int handlerValue = -1;
    bool resetMeter = false;
};

// Status ids: 0 armed, 2 recording, 4 stopped; others do nothing.
SRecordStatusStep RecordStatusStep(int statusId, int eventValue);

// What the play button asks for.
enum class EPlayRequest { kStopRecording, kStopAudio, kPlayAudio };
EPlayRequest PlayRequest(bool recordActive, bool playing);

// The width of the meter column: 80 pixels while monitoring, none otherwise.
int MeterColumnWidth(bool monitoring);
// The monitor request of the monitor box: 0 monitoring on, 1 off.
int MonitorCommandId(bool monitoring);
// The "RecordThreshold" setting from the meter's threshold in tenths of a dB.
float ThresholdFromTenths(int tenths);

// Help popups are held back while a dialog other than the two that allow them is open, or
// while the application is not the active one.
bool HelpSuppressed(bool dialogOpen, bool allowingDialogShown, bool appActive);

// One poll of the hover timer. newTarget: the pointer came onto another help item;
// clickQuiet: a key or button was used within the quiet time; moved: the pointer is not
// where the last poll saw it.
struct SHoverPoll {
    bool armed = false;          // the flag after the poll
    bool startTooltip = false;   // (re)start the rest timer
};
SHoverPoll HoverPoll(bool newTarget, bool clickQuiet, bool armed, bool tooltipRunning, bool moved);

// When the rest timer fires: a popup unless the left button is held, and only warning
// entries (the ones always shown) while help is switched off.
bool ShowsHelpPopup(bool leftDown, bool helpEnabled, bool alwaysShown);

}  // namespace TabSimple
