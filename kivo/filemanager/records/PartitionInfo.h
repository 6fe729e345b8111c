#pragma once
// One instrument partition as the file-transfer client reports it: geometry, flags,
// name, bank table and usage. GUI thread only.
//
// The fourteen flag bytes, with the names each reader uses for them. Wire flags are
// the partition-list entry's flags 1 to 13 in the order they travel; reply flags are
// the file manager's numbering of the same bytes.
//
//   byte  wire flag          reply flag   accessor
//   0-7   1-8 as sent        0-7          GetWireFlag(1..8) / GetReplyFlag(0..7)
//   0     1                  0            IsExcludedFromDownloadChecks
//   1     2                  1            downloads supported
//   2     3                  2            AllowsDuplicate (copies by dragging)
//   3     4                  3            AllowsMove (moves by dragging)
//   4     5                  4            IsOffSoundManagerPage
//   5     6                  5            AllowsSwap (swaps by dragging)
//   6     7                  6            HasValidNameCharset
//   7     8                  7            HasDuplicateNames / IsAddressedByLocation
//   8     -                  -            (left false by the client)
//   9     9 as sent          8            GetWireFlag(9) / GetReplyFlag(8) / HasComparableTimes
//   10    flag D (derived)   9            IsFlagD / IsDeferredFree
//   11    dependency flag    10           HasDependencyFlag / HasDependencyLists
//   12    CRC flag (13)      11           HasCRCFlag / IsCacheable
//   13    10 as sent         12           GetWireFlag(10) / GetReplyFlag(12) / IsCountedInFiles
//
// Flag D: deleted space becomes free only through an erase. Dependency flag: files
// carry dependency lists. CRC flag: file information carries a valid CRC-32.
// Counted in files: usage is shown as locations used of locations available.

#include <array>
#include <cstdint>

#include <wx/string.h>

#include "kivo/product/Services.h"
#include "kivo/protocol/filetransfer/records/Bank.h"

namespace Kivo::FileManager {

constexpr uint32_t kMaxPartitions = 32;
constexpr uint32_t kMaxBanks = 32;
constexpr uint32_t kPartitionFlagBytes = 14;

// Usage in allocation blocks, in the order of the partition-state reply.
struct SPartitionUsage {
    int32_t m_fileCount = 0;
    int32_t m_freeBlocks = 0;
    int32_t m_usedBlocks = 0;
    int32_t m_deletedBlocks = 0;
    int32_t m_otherBlocks = 0;

    bool operator==(const SPartitionUsage&) const = default;
};

struct SPartitionInfo {
    // Byte positions of the derived flags (see the table above).
    static constexpr int kByteFlagD = 10;
    static constexpr int kByteDependency = 11;
    static constexpr int kByteCRC = 12;
    static constexpr int kByteCountedInFiles = 13;
    // Byte positions of the partition's own permissions and marks (see the table above). A
    // partition whose off-page byte is set gets no panel on the sound manager page, so no
    // permission a librarian reads can share that byte.
    static constexpr int kByteDuplicate = 2;
    static constexpr int kByteMove = 3;
    static constexpr int kByteOffPage = 4;
    static constexpr int kByteSwap = 5;

    // Wire flags 1 to 10 as sent; 0 for any other number.
    bool GetWireFlag(int wireFlag) const;
    void SetWireFlag(int wireFlag, bool value);
    // Reply flags 0 to 12; 0 for any other number.
    bool GetReplyFlag(int replyFlag) const;

    bool IsExcludedFromDownloadChecks() const { return m_flags[0]; }
    bool AllowsDuplicate() const { return m_flags[kByteDuplicate]; }
    bool AllowsMove() const { return m_flags[kByteMove]; }
    bool IsOffSoundManagerPage() const { return m_flags[kByteOffPage]; }
    bool AllowsSwap() const { return m_flags[kByteSwap]; }
    bool HasValidNameCharset() const { return m_flags[6]; }
    bool HasDuplicateNames() const { return m_flags[7]; }
    bool IsAddressedByLocation() const { return m_flags[7]; }
    bool HasComparableTimes() const { return m_flags[9]; }
    bool IsFlagD() const { return m_flags[kByteFlagD]; }
    bool IsDeferredFree() const { return m_flags[kByteFlagD]; }
    bool HasDependencyFlag() const { return m_flags[kByteDependency]; }
    bool HasDependencyLists() const { return m_flags[kByteDependency]; }
    bool HasCRCFlag() const { return m_flags[kByteCRC]; }
    bool IsCacheable() const { return m_flags[kByteCRC]; }
    bool IsCountedInFiles() const { return m_flags[kByteCountedInFiles]; }

    void SetFlagD(bool value) { m_flags[kByteFlagD] = value; }
    void SetDependencyFlag(bool value) { m_flags[kByteDependency] = value; }
    void SetCRCFlag(bool value) { m_flags[kByteCRC] = value; }

    // Usage counters are in allocation blocks; this is their size in bytes.
    uint64_t BlocksToBytes(int32_t blocks) const { return uint64_t(uint32_t(blocks)) * m_blockSize; }

    // The flags the catalogue's view record reads: the third is the dependency flag;
    // the first two stay false.
    void FillDescriptorFlags(Kivo::Product::SDescriptorFlags& out) const;

    int32_t m_index = -1;
    int32_t m_bankCount = 0;
    uint32_t m_blockSize = 0;     // bytes in one allocation block
    uint32_t m_fileOverhead = 0;  // bytes added to a file's size before counting blocks
    int32_t m_value3 = 0;         // write granule in bytes
    int32_t m_value4 = 0;
    std::array<bool, kPartitionFlagBytes> m_flags{};
    wxString m_name = wxS("Undefined");
    std::array<Kivo::Protocol::FileTransfer::SBank, kMaxBanks> m_banks{};
    SPartitionUsage m_usage;
};

using TPartitionTable = std::array<SPartitionInfo, kMaxPartitions>;

// The bank table of a descriptor as the catalogue's post-info hooks see it; labels
// set through the view land in the descriptor itself.
class CPartitionDescriptorView final : public Kivo::Product::IPartitionDescriptor {
public:
    explicit CPartitionDescriptorView(SPartitionInfo& info) : m_info(info) {}
    uint32_t GetBankCount() const override;
    // Empty text for a bank outside the table.
    wxString GetBankLabel(uint32_t bank) const override;
    // Ignores a bank outside the table.
    void SetBankLabel(uint32_t bank, const wxString& label) override;

private:
    SPartitionInfo& m_info;
};

}  // namespace Kivo::FileManager
