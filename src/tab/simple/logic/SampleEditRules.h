#pragma once
// The decisions of the one-page editor's command handlers, without windows: record steps, gain
// steps over several strokes, fade lengths, the audio-file choice and the name rule.

#include <optional>
#include <vector>

namespace TabSimple {

// The record handler's state a record click requests: idle arms (and records at once unless the
// level trigger is on), armed records, recording stops. Empty: no request.
std::vector<int> RecordRequests(int state, bool levelTrigger);

// The gain change of several strokes as a difference in dB. value: the spin's value; current:
// the focused stroke's gain in dB. When the spin could not move (value equals current within
// 1e-3 dB, which absorbs the rounding of a saved project) the step goes away from 0 dB.
double GainDeltaDb(double valueDb, double currentDb, double stepDb);

// One stroke's new gain in dB after the delta, clamped to [minDb, maxDb].
double SteppedGainDb(double ownDb, double deltaDb, double minDb, double maxDb);

// The fade-in length written when fade-in is turned on: 10 ms in frames of the file.
double FadeInFrames(double sampleRate);

// What the fade-out spin writes: the loop decay in seconds when the stroke loops, else the
// fade-out length in frames.
struct SFadeOutWrite {
    bool loopDecay = false;
    double value = 0.0;
};
SFadeOutWrite FadeOutWriteFor(bool looping, double ms, double sampleRate);

// A stroke as the audio-file choice sees it, in its walk order: zones in project order, each
// zone's strokes from the last to the first.
struct SFileStroke {
    int strokeId = -1;
    int fileId = -1;
    double start = 0.0;
    bool zoneEnabled = true;
};

// The stroke to focus for a file: the one with the smallest start in an enabled zone, else in a
// disabled zone; of equal starts the first one walked.
std::optional<int> StrokeForFile(const std::vector<SFileStroke>& strokes, int fileId);

// Whether a name with this fit status is stored (0 fits, 1 compressed).
bool StoresFittedName(int fitStatus);

// Whether a split at this position cuts the stroke (before its stop).
bool SplitCuts(double position, double stop);

}  // namespace TabSimple
