/*
 * Turns zero-based location indexes into the labels shown for each model, by dividing into a group
 * and a place within it.
 */
#include "kivo/product/ModelPartitions.h"

namespace Kivo::Product {

// With five per group, index 7 gives "23". perGroup must not be 0.
wxString FormatGroupLocation(uint32_t index, uint32_t perGroup)
{
    return wxString::Format(wxS("%u%u"), index / perGroup + 1, index % perGroup + 1);
}

wxString FormatPaddedGroupLocation(uint32_t index, uint32_t perGroup)
{
    return wxString::Format(wxS("%02u:%u"), index / perGroup + 1, index % perGroup + 1);
}

// Index 98 gives "99", 99 gives "A0" and 109 gives "B0".
wxString FormatSarvel5SampLibLocation(uint32_t index)
{
    if (index + 1 < 100) return wxString::Format(wxS("%u"), index + 1);
    const uint32_t rest = index - 99;
    return wxString::Format(wxS("%c%u"), static_cast<int>('A' + rest / 10), rest % 10);
}

wxString FormatPianoSlot(uint32_t index)
{
    return index <= 8 ? wxString::Format(wxS("%c"), static_cast<int>('1' + index))
                      : wxString::Format(wxS("%c"), static_cast<int>('A' + (index - 9)));
}

// Index 5 gives "3B".
wxString CPartitionProgramS3::FormatLocation(uint32_t i) const
{
    return wxString::Format(wxS("%u%c"), i / 2 + 1, static_cast<int>('A' + i % 2));
}

// The group is not raised by one here, so index 7 gives "13".
wxString CPartitionProgramVM3::FormatLocation(uint32_t i) const
{
    return wxString::Format(wxS("%1u%u"), i / 5, i % 5 + 1);
}

wxString CPartitionProgramVR2::FormatLocation(uint32_t i) const
{
    return wxString::Format(wxS("%u:%u"), i / 5 + 1, i % 5 + 1);
}

}  // namespace Kivo::Product
