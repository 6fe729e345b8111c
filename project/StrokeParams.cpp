// Rows of the "stroke" table, in file order.

#include "project/ParamTables.h"

namespace Project {

// Both statics are built on the first call, and C++ makes that first run safe between threads;
// later calls hand back the same table, so the reference stays good until the program exits.
// CStroke's ReadRows and WriteRows work on a range from a first row number up to an end row
// number, so inserting or moving a row shifts the numbers of the rows behind it, and any range
// given to them has to be checked against the new order.
const SParamTable& GetStrokeTable()
{
    // A row gives the id, text name, type, lowest and highest value and default. Limits are
    // doubles even for integer rows; a double holds any 32-bit integer exactly, so -2147483648 and
    // 2147483647 lose nothing. Some rows work together. LoopEndOf adds m_loopStart to the short or
    // the long length, as m_shortLoopEnabled says: with the defaults that is 0 + 4100 = 4100,
    // which lies past the default m_end of 0, so StopForLoop leaves the stop at 0. The range 0 to
    // 2 of m_strokeWarnInfo covers the levels that CStrokeWarnings reads and clears.
    static const CParamDesc rows[] = {
        CParamDesc::Number(kStrokeFileID, "m_fileID", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeStrokeType, "m_strokeType", EParamType::kInt, 0.0, 2.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeStrength, "m_strength", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 22, 54),
        CParamDesc::Number(kStrokePitch, "m_pitch", EParamType::kReal, -kRealMax, kRealMax, -1.0, 22, 49),
        CParamDesc::Number(kStrokeShortLoopUsesPitch, "m_shortLoopUsesPitch", EParamType::kInt, 0.0, 2.0, 1.0, 10, 54),
        CParamDesc::Number(kStrokeBegin, "m_begin", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeEnd, "m_end", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeStart, "m_start", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeStartSecondary, "m_startSecondary", EParamType::kReal, -kRealMax, kRealMax, 0.0, 19, 54),
        CParamDesc::Number(kStrokeStop, "m_stop", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeLoopEnabled, "m_loopEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeShortLoopEnabled, "m_shortLoopEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 13, 54),
        CParamDesc::Number(kStrokeLoopLengthShort, "m_loopLengthShort", EParamType::kReal, 0.0, kRealMax, 0.0, 13, 54),
        CParamDesc::Number(kStrokeLoopXFadeShort, "m_loopXFadeShort", EParamType::kInt, 0.0, 2147483647.0, 10.0, 13, 54),
        CParamDesc::Number(kStrokeLoopLengthAdjustShort, "m_loopLengthAdjustShort", EParamType::kReal, -200.0, 200.0, 0.0, 13, 49),
        CParamDesc::Number(kStrokeLoopCyclesShort, "m_loopCyclesShort", EParamType::kInt, -2147483648.0, 2147483647.0, 1.0, 13, 49),
        CParamDesc::Number(kStrokeLoopStart, "m_loopStart", EParamType::kReal, 0.0, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeLoopLengthLong, "m_loopLengthLong", EParamType::kReal, 0.0, kRealMax, 4100.0, 13, 54),
        CParamDesc::Number(kStrokeLoopDecayEnabled, "m_loopDecayEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeLoopDecay, "m_loopDecay", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeLoopDetune, "m_loopDetune", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeLoopXFadeLengthLong, "m_loopXFadeLengthLong", EParamType::kReal, 0.0, kRealMax, 0.0, 17, 54),
        CParamDesc::Number(kStrokeLoopCycle, "m_loopCycle", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 49),
        CParamDesc::Number(kStrokeLoopXFModeLong, "m_loopXFModeLong", EParamType::kInt, 0.0, 2.0, 0.0, 16, 54),
        CParamDesc::Number(kStrokeRelease, "m_release", EParamType::kReal, -kRealMax, kRealMax, 0.0, 10, 54),
        CParamDesc::Number(kStrokeFadeInEnable, "m_fadeInEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 35, 54),
        CParamDesc::Number(kStrokeFadeInLength, "m_fadeInLength", EParamType::kReal, 0.0, 96000.0, 9600.0, 18, 54),
        CParamDesc::Number(kStrokeFadeOutLength, "m_fadeOutLength", EParamType::kReal, 0.0, 96000.0, 9600.0, 18, 54),
        CParamDesc::Number(kStrokeFadeOutRef, "m_fadeOutRef", EParamType::kInt, 0.0, 1.0, 0.0, 49, 54),
        CParamDesc::Number(kStrokeFadeOutMode, "m_fadeOutMode", EParamType::kInt, 0.0, 1.0, 0.0, 49, 54),
        CParamDesc::Number(kStrokeFadeOutEnable, "m_fadeOutEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 50, 54),
        CParamDesc::Number(kStrokeIsEnabled, "m_isEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeGain, "m_gain", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kStrokeDetune, "m_detune", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeRelStrength, "m_relStrength", EParamType::kInt16, 0.0, 65535.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeRelStrengthEdited, "m_relStrengthEdited", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeRelStrengthTop, "m_relStrengthTop", EParamType::kInt16, 0.0, 65535.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeRelStrengthTopEdited, "m_relStrengthTopEdited", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kStrokeVelocityMin, "m_velocityMin", EParamType::kUInt, 0.0, 127.0, 0.0, 49, 54),
        CParamDesc::Number(kStrokeVelocityMax, "m_velocityMax", EParamType::kUInt, 0.0, 127.0, 127.0, 49, 54),
        CParamDesc::Number(kStrokeAttackLen, "m_attackLen", EParamType::kReal, 0.0, kRealMax, 0.0, 49, 54),
        CParamDesc::Number(kStrokeStrokeWarnInfo, "m_strokeWarnInfo", EParamType::kInt, 0.0, 2.0, 0.0, 54, 54),
    };
    // Declared after rows because it is made from them. The array is passed without a count, so
    // adding a row needs no change here. Defaults matter to other code as well: m_isEnabled starts
    // at 0, so a zone whose strokes all have their defaults has none enabled until
    // SelectZoneStroke, or the single-stroke rule with mode 1, turns one on.
    static const SParamTable table = MakeTable("stroke", rows);
    return table;
}

}  // namespace Project
