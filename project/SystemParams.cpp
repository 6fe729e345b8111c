// Rows of the "system" table, in file order.

#include "project/ParamTables.h"

namespace Project {

// The table is built at the first call and shared by later ones, so a constructor of a global
// object may already ask for it.
const SParamTable& GetSystemTable()
{
    // The three numbers after each type are the lowest, the highest and the starting value: volume
    // runs from 0 to 1 and starts at 0.75. The ranges of instLoNote (0 to 63) and instHiNote (64
    // to 127) do not meet, so a low note in range stays below a high one.
    static const CParamDesc rows[] = {
        CParamDesc::Number(kSystemVolume, "volume", EParamType::kFloat, 0.0, 1.0, 0.75, 10, 54),
        CParamDesc::Number(kSystemPlayerOpen, "playerOpen", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
        CParamDesc::Number(kSystemAutoFocus, "autoFocus", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
        CParamDesc::Number(kSystemDownload, "download", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
        CParamDesc::Number(kSystemVsmpSize, "vsmpSize", EParamType::kUInt, 0.0, 2147483647.0, 0.0, 10, 54),
        CParamDesc::Number(kSystemLoopTrim, "loopTrim", EParamType::kFlag, 0.0, 1.0, 0.0, 10, 54),
        CParamDesc::Number(kSystemTabFocus, "tabFocus", EParamType::kInt, 0.0, 10.0, 0.0, 10, 54),
        CParamDesc::Number(kSystemInstLoNote, "instLoNote", EParamType::kInt, 0.0, 63.0, 36.0, 10, 54),
        CParamDesc::Number(kSystemInstHiNote, "instHiNote", EParamType::kInt, 64.0, 127.0, 96.0, 10, 54),
        CParamDesc::Number(kSystemLoopQuant, "loopQuant", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
        CParamDesc::Number(kSystemLoopOut, "loopOut", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
        CParamDesc::Number(kSystemPlayKbd, "playKbd", EParamType::kFlag, 0.0, 1.0, 1.0, 10, 54),
    };
    static const SParamTable table = MakeTable("system", rows);
    return table;
}

}  // namespace Project
