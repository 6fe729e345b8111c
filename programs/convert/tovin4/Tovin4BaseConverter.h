#pragma once
// The family base of the Tovin 3 to Tovin 4 converters and their shared
// keyboard-zone map.

#include "programs/Tovin3.h"
#include "programs/Tovin4.h"
#include "programs/convert/ConverterBase.h"

namespace Programs::tovin4 {

class CTovin4BaseConverter
    : public CConverterBaseStrict<tovin4::EBuffer, tovin4::EParam, tovin3::EBuffer, tovin3::EParam> {
public:
    using CConverterBaseStrict::CConverterBaseStrict;

    // A Tovin 3 keyboard zone as a Tovin 4 zone; the three split enables of
    // the source's common section decide zones 4 to 6. A zone outside 0 .. 10
    // fails without a message.
    int MapKbZone(int zone);
};

}  // namespace Programs::tovin4
