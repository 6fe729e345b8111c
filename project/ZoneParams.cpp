// Rows of the "zone" table, in file order.

#include "project/ParamTables.h"

#include <limits>

namespace Project {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

}  // namespace

// Builds the table on the first call and hands back the same object on later ones. Because the
// statics live inside the function, code that runs during static initialisation can call it
// without depending on the order in which source files are initialised. Since C++11 the language
// also runs this initialisation once even when several threads make the first call together. The
// reference stays valid until static objects are destroyed at program exit, so a caller may keep
// it.
const SParamTable& GetZoneTable()
{
    // The root key row's limits have a direct effect: SetZoneKeyParam compares a new root with the
    // row's m_lower and m_upper, so 128 passes and 129 changes nothing. The bottom and top note
    // rows span the whole 32-bit int range instead, so the table puts no keyboard limit on those
    // notes; ClampBottom, ClampTop and Derive do that, with limits that depend on the root and the
    // neighbours. Narrowing these two rows would add a second limit beside theirs.
    static const CParamDesc rows[] = {
        CParamDesc::Number(kZoneRootKey, "m_rootKey", EParamType::kInt, 0.0, 128.0, 64.0, 50, 54),
        CParamDesc::Number(kZoneIsEnabled, "m_isEnabled", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kZoneBtmNote, "m_btmNote", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 50, 54),
        CParamDesc::Number(kZoneTopNote, "m_topNote", EParamType::kInt, -2147483648.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kZoneZoneMode, "m_zoneMode", EParamType::kInt, 0.0, 2.0, 0.0, 30, 54),
        CParamDesc::Number(kZoneZonePlayback, "m_zonePlayback", EParamType::kInt, 0.0, 1.0, 0.0, 49, 54),
        CParamDesc::Number(kZoneIsOneShot, "m_isOneShot", EParamType::kFlag, 0.0, 1.0, 0.0, 49, 54),
        CParamDesc::Number(kZoneImagingEnable, "m_ImagingEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneImagingL, "m_ImagingL", EParamType::kReal, 0.0, 100.0, 1.0, 32, 54),
        CParamDesc::Number(kZoneImagingR2L, "m_ImagingR2L", EParamType::kReal, 0.0, 100.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneImagingL2R, "m_ImagingL2R", EParamType::kReal, 0.0, 100.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneImagingR, "m_ImagingR", EParamType::kReal, 0.0, 100.0, 1.0, 32, 54),
        CParamDesc::Number(kZoneEqLowCutFreq, "m_eqLowCutFreq", EParamType::kReal, 0.0, 1000.0, 50.0, 32, 54),
        CParamDesc::Number(kZoneEqLowCutEnable, "m_eqLowCutEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneEqMidGain0, "m_eqMidGain_0", EParamType::kReal, -24.0, 24.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneEqMidGain1, "m_eqMidGain_1", EParamType::kReal, -24.0, 24.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneEqMidFreq0, "m_eqMidFreq_0", EParamType::kReal, 0.0, 15000.0, 1000.0, 32, 54),
        CParamDesc::Number(kZoneEqMidFreq1, "m_eqMidFreq_1", EParamType::kReal, 0.0, 15000.0, 4000.0, 32, 54),
        CParamDesc::Number(kZoneEqMidQ0, "m_eqMidQ_0", EParamType::kReal, 0.0, 10.0, 0.5, 32, 54),
        CParamDesc::Number(kZoneEqMidQ1, "m_eqMidQ_1", EParamType::kReal, 0.0, 10.0, 0.5, 32, 54),
        CParamDesc::Number(kZoneEqMidEnable0, "m_eqMidEnable_0", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneEqMidEnable1, "m_eqMidEnable_1", EParamType::kFlag, 0.0, 1.0, 0.0, 32, 54),
        CParamDesc::Number(kZoneEqHiCutFreq, "m_eqHiCutFreq", EParamType::kReal, 2000.0, 20000.0, 10000.0, 34, 54),
        CParamDesc::Number(kZoneEqHiCutEnable, "m_eqHiCutEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 34, 54),
        CParamDesc::Number(kZoneEqMidGain2, "m_eqMidGain_2", EParamType::kReal, -24.0, 24.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidFreq2, "m_eqMidFreq_2", EParamType::kReal, 0.0, 15000.0, 6000.0, 37, 54),
        CParamDesc::Number(kZoneEqMidQ2, "m_eqMidQ_2", EParamType::kReal, 0.0, 10.0, 0.5, 37, 54),
        CParamDesc::Number(kZoneEqMidEnable2, "m_eqMidEnable_2", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidDynGainEn0, "m_eqMidDynGainEn_0", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidDynGainEn1, "m_eqMidDynGainEn_1", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidDynGainEn2, "m_eqMidDynGainEn_2", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainEn0, "m_eqMidVarGainEn_0", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainEn1, "m_eqMidVarGainEn_1", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainEn2, "m_eqMidVarGainEn_2", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainAtcTime0, "m_eqMidVarGainAtcTime_0", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainAtcTime1, "m_eqMidVarGainAtcTime_1", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainAtcTime2, "m_eqMidVarGainAtcTime_2", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainDcyTime0, "m_eqMidVarGainDcyTime_0", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainDcyTime1, "m_eqMidVarGainDcyTime_1", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqMidVarGainDcyTime2, "m_eqMidVarGainDcyTime_2", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPEnable, "m_eqDynLPEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPHoldOff, "m_eqDynLPHoldOff", EParamType::kReal, 0.0, 1000.0, 0.2, 37, 54),
        CParamDesc::Number(kZoneEqDynLPInitialFreqHi, "m_eqDynLPInitialFreqHi", EParamType::kReal, 0.0, 20000.0, 17000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPInitialFreqLo, "m_eqDynLPInitialFreqLo", EParamType::kReal, 0.0, 20000.0, 10000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPFinalFreqHi, "m_eqDynLPFinalFreqHi", EParamType::kReal, 0.0, 20000.0, 5000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPFinalFreqLo, "m_eqDynLPFinalFreqLo", EParamType::kReal, 0.0, 20000.0, 3000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPReleaseFreqHi, "m_eqDynLPReleaseFreqHi", EParamType::kReal, 0.0, 20000.0, 8000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPReleaseFreqLo, "m_eqDynLPReleaseFreqLo", EParamType::kReal, 0.0, 20000.0, 3000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPFinalFreq2Hi, "m_eqDynLPFinalFreq2Hi", EParamType::kReal, 0.0, 20000.0, 3000.0, 37, 54),
        CParamDesc::Number(kZoneEqDynLPFinalFreq2Lo, "m_eqDynLPFinalFreq2Lo", EParamType::kReal, 0.0, 20000.0, 2000.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingMultFactor, "m_eqTrackingMultFactor", EParamType::kReal, 0.0, 5.0, 1.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain1, "m_eqTrackingGain1", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain2, "m_eqTrackingGain2", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain3, "m_eqTrackingGain3", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain4, "m_eqTrackingGain4", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain5, "m_eqTrackingGain5", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain6, "m_eqTrackingGain6", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain7, "m_eqTrackingGain7", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain8, "m_eqTrackingGain8", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain9, "m_eqTrackingGain9", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingGain10, "m_eqTrackingGain10", EParamType::kReal, 0.0, 1000.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingEnable, "m_eqTrackingEnable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand1Enable, "m_eqTrackingBand1Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand2Enable, "m_eqTrackingBand2Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand3Enable, "m_eqTrackingBand3Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand4Enable, "m_eqTrackingBand4Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand5Enable, "m_eqTrackingBand5Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand6Enable, "m_eqTrackingBand6Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand7Enable, "m_eqTrackingBand7Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand8Enable, "m_eqTrackingBand8Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand9Enable, "m_eqTrackingBand9Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneEqTrackingBand10Enable, "m_eqTrackingBand10Enable", EParamType::kFlag, 0.0, 1.0, 0.0, 37, 54),
        CParamDesc::Number(kZoneIsImportWarn, "m_isImportWarn", EParamType::kFlag, 0.0, 1.0, 0.0, 50, 54),
        CParamDesc::Number(kZoneZoneWarnInfo, "m_zoneWarnInfo", EParamType::kInt, 0.0, 2.0, 0.0, 53, 54),
    };
    // The array is static as well, because the table refers to it after the function has returned,
    // and it is declared first so that it exists when the table is built. The division yields the
    // number of rows, 74 here, and follows when a row is added or removed; it works only while
    // rows is a real array and not a pointer. Rows are not grouped by index: those ending in _2
    // come after the high-cut rows, apart from _0 and _1, so adding an index to a group's first
    // position does not reach them.
    static const SParamTable table{"zone", rows, sizeof(rows) / sizeof(rows[0])};
    // Returned by const reference: callers share this one table and cannot alter it through the
    // result.
    return table;
}

}  // namespace Project
