#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kivo/protocol/filetransfer/records/Bank.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"
#include "kivo/protocol/filetransfer/records/WireName.h"

using namespace Kivo::Protocol::FileTransfer;
using Kivo::FileStream::CMetaData;
using Kivo::FileStream::CTag;

namespace {

std::unique_ptr<CFile> FileAt(int32_t p, int32_t b, int32_t l, const char* name = "")
{
    auto file = std::make_unique<CFile>(SFileLocation(p, b, l));
    file->SetName(wxString::FromAscii(name));
    return file;
}

SDepSpec NamedDep(const char* name, int32_t partition)
{
    SDepSpec dep;
    dep.m_partition = partition;
    dep.SetName(name, static_cast<uint32_t>(std::strlen(name)));
    return dep;
}

}  // namespace

TEST(FileLocation, OrdersEachPartUnsignedSoUnsetSortsLast)
{
    const std::vector<SFileLocation> ascending = {
        {0, 1, 2}, {0, 1, 5}, {0, 1, -1}, {0, 2, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0},
    };
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j) {
            EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " vs " << j;
            EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " vs " << j;
        }
    EXPECT_EQ(SFileLocation(), SFileLocation(-1, -1, -1));
    EXPECT_EQ(SFileLocation(3), SFileLocation(3, -1, -1));
    EXPECT_EQ(SFileLocation(3, 4), SFileLocation(3, 4, -1));
    EXPECT_NE(SFileLocation(3, 4, 5), SFileLocation(3, 4, 6));
}

TEST(FileMap, IteratesInAddressOrderAndFindsExactAddressesOnly)
{
    CFileMap map;
    EXPECT_EQ(map.Insert(FileAt(1, 0, 3)), nullptr);
    EXPECT_EQ(map.Insert(FileAt(0, 5, 0)), nullptr);
    ASSERT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.Begin()->first, SFileLocation(0, 5, 0));
    EXPECT_EQ(map.Begin()->second->GetFileLocation(), SFileLocation(0, 5, 0));
    ASSERT_NE(map.Find({1, 0, 3}), nullptr);
    EXPECT_EQ(map.Find({1, 0, 3})->GetPartition(), 1);
    EXPECT_EQ(map.Find({1, 0, -1}), nullptr);
    map.DeleteAll();
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(FileMap, RefusedInsertKeepsTheFirstAndHandsTheSecondBack)
{
    CFileMap map;
    EXPECT_EQ(map.Insert(FileAt(0, 1, 2, "first")), nullptr);
    std::unique_ptr<CFile> back = map.Insert(FileAt(0, 1, 2, "second"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "second");
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find({0, 1, 2})->GetName(), "first");
    map.DeleteAll();
}

TEST(FileMap, EraseAndClearLeaveDescriptorsToTheirHolder)
{
    CFileMap map;
    auto owned = FileAt(0, 0, 1);
    CFile* raw = owned.get();
    ASSERT_EQ(map.Insert(std::move(owned)), nullptr);
    map.Erase({0, 0, 1});
    EXPECT_EQ(map.GetCount(), 0u);
    std::unique_ptr<CFile> again(raw);  // still alive: the map did not delete it
    EXPECT_EQ(again->GetLocation(), 1);
    ASSERT_EQ(map.Insert(std::move(again)), nullptr);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0u);
    delete raw;
}

TEST(FileMap, CopyFromMakesIndependentCopies)
{
    CFileMap source;
    source.Insert(FileAt(0, 0, 1, "a"));
    source.Insert(FileAt(0, 0, 0, "b"));
    CFileMap copy;
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetCount(), 2u);
    copy.Find({0, 0, 1})->SetName(wxS("changed"));
    EXPECT_EQ(source.Find({0, 0, 1})->GetName(), "a");
    EXPECT_EQ(copy.Begin()->second->GetName(), "b");
    copy.DeleteAll();
    source.DeleteAll();
}

TEST(File, TransferFlagTexts)
{
    CFile file;
    file.SetProgress(42);
    const struct {
        int32_t flag;
        const char* text;
    } cases[] = {
        {0, "No flag"},       {1, "Queued"},          {2, "Cleaning..."},     {3, "Downloading... (42%)"},
        {4, "Completed"},     {7, "Unknown flag: 7"}, {-1, "Unknown flag: -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.GetTransferFlagText(c.flag), c.text) << c.flag;
}

TEST(File, CopyHasItsOwnDependencyList)
{
    CFile first(SFileLocation(1, 2, 3));
    first.SetStatus(9);
    first.SetValidity(kDepsRead);
    first.SetDependencies({NamedDep("Piano A", 1), NamedDep("Synth B", 2)});
    CFile copy(first);
    ASSERT_EQ(copy.GetDependencies().size(), 2u);
    EXPECT_TRUE(copy.GetDependencies()[1] == first.GetDependencies()[1]);
    EXPECT_EQ(copy.GetStatus(), 9);
    EXPECT_EQ(copy.GetValidity(), kDepsRead);
    EXPECT_EQ(copy.GetFileLocation(), SFileLocation(1, 2, 3));
    copy.GetDependencies().pop_back();
    copy.GetDependencies()[0].m_partition = 7;
    EXPECT_EQ(first.GetDependencies().size(), 2u);
    EXPECT_EQ(first.GetDependencies()[0].m_partition, 1);
}

TEST(File, Constructors)
{
    const CMetaData meta(3, 7, wxS("Grand"), 0x1234, 1000, CTag("vsmp"), 5000, 2, 11);
    const CFile fromMeta(meta);
    EXPECT_EQ(fromMeta.GetFileLocation(), SFileLocation());
    EXPECT_EQ(fromMeta.GetName(), "Grand");
    EXPECT_EQ(fromMeta.GetSize(), 1000);
    EXPECT_EQ(fromMeta.GetValidity(), kDepsNotAsked);

    const CFile reply(SFileLocation(2, 1, 4), wxS("Strings"), -1, 300, CTag("vpno"), 7000, 5, 3, 4, 6);
    EXPECT_EQ(reply.GetFileLocation(), SFileLocation(2, 1, 4));
    EXPECT_EQ(reply.GetCategory(), 5);
    EXPECT_EQ(reply.GetVersion(), 3);
    EXPECT_EQ(reply.GetTime(), 7000);
    EXPECT_EQ(reply.GetSpan(), 4);
    EXPECT_EQ(reply.GetStatus(), 6);
    EXPECT_EQ(reply.GetTransferFlag(), 0);

    const CFile atLocation(SFileLocation(0, 2, 9));
    EXPECT_EQ(atLocation.GetFileLocation(), SFileLocation(0, 2, 9));
    EXPECT_EQ(atLocation.GetSize(), -1);
    EXPECT_TRUE(atLocation.GetName().empty());

    const CFile empty;
    EXPECT_EQ(empty.GetFileLocation(), SFileLocation());
    EXPECT_TRUE(empty.GetDependencies().empty());
}

TEST(Bank, NameIsTheLabelFitForFileNames)
{
    SBank bank;
    EXPECT_EQ(bank.GetName(), "Undefined");
    EXPECT_EQ(bank.GetLabel(), "Undefined");
    EXPECT_EQ(bank.GetLocationCount(), 0u);
    bank.SetName(wxS("Bank A/B"));
    EXPECT_EQ(bank.GetLabel(), "Bank A/B");
    EXPECT_EQ(bank.GetName(), "Bank A_B");
    bank.SetLabel(wxS("Clav"));
    EXPECT_EQ(bank.GetLabel(), "Clav");
    EXPECT_EQ(bank.GetName(), "Bank A_B");
    wxString text = wxS("a/b//c");
    SanitizeBankName(text);
    EXPECT_EQ(text, "a_b__c");
}

TEST(DepSpec, FromLocationAndCopies)
{
    const SDepSpec dep = MakeDepSpec(SFileLocation(2, 4, 6));
    EXPECT_TRUE(dep.m_flag);
    EXPECT_EQ(dep.m_state, 0);
    EXPECT_EQ(dep.m_partition, 2);
    EXPECT_EQ(dep.m_mode, 1);
    EXPECT_EQ(dep.m_bank, 4);
    EXPECT_EQ(dep.m_location, 6);
    EXPECT_EQ(dep.m_name[0], '\0');
    EXPECT_FALSE(dep.IsEmpty());

    const SDepSpec plain;
    EXPECT_FALSE(plain.m_flag);
    EXPECT_EQ(plain.m_state, 4);
    EXPECT_TRUE(plain.IsEmpty());

    Tumo::Protocol::FileTransfer::SDepSpec_v1 first;
    std::memset(first.m_name, 'x', sizeof(first.m_name));  // no terminator
    first.m_partition = 3;
    const SDepSpec fromFirst(first);
    EXPECT_EQ(fromFirst.m_mode, 0);
    EXPECT_EQ(fromFirst.m_bank, -1);
    EXPECT_EQ(fromFirst.GetNameLength(), 127u);
    EXPECT_FALSE(fromFirst.IsEmpty());
    EXPECT_TRUE(SDepSpec(3, -1, 6).IsEmpty());
}

TEST(WireName, Windows1252WhateverTheLocale)
{
    EXPECT_EQ("Caf\xE9 \x80", ToWireName(wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC")));
    EXPECT_EQ(wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC"), FromWireName("Caf\xE9 \x80"));
    EXPECT_EQ("?", ToWireName(wxString::FromUTF8("\xE4\xB8\xAD")));
}
