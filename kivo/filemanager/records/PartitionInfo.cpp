/*
 * Maps the two flag numberings of a partition onto its one array of flag bytes, and adapts its
 * bank table to the catalogue's view interface. Numbers and bank indices outside the known ranges
 * give false, empty text or no change. The view holds no copy, so a label set through it changes
 * the record it was made around.
 */
#include "kivo/filemanager/records/PartitionInfo.h"

#include <algorithm>

namespace Kivo::FileManager {
namespace {

// Byte of a wire flag: 1..8 sit at 0..7, 9 at 9, 10 at 13; -1 for any other.
int WireFlagByte(int wireFlag)
{
    if (wireFlag >= 1 && wireFlag <= 8)
        return wireFlag - 1;
    if (wireFlag == 9)
        return 9;
    if (wireFlag == 10)
        return SPartitionInfo::kByteCountedInFiles;
    return -1;
}

}  // namespace

bool SPartitionInfo::GetWireFlag(int wireFlag) const
{
    const int byte = WireFlagByte(wireFlag);
    // The sign is tested first, so an unknown number never indexes the array: flag 11 maps to -1
    // and reads as false.
    return byte >= 0 && m_flags[byte];
}

void SPartitionInfo::SetWireFlag(int wireFlag, bool value)
{
    const int byte = WireFlagByte(wireFlag);
    if (byte >= 0)
        m_flags[byte] = value;
}

bool SPartitionInfo::GetReplyFlag(int replyFlag) const
{
    // Reply flags 0..7 are bytes 0..7; 8..12 are bytes 9..13, past the unused byte.
    if (replyFlag >= 0 && replyFlag <= 7)
        return m_flags[replyFlag];
    // Reply flag 10, for example, reads byte 11, the dependency flag.
    if (replyFlag >= 8 && replyFlag <= 12)
        return m_flags[replyFlag + 1];
    return false;
}

void SPartitionInfo::FillDescriptorFlags(Kivo::Product::SDescriptorFlags& out) const
{
    out.m_first = false;
    out.m_second = false;
    out.m_third = HasDependencyFlag();
}

uint32_t CPartitionDescriptorView::GetBankCount() const
{
    // The count is a signed field, so the clamp keeps loops over the banks inside the table: -1
    // gives 0 and 40 gives 32.
    return static_cast<uint32_t>(std::clamp<int32_t>(m_info.m_bankCount, 0, int32_t(kMaxBanks)));
}

wxString CPartitionDescriptorView::GetBankLabel(uint32_t bank) const
{
    return bank < kMaxBanks ? m_info.m_banks[bank].GetLabel() : wxString();
}

void CPartitionDescriptorView::SetBankLabel(uint32_t bank, const wxString& label)
{
    if (bank < kMaxBanks)
        m_info.m_banks[bank].SetLabel(label);
}

}  // namespace Kivo::FileManager
