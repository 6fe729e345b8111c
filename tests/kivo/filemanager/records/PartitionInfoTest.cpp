/*
 * Checks the record kept for one partition: its defaults, the flag bytes behind its accessors and
 * setters, the block-to-byte conversion, and the view through which a product model relabels
 * banks. The flag tests go to m_flags directly, so getters and setters are compared with the bytes
 * themselves and not merely with one another. The view holds no copy of its own: what the model
 * changes through it is read back from the record. The records are local to their tests, so the
 * tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/product/ModelsTovin.h"

using Kivo::FileManager::CPartitionDescriptorView;
using Kivo::FileManager::SPartitionInfo;

TEST(PartitionInfo, EmptyRecord)
{
    const SPartitionInfo info;
    EXPECT_EQ(info.m_index, -1);
    EXPECT_EQ(info.m_bankCount, 0);
    EXPECT_EQ(info.m_blockSize, 0u);
    EXPECT_EQ(info.m_fileOverhead, 0u);
    EXPECT_EQ(info.m_value3, 0);
    EXPECT_EQ(info.m_value4, 0);
    for (bool flag : info.m_flags)
        EXPECT_FALSE(flag);
    EXPECT_EQ(info.m_name, "Undefined");
    // The bank count is 0 here, yet the loop walks the whole array: slots beyond the count must
    // carry the defaults too.
    for (const auto& bank : info.m_banks) {
        EXPECT_EQ(bank.GetLocationCount(), 0u);
        EXPECT_EQ(bank.GetName(), "Undefined");
        EXPECT_EQ(bank.GetLabel(), "Undefined");
    }
    EXPECT_EQ(info.m_usage, Kivo::FileManager::SPartitionUsage());
}

// Each accessor must read exactly its own byte: set one byte at a time and check
// that the accessor follows it and no other byte moves it.
TEST(PartitionInfo, EachNamedAccessorReadsItsByte)
{
    using Get = std::function<bool(const SPartitionInfo&)>;
    // Wire numbers start at 1 and reply numbers at 0, and both step over byte 8: wire 8 and reply
    // 7 read byte 7, while wire 9 and reply 8 read byte 9. Wire 10 then jumps to byte 13, which
    // reply 12 reaches in sequence. Some bytes answer to several accessors, so changing what byte
    // 7 means touches wire 8, reply 7, the duplicate-names answer and the by-location answer
    // together.
    const struct {
        const char* name;
        int byte;
        Get get;
    } cases[] = {
        {"wire 1", 0, [](const SPartitionInfo& i) { return i.GetWireFlag(1); }},
        {"wire 2", 1, [](const SPartitionInfo& i) { return i.GetWireFlag(2); }},
        {"wire 5", 4, [](const SPartitionInfo& i) { return i.GetWireFlag(5); }},
        {"wire 8", 7, [](const SPartitionInfo& i) { return i.GetWireFlag(8); }},
        {"wire 9", 9, [](const SPartitionInfo& i) { return i.GetWireFlag(9); }},
        {"wire 10", 13, [](const SPartitionInfo& i) { return i.GetWireFlag(10); }},
        {"reply 0", 0, [](const SPartitionInfo& i) { return i.GetReplyFlag(0); }},
        {"reply 6", 6, [](const SPartitionInfo& i) { return i.GetReplyFlag(6); }},
        {"reply 7", 7, [](const SPartitionInfo& i) { return i.GetReplyFlag(7); }},
        {"reply 8", 9, [](const SPartitionInfo& i) { return i.GetReplyFlag(8); }},
        {"reply 9", 10, [](const SPartitionInfo& i) { return i.GetReplyFlag(9); }},
        {"reply 10", 11, [](const SPartitionInfo& i) { return i.GetReplyFlag(10); }},
        {"reply 11", 12, [](const SPartitionInfo& i) { return i.GetReplyFlag(11); }},
        {"reply 12", 13, [](const SPartitionInfo& i) { return i.GetReplyFlag(12); }},
        {"excluded from download checks", 0, &SPartitionInfo::IsExcludedFromDownloadChecks},
        {"valid name charset", 6, &SPartitionInfo::HasValidNameCharset},
        {"duplicate names", 7, &SPartitionInfo::HasDuplicateNames},
        {"addressed by location", 7, &SPartitionInfo::IsAddressedByLocation},
        {"comparable times", 9, &SPartitionInfo::HasComparableTimes},
        {"flag D", 10, &SPartitionInfo::IsFlagD},
        {"deferred free", 10, &SPartitionInfo::IsDeferredFree},
        {"dependency flag", 11, &SPartitionInfo::HasDependencyFlag},
        {"dependency lists", 11, &SPartitionInfo::HasDependencyLists},
        {"CRC flag", 12, &SPartitionInfo::HasCRCFlag},
        {"cacheable", 12, &SPartitionInfo::IsCacheable},
        {"counted in files", 13, &SPartitionInfo::IsCountedInFiles},
    };
    for (const auto& c : cases)
        for (int byte = 0; byte < 14; ++byte) {
            // A fresh record for every pass keeps exactly one byte set, so an accessor that reads
            // a neighbouring byte fails twice: on its own byte and on the neighbour.
            SPartitionInfo info;
            info.m_flags[byte] = true;
            EXPECT_EQ(c.get(info), byte == c.byte) << c.name << ", byte " << byte;
        }
    // Numbers outside the families read nothing, and byte 8 belongs to none.
    SPartitionInfo all;
    // With all bytes set, a false answer can only come from the range check and not from a clear
    // byte.
    all.m_flags.fill(true);
    EXPECT_FALSE(all.GetWireFlag(0));
    EXPECT_FALSE(all.GetWireFlag(11));
    EXPECT_FALSE(all.GetReplyFlag(-1));
    EXPECT_FALSE(all.GetReplyFlag(13));
}

TEST(PartitionInfo, SettersFillTheirBytes)
{
    SPartitionInfo info;
    // The ten wire numbers fill bytes 0 to 7, 9 and 13. Bytes 10, 11 and 12 stay clear until the
    // three named setters below write them, and byte 8 has no setter here.
    for (int wire = 1; wire <= 10; ++wire)
        info.SetWireFlag(wire, true);
    info.SetWireFlag(11, true);  // no byte of its own: ignored
    EXPECT_FALSE(info.m_flags[8]);
    EXPECT_FALSE(info.IsFlagD());
    EXPECT_FALSE(info.HasCRCFlag());
    info.SetFlagD(true);
    info.SetDependencyFlag(true);
    info.SetCRCFlag(true);
    for (int byte = 0; byte < 14; ++byte)
        EXPECT_EQ(info.m_flags[byte], byte != 8) << byte;
}

TEST(PartitionInfo, DescriptorFlagsCarryTheDependencyFlagAsThird)
{
    for (bool dependency : {false, true}) {
        SPartitionInfo info;
        // All bytes start true so that, in the pass with false, the third descriptor flag can only
        // follow the dependency byte.
        info.m_flags.fill(true);
        info.SetDependencyFlag(dependency);
        Kivo::Product::SDescriptorFlags flags;
        // Set beforehand to prove that FillDescriptorFlags writes false into the first two flags
        // and does not just leave them alone.
        flags.m_first = flags.m_second = true;
        info.FillDescriptorFlags(flags);
        EXPECT_FALSE(flags.m_first);
        EXPECT_FALSE(flags.m_second);
        EXPECT_EQ(flags.m_third, dependency);
    }
}

TEST(PartitionInfo, Tovin3HookRelabelsTheRecordsOwnBanks)
{
    Kivo::Product::SCaps caps;
    caps.m_modelId = 38;
    caps.m_osVersion = 254;
    caps.m_build = 1;
    caps.m_keyboardVariant = 4;
    Kivo::Product::CTovin3 tovin(caps);
    SPartitionInfo info;
    info.m_bankCount = 6;
    for (int bank = 0; bank < 6; ++bank)
        info.m_banks[bank].SetName(wxString::Format(wxS("Bank/%d"), bank));
    CPartitionDescriptorView view(info);
    EXPECT_EQ(view.GetBankCount(), 6u);
    tovin.OnPartitionInfo(view);
    EXPECT_EQ(info.m_banks[3].GetLabel(), "Clav");
    EXPECT_EQ(info.m_banks[5].GetLabel(), "Misc");
    // A slash given to SetName comes back from GetName as an underscore, while bank 4, which the
    // model does not relabel, still shows the slash in its label.
    EXPECT_EQ(info.m_banks[3].GetName(), "Bank_3");
    EXPECT_EQ(info.m_banks[4].GetLabel(), "Bank/4");
    EXPECT_EQ(view.GetBankLabel(5), "Misc");
    // Bank 32 is one past the last index the view accepts: reading gives an empty label, and
    // writing to bank 99 is dropped.
    EXPECT_TRUE(view.GetBankLabel(32).empty());
    view.SetBankLabel(99, wxS("ignored"));
    // The view caps the count at 32, so a larger count in the record cannot lead a caller past the
    // last bank.
    info.m_bankCount = 40;
    EXPECT_EQ(view.GetBankCount(), 32u);
}

TEST(PartitionInfo, UsageInBytes)
{
    SPartitionInfo info;
    info.m_blockSize = 8192;
    // The second, third and fourth values are the free, used and deleted blocks: 100 * 8192 =
    // 819200, 50 * 8192 = 409600 and 25 * 8192 = 204800.
    info.m_usage = {10, 100, 50, 25, 0};
    EXPECT_EQ(819200u, info.BlocksToBytes(info.m_usage.m_freeBlocks));
    EXPECT_EQ(409600u, info.BlocksToBytes(info.m_usage.m_usedBlocks));
    EXPECT_EQ(204800u, info.BlocksToBytes(info.m_usage.m_deletedBlocks));
    // A count past 2^31 blocks is taken unsigned, as it travels.
    info.m_blockSize = 4096;
    // As int32_t the count is -2147483648. Read unsigned it is 2147483648, and times 4096 that
    // makes 8796093022208, which also needs the product taken in 64 bits.
    EXPECT_EQ(uint64_t(0x80000000u) * 4096, info.BlocksToBytes(int32_t(0x80000000u)));
}
