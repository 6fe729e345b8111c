// Rows of the "instrument" table, in file order.

#include "project/ParamTables.h"

namespace Project {

// Rows and table are function-local statics, built on the first call and shared by later ones; C++
// makes concurrent first calls wait for that one construction. A caller may hold the reference for
// as long as static objects live. The ids and the quoted names are separate columns, so renaming
// an id leaves its name string as it was.
const SParamTable& GetInstrumentTable()
{
    // Row order matters because it is the file order, so a new row goes at its place in the block,
    // not simply beside related ids. In each Number row the third value after the type lies within
    // the first two: m_categoryCategory has 0, 18 and 15, m_eqMidFreq_1 has 0, 15000 and 4000. For
    // m_crc and m_crcProj it equals the upper one, 4294967295. Whole-number limits are written as
    // doubles, which hold every 32-bit integer exactly. An index is part of the name string,
    // spelled [0] in the m_macroSpinCtrlVal rows but _0 in the m_eqMid rows.
    static const CParamDesc rows[] = {
        CParamDesc::Number(kInstGain, "m_gain", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstDetune, "m_detune", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal0, "m_macroSpinCtrlVal[0]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal1, "m_macroSpinCtrlVal[1]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal2, "m_macroSpinCtrlVal[2]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal3, "m_macroSpinCtrlVal[3]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal4, "m_macroSpinCtrlVal[4]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal5, "m_macroSpinCtrlVal[5]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal6, "m_macroSpinCtrlVal[6]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstMacroSpinCtrlVal7, "m_macroSpinCtrlVal[7]", EParamType::kReal, -kRealMax, kRealMax, 1.0, 10, 54),
        CParamDesc::Number(kInstNormalize, "m_normalize", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kInstEmphasisMode, "m_emphasisMode", EParamType::kInt, 0.0, 2.0, 0.0, 49, 54),
        CParamDesc::Text(kInstName, "m_name", L"Instrument", 10, 54),
        CParamDesc::Number(kInstCrc, "m_crc", EParamType::kUInt, 0.0, 4294967295.0, 4294967295.0, 50, 54),
        CParamDesc::Number(kInstCrcProj, "m_crcProj", EParamType::kUInt, 0.0, 4294967295.0, 4294967295.0, 50, 54),
        CParamDesc::Number(kInstRevision, "m_revision", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kInstLoopDecayEnabled, "m_loopDecayEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kInstLoopDecayHi, "m_loopDecayHi", EParamType::kReal, -kRealMax, kRealMax, 20.0, 10, 54),
        CParamDesc::Number(kInstLoopDecayLo, "m_loopDecayLo", EParamType::kReal, -kRealMax, kRealMax, 20.0, 10, 54),
        CParamDesc::Number(kInstCategoryCategory, "m_categoryCategory", EParamType::kInt, 0.0, 18.0, 15.0, 29, 54),
        CParamDesc::Number(kInstCategorySubCategory, "m_categorySubCategory", EParamType::kInt8, 0.0, 255.0, 0.0, 29, 54),
        CParamDesc::Number(kInstCategoryTimbre, "m_categoryTimbre", EParamType::kInt8, 0.0, 255.0, 0.0, 29, 54),
        CParamDesc::Number(kInstCategoryEnvelope, "m_categoryEnvelope", EParamType::kInt8, 0.0, 255.0, 0.0, 29, 54),
        CParamDesc::Number(kInstCategoryMotion, "m_categoryMotion", EParamType::kInt, 0.0, 4.0, 1.0, 29, 54),
        CParamDesc::Text(kInstCategoryProduction, "m_categoryProduction", L"Production", 29, 54),
        CParamDesc::Text(kInstCategoryOrigin, "m_categoryOrigin", L"Origin", 29, 54),
        CParamDesc::Number(kInstCategoryDynamicsEnable, "m_categoryDynamicsEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 51, 54),
        CParamDesc::Number(kInstEqLowCutFreq, "m_eqLowCutFreq", EParamType::kReal, 0.0, 1000.0, 50.0, 32, 54),
        CParamDesc::Number(kInstEqLowCutEnable, "m_eqLowCutEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kInstEqMidGain0, "m_eqMidGain_0", EParamType::kReal, -24.0, 24.0, 0.0, 32, 54),
        CParamDesc::Number(kInstEqMidGain1, "m_eqMidGain_1", EParamType::kReal, -24.0, 24.0, 0.0, 32, 54),
        CParamDesc::Number(kInstEqMidFreq0, "m_eqMidFreq_0", EParamType::kReal, 0.0, 15000.0, 1000.0, 32, 54),
        CParamDesc::Number(kInstEqMidFreq1, "m_eqMidFreq_1", EParamType::kReal, 0.0, 15000.0, 4000.0, 32, 54),
        CParamDesc::Number(kInstEqMidQ0, "m_eqMidQ_0", EParamType::kReal, 0.0, 10.0, 0.5, 32, 54),
        CParamDesc::Number(kInstEqMidQ1, "m_eqMidQ_1", EParamType::kReal, 0.0, 10.0, 0.5, 32, 54),
        CParamDesc::Number(kInstEqMidEnable0, "m_eqMidEnable_0", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kInstEqMidEnable1, "m_eqMidEnable_1", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
    };
    // Must follow rows, since its initialiser takes that array. Rows is static as well, so
    // whatever the table may keep of it stays valid after the return. The array is passed without
    // a count, so adding a row needs no second edit here.
    static const SParamTable table = MakeTable("instrument", rows);
    return table;
}

}  // namespace Project
