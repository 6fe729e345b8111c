// Rows of the "preset" table, in file order.

#include "project/ParamTables.h"

namespace Project {

// Builds the "preset" parameter table from a fixed array of rows and hands out one shared
// reference to it. Both the rows and the table are function statics, built on the first call and
// kept until the program ends, so callers may hold the reference and later calls cost nothing. The
// rows come before the table because MakeTable takes them as input. Each row ties a kPreset id to
// a stored name, a value type and its numbers; the order of rows is the file order, so moving one
// is a change of format.
const SParamTable& GetPresetTable()
{
    static const CParamDesc rows[] = {
        CParamDesc::Number(kPresetDecay, "m_decay", EParamType::kInt, 0.0, 2147483647.0, 5.0, 10, 54),
        CParamDesc::Number(kPresetRelease, "m_release", EParamType::kInt, 0.0, 127.0, 30.0, 10, 54),
        CParamDesc::Number(kPresetMonoMode, "m_monoMode", EParamType::kUInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetDynamics, "m_dynamics", EParamType::kUInt, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetVelAmpl, "m_velAmpl", EParamType::kInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetVelTimbre, "m_velTimbre", EParamType::kInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetOctaveShift, "m_octaveShift", EParamType::kInt, -2.0, 2.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetAtkVelocityAmount, "m_atkVelocityAmount", EParamType::kInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetVs3SlowAttackMode, "m_vs3SlowAttackMode", EParamType::kUInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kPresetFltSlope, "m_fltSlope", EParamType::kInt, 0.0, 2147483647.0, 0.0, 33, 54),
        CParamDesc::Number(kPresetPhaseVar, "m_phaseVar", EParamType::kInt, 0.0, 2147483647.0, 0.0, 33, 54),
        CParamDesc::Number(kPresetRndStart, "m_rndStart", EParamType::kInt, 0.0, 2147483647.0, 0.0, 33, 54),
        CParamDesc::Number(kPresetFltKBT, "m_fltKBT", EParamType::kInt, 0.0, 2147483647.0, 2.0, 36, 54),
        CParamDesc::Number(kPresetVoiceMode, "m_voiceMode", EParamType::kInt, 0.0, 2.0, 0.0, 50, 54),
    };
    static const SParamTable table = MakeTable("preset", rows);
    return table;
}

}  // namespace Project
