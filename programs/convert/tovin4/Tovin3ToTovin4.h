#pragma once
// Tovin 3 programs into Tovin 4 programs: the upgrade to 3.04, then the six
// converters in their fixed order, then the header and version stamp.

#include <cstdint>

#include "programs/Archive.h"
#include "programs/convert/ProgramReport.h"

namespace Programs {

// 0, 1 or 2; leaves the same in the report's result unless the upgrade fails.
int ConvertTovin3ToTovin4(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags);

}  // namespace Programs
