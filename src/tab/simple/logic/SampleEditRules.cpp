/*
 * Small calculations for recording, gain, fades and file focus, each depending only on its
 * arguments. For a gain change across several strokes, GainDeltaDb gives one shared difference and
 * SteppedGainDb applies it to a stroke's own gain, so levels keep their distances until a limit
 * clamps them.
 */
#include "SampleEditRules.h"

#include <algorithm>
#include <cmath>

namespace TabSimple {

std::vector<int> RecordRequests(int state, bool levelTrigger)
{
    switch (state) {
    case 0:
        return levelTrigger ? std::vector<int>{1} : std::vector<int>{1, 2};
    case 1:
        return {2};
    case 2:
        return {0};
    default:
        return {};
    }
}

double GainDeltaDb(double valueDb, double currentDb, double stepDb)
{
    // A saved project keeps gains with six decimals: a limit reads back a few 1e-6 dB off.
    constexpr double kSameDb = 1e-3;
    // With 6.0 for both and a step of 0.5 the delta is 0.5, with -6.0 it is -0.5; a current gain
    // of exactly 0 steps down.
    if (std::fabs(valueDb - currentDb) < kSameDb)
        return currentDb > 0.0 ? stepDb : -stepDb;
    return valueDb - currentDb;
}

double SteppedGainDb(double ownDb, double deltaDb, double minDb, double maxDb)
{
    const double db = ownDb + deltaDb;
    if (db < minDb)
        return minDb;
    return std::min(maxDb, db);
}

double FadeInFrames(double sampleRate)
{
    return sampleRate * 0.01;
}

SFadeOutWrite FadeOutWriteFor(bool looping, double ms, double sampleRate)
{
    if (looping)
        return {true, ms / 1000.0};
    // 20 ms at 44100 Hz is 882 frames.
    return {false, sampleRate * ms / 1000.0};
}

std::optional<int> StrokeForFile(const std::vector<SFileStroke>& strokes, int fileId)
{
    const SFileStroke* enabled = nullptr;
    const SFileStroke* disabled = nullptr;
    for (const SFileStroke& stroke : strokes) {
        if (stroke.fileId != fileId)
            continue;
        // A reference to the pointer itself, so the assignment below updates the enabled or the
        // disabled candidate.
        const SFileStroke*& best = stroke.zoneEnabled ? enabled : disabled;
        if (best == nullptr || stroke.start < best->start)
            best = &stroke;
    }
    if (enabled != nullptr)
        return enabled->strokeId;
    if (disabled != nullptr)
        return disabled->strokeId;
    return std::nullopt;
}

bool StoresFittedName(int fitStatus)
{
    return fitStatus < 2;
}

bool SplitCuts(double position, double stop)
{
    return position < stop;
}

}  // namespace TabSimple
