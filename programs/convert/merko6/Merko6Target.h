#pragma once
// What the drivers that produce Merko 6 programs share: running the family's
// converters in order and stamping the finished target.

#include <algorithm>
#include <cstdint>

#include "programs/Archive.h"
#include "programs/convert/ConverterBase.h"

namespace Programs::merko6 {

// The report sections of the Merko 6 families, registered in this order.
void AddMerko6ReportSections(programConverter::SProgramReport& report);

struct SConverterRun {
    int m_result = 0;       // the worst result, or the failing converter's
    bool m_completed = false;  // every converter ran to its end
};

// Runs each converter's Convert in turn; a converter that fails ends the run
// with its own result, the results before it not combined.
template <class... Converters>
SConverterRun RunConverters(Converters&... converters)
{
    SConverterRun run{0, true};
    const auto step = [&run](auto& converter) {
        if (!run.m_completed)
            return;
        try {
            converter.Convert();
        } catch (const SConverterFailure&) {
            run = SConverterRun{converter.GetResult(), false};
            return;
        }
        run.m_result = std::max(run.m_result, converter.GetResult());
    };
    (step(converters), ...);
    return run;
}

// The Merko 6 header with the source's bank, entry and category, and the
// Merko 6 version in payload bytes 2 and 3.
void StampMerko6Target(CArchive& target, const CArchive& source);

}  // namespace Programs::merko6
