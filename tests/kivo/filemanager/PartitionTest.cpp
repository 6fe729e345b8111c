/*
 * Exercises the partition model: a location-ordered file list, an optional index by name, a
 * descriptor with usage counters, and the dirty and synchronised flags. Most tests set a
 * descriptor first, add files, mutate them and then look them up by name and by location, since
 * both views must stay in step. Later tests connect the model to product code, through hooks that
 * run when a descriptor is set and through content checks that read the files by way of
 * CPartitionFiles.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kivo/filemanager/Partition.h"
#include "kivo/product/Check.h"
#include "kivo/product/ModelsTovin.h"
#include "tests/kivo/product/Fakes.h"

using namespace Kivo::FileManager;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::Protocol::FileTransfer::TDepList;

namespace {

constexpr int32_t kPart = 3;

SFileLocation At(int32_t bank, int32_t location)
{
    return SFileLocation(kPart, bank, location);
}

// The defaults describe a file that passes the content checks below: version 300 and status 0.
// Tests override just the values they are about.
CFile File(const char* name, int32_t bank, int32_t location, const char* type = "vsmp", int32_t version = 300,
           int32_t status = 0)
{
    return CFile(At(bank, location), name, 0x1234, 1000, Kivo::FileStream::CTag(type), 0, 0, version, 1, status);
}

// Flag 7 decides whether the partition allows duplicate names, and with that whether a name index
// is kept. The usage starts at 4 files, 100 free, 40 used and 10 deleted blocks, which the usage
// tests count from.
SPartitionInfo Info(bool duplicateNames, bool deferredFree = false, const char* name = "Samp Lib")
{
    SPartitionInfo info;
    info.m_index = kPart;
    info.m_bankCount = 8;
    info.m_blockSize = 4096;
    info.m_name = name;
    info.m_flags[7] = duplicateNames;
    info.SetFlagD(deferredFree);
    info.m_usage = {4, 100, 40, 10, 2};
    return info;
}

// Walks the map from begin to end, so the names come out by location and not in the order they
// were added.
std::vector<wxString> NamesInOrder(const CPartition& p)
{
    std::vector<wxString> names;
    for (auto it = p.FilesBegin(); it != p.FilesEnd(); ++it)
        names.push_back(it->second->GetName());
    return names;
}

struct SFlags {
    bool dirty;
    bool synchronised;
};

// Counts its calls and writes a label to bank 1, which shows that changes made by a hook end up in
// the partition's own descriptor.
class CCountingHook : public Kivo::Product::IPostInfoHook {
public:
    int calls = 0;
    uint32_t banksSeen = 0;
    void OnPartitionInfo(Kivo::Product::IPartitionDescriptor& descriptor) override
    {
        ++calls;
        banksSeen = descriptor.GetBankCount();
        descriptor.SetBankLabel(1, "Hooked");
    }
};

// The file manager's partition list as the catalogue reaches it.
class CPartitionList : public Kivo::Product::IPartitionList {
public:
    // The pointers are borrowed, so the partitions must outlive the list.
    explicit CPartitionList(std::vector<CPartition*> partitions) : m_partitions(std::move(partitions)) {}
    int32_t GetPartitionCount() const override { return static_cast<int32_t>(m_partitions.size()); }
    wxString GetPartitionName(int32_t index) const override { return m_partitions.at(size_t(index))->GetName(); }
    // The method is const because the list itself does not change; the hook is set on the
    // partition behind the pointer.
    void SetPostInfoHook(int32_t index, Kivo::Product::IPostInfoHook* hook) const override
    {
        m_partitions.at(size_t(index))->SetPostInfoHook(hook);
    }

private:
    std::vector<CPartition*> m_partitions;
};

}  // namespace

TEST(Partition, EmptyPartition)
{
    // A default partition has index -1 and all flags off. The result codes differ by operation: a
    // failed lookup gives 1, a failed delete gives 2.
    CPartition p;
    EXPECT_EQ(p.GetDescriptor().m_index, -1);
    EXPECT_EQ(p.GetName(), "Undefined");
    EXPECT_EQ(p.GetDescriptor().m_banks[31].GetLabel(), "Undefined");
    EXPECT_FALSE(p.IsValid() || p.IsDirty() || p.IsSynchronised() || p.IsWatched() || p.IsFileListStale() ||
                 p.IsBankMode() || p.IsInvalidateEnabled());
    EXPECT_EQ(p.GetFileCount(), 0u);
    EXPECT_EQ(p.GetUsage(), SPartitionUsage{});
    CFile* f = nullptr;
    EXPECT_EQ(p.GetFileAtLocation(At(0, 0), f), 1);
    EXPECT_EQ(p.GetFile("x", f, false), 1);
    EXPECT_EQ(p.DeleteFile(At(0, 0)), 2);
}

TEST(Partition, SameNamesWithAndWithoutUniqueNames)
{
    // With unique names on, the second "Pad" replaces the first. With it off both files stay, and
    // the name leads to the one added first.
    for (bool unique : {false, true}) {
        CPartition p;
        p.SetDescriptor(Info(false));
        p.SetUniqueNames(unique);
        p.AddFile(File("Pad", 0, 1));
        p.AddFile(File("Pad", 0, 2));
        CFile* f = nullptr;
        ASSERT_EQ(p.GetFile("Pad", f, false), 0);
        if (unique) {
            EXPECT_EQ(p.GetFileCount(), 1u);
            EXPECT_EQ(f->GetFileLocation(), At(0, 2));
            continue;
        }
        EXPECT_EQ(p.GetFileCount(), 2u);
        EXPECT_EQ(f->GetFileLocation(), At(0, 1));
        EXPECT_EQ(p.DeleteFile(At(0, 1)), 0);
        // The index entry goes with the file it pointed to and does not pass to the other "Pad",
        // which can still be reached by location.
        EXPECT_EQ(p.GetFile("Pad", f, false), 1);
        EXPECT_EQ(p.GetFileAtLocation(At(0, 2), f), 0);
        EXPECT_EQ(p.DeleteFile(At(0, 2)), 0);
        EXPECT_EQ(p.GetFileCount(), 0u);
    }
}

TEST(Partition, DeletingTheSecondOfTwoNamesKeepsTheFirstReachable)
{
    CPartition p;
    p.SetDescriptor(Info(false));
    p.AddFile(File("Pad", 0, 1));
    p.AddFile(File("Pad", 0, 2));
    // The name entry belongs to the first file, so deleting the second must leave it alone.
    // Erasing by name without comparing the location would lose the first.
    EXPECT_EQ(p.DeleteFile(At(0, 2)), 0);
    CFile* f = nullptr;
    ASSERT_EQ(p.GetFile("Pad", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 1));
}

TEST(Partition, LookUpByName)
{
    CPartition dup;
    // Duplicate names switch the index off, and the lookup then returns the match with the lowest
    // location: bank 0 slot 7 wins over bank 1 slot 0, although it was added later.
    dup.SetDescriptor(Info(true));
    dup.AddFile(File("Pad", 1, 0));
    dup.AddFile(File("Pad", 0, 7));
    CFile* f = nullptr;
    ASSERT_EQ(dup.GetFile("Pad", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 7));
    EXPECT_FALSE(dup.HasNameIndex());

    CPartition p;
    p.SetDescriptor(Info(false));
    p.AddFile(File("Warm Pad", 0, 1));
    // The last argument asks for a comparison that ignores case. It still needs the whole name, so
    // "warm pa" finds nothing.
    EXPECT_EQ(p.GetFile("warm pad", f, false), 1);
    ASSERT_EQ(p.GetFile("warm pad", f, true), 0);
    EXPECT_EQ(f->GetName(), "Warm Pad");
    EXPECT_EQ(p.GetFile("warm pa", f, true), 1);
}

TEST(Partition, OccupiedLocationsNeverLeakOrDangle)
{
    CPartition p;
    p.SetDescriptor(Info(false));
    p.AddFile(File("Old", 0, 1));
    // Adding to an occupied location replaces the file there, and the old name must leave the
    // index too, or it would point to a destroyed file.
    p.AddFile(File("New", 0, 1));
    CFile* f = nullptr;
    EXPECT_EQ(p.GetFileCount(), 1u);
    EXPECT_EQ(p.GetFile("Old", f, false), 1);
    ASSERT_EQ(p.GetFile("New", f, false), 0);

    p.AddFile(File("Mover", 0, 2));
    // Moving onto an occupied slot drops the file that was there, together with its name.
    EXPECT_EQ(p.MoveFile(At(0, 2), At(0, 1)), 0);
    EXPECT_EQ(p.GetFileCount(), 1u);
    EXPECT_EQ(p.GetFile("New", f, false), 1);
    ASSERT_EQ(p.GetFile("Mover", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 1));
    // The source slot is empty, so the move reports 1.
    EXPECT_EQ(p.MoveFile(At(0, 5), At(0, 1)), 1);
}

TEST(Partition, MutationsAndTheirFlags)
{
    // Each row names one operation, its result code, and whether it sets the dirty flag or clears
    // the synchronised one.
    struct SCase {
        const char* what;
        std::function<int32_t(CPartition&)> run;
        int32_t result;
        bool dirty;
        bool synchronisedCleared;
    };
    // Captured by reference in one of the rows, so it has to live as long as the table.
    const TDepList deps(2);
    // Operations that change usage or locations, except AddErased, set dirty and clear
    // synchronised. Edits to a file in place set dirty alone. Plain list maintenance such as
    // AddFile and ClearFiles touches neither flag. DeleteFileAndFree marks the partition even when
    // the slot is empty, whereas a failed swap leaves it unmarked.
    const SCase cases[] = {
        {"AddFileUsage", [](CPartition& p) { return p.AddFileUsage(File("N", 1, 1), 3); }, 0, true, true},
        {"DeleteFileAndFree", [](CPartition& p) { return p.DeleteFileAndFree(At(0, 1), 3); }, 0, true, true},
        {"DeleteFileAndFree empty", [](CPartition& p) { return p.DeleteFileAndFree(At(9, 9), 3); }, 2, true, true},
        {"DeleteFileUsage", [](CPartition& p) { return p.DeleteFileUsage(At(0, 1), 3); }, 0, true, true},
        {"ReleaseDeleted", [](CPartition& p) { p.ReleaseDeleted(2); return 0; }, 0, true, true},
        {"MoveFile", [](CPartition& p) { return p.MoveFile(At(0, 1), At(0, 4)); }, 0, true, true},
        {"SwapFiles", [](CPartition& p) { return p.SwapFiles(At(0, 1), At(0, 2)); }, 0, true, true},
        {"SwapFiles empty", [](CPartition& p) { return p.SwapFiles(At(0, 1), At(0, 9)); }, 1, false, false},
        {"ReplaceFile", [](CPartition& p) { return p.ReplaceFile(File("R", 0, 1), true); }, 0, true, false},
        {"RenameFile", [](CPartition& p) { return p.RenameFile(At(0, 1), "Other"); }, 0, true, false},
        {"RenameFile same", [](CPartition& p) { return p.RenameFile(At(0, 1), "A"); }, 0, false, false},
        {"SetFileCategory", [](CPartition& p) { return p.SetFileCategory(At(0, 1), 5); }, 0, true, false},
        {"SetFileDependencies",
         [&](CPartition& p) { return p.SetFileDependencies(At(0, 1), 0, deps); }, 0, true, false},
        {"AddErased", [](CPartition& p) { p.AddErased(2); return 0; }, 0, true, false},
        {"AddFile", [](CPartition& p) { p.AddFile(File("N", 1, 1)); return 0; }, 0, false, false},
        {"DeleteFile", [](CPartition& p) { return p.DeleteFile(At(0, 1)); }, 0, false, false},
        {"ClearFiles", [](CPartition& p) { p.ClearFiles(); return 0; }, 0, false, false},
        {"SetDescriptor", [](CPartition& p) { p.SetDescriptor(Info(false)); return 0; }, 0, false, false},
    };
    // A fresh partition per row keeps the flags of one operation from hiding those of the next.
    for (const SCase& c : cases) {
        CPartition p;
        p.SetDescriptor(Info(false));
        p.AddFile(File("A", 0, 1));
        p.AddFile(File("B", 0, 2));
        // Set after the files are added, so that a cleared flag can be traced to the operation
        // under test.
        p.SetSynchronised(true);
        EXPECT_EQ(c.run(p), c.result) << c.what;
        EXPECT_EQ(p.IsDirty(), c.dirty) << c.what;
        EXPECT_EQ(p.IsSynchronised(), !c.synchronisedCleared) << c.what;
    }
}

TEST(Partition, SwapMoveRenameKeepTheIndex)
{
    CPartition p;
    p.SetDescriptor(Info(false));
    p.AddFile(File("A", 0, 1));
    p.AddFile(File("B", 0, 2));
    ASSERT_EQ(p.SwapFiles(At(0, 1), At(0, 2)), 0);
    // The files trade locations, so the walk now meets B first, and the index has to follow each
    // file to its new slot.
    EXPECT_EQ(NamesInOrder(p), (std::vector<wxString>{"B", "A"}));
    CFile* f = nullptr;
    ASSERT_EQ(p.GetFile("A", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 2));
    ASSERT_EQ(p.RenameFile(At(0, 2), "C"), 0);
    EXPECT_EQ(p.GetFile("A", f, false), 1);
    ASSERT_EQ(p.GetFile("C", f, false), 0);
    // A rename onto a name in use leaves the index with the other file.
    ASSERT_EQ(p.RenameFile(At(0, 2), "B"), 0);
    ASSERT_EQ(p.GetFile("B", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 1));
    ASSERT_EQ(p.SetFileCategory(At(0, 1), 12), 0);
    // The pointer from the lookup refers to the stored file, so the new category shows through it
    // without another lookup.
    EXPECT_EQ(f->GetCategory(), 12);
    std::vector<wxString> reverse;
    for (auto it = p.FilesReverseBegin(); it != p.FilesReverseEnd(); ++it)
        reverse.push_back(it->second->GetName());
    // Both files are now called "B" after the second rename; the list accepts that even though the
    // index holds one of them.
    EXPECT_EQ(reverse, (std::vector<wxString>{"B", "B"}));
}

TEST(Partition, DeleteFileUsageWithAndWithoutDeferredFree)
{
    for (bool deferred : {false, true}) {
        CPartition p;
        p.SetDescriptor(Info(false, deferred));
        p.AddFile(File("A", 0, 1));
        // Three blocks leave the used count, 40 to 37. With deferred free they wait as deleted
        // blocks, 10 to 13; without it they are free at once, 100 to 103. The file count goes from
        // 4 to 3 because AddFile does not touch usage.
        ASSERT_EQ(p.DeleteFileUsage(At(0, 1), 3), 0);
        const SPartitionUsage u = p.GetUsage();
        EXPECT_EQ(u.m_fileCount, 3);
        EXPECT_EQ(u.m_usedBlocks, 37);
        EXPECT_EQ(u.m_deletedBlocks, deferred ? 13 : 10);
        EXPECT_EQ(u.m_freeBlocks, deferred ? 100 : 103);
    }
    CPartition p;
    p.SetDescriptor(Info(false));
    ASSERT_EQ(p.AddFileUsage(File("A", 0, 1), 5), 0);
    // Five blocks move from free to used: 100 to 95 and 40 to 45.
    EXPECT_EQ(p.GetUsage(), (SPartitionUsage{5, 95, 45, 10, 2}));
    // Releasing 4 and erasing 1 each turn deleted blocks into free ones: 10 to 5 deleted, 95 to
    // 100 free.
    p.ReleaseDeleted(4);
    p.AddErased(1);
    EXPECT_EQ(p.GetUsage(), (SPartitionUsage{5, 100, 45, 5, 2}));
}

TEST(Partition, SnapshotIsIndependent)
{
    CPartition p;
    p.SetDescriptor(Info(false));
    p.SetWatched(true);
    p.SetBeginCount(1);
    p.AddFile(File("A", 0, 1));
    p.AddFile(File("B", 0, 2));
    // The copy gets its own files and its own index along with the flags and the begin count. An
    // index still pointing into the source would dangle once the source changed.
    CPartition copy(p);
    EXPECT_TRUE(copy.IsWatched());
    EXPECT_EQ(copy.GetBeginCount(), 1);
    EXPECT_EQ(NamesInOrder(copy), NamesInOrder(p));
    CFile* f = nullptr;
    ASSERT_EQ(copy.GetFile("B", f, false), 0);
    CFile* g = nullptr;
    ASSERT_EQ(p.GetFile("B", g, false), 0);
    // Different addresses show that the files were cloned, not shared.
    EXPECT_NE(f, g);
    EXPECT_EQ(copy.DeleteFile(At(0, 1)), 0);
    EXPECT_EQ(p.GetFileCount(), 2u);
    ASSERT_EQ(p.GetFile("A", f, false), 0);
    EXPECT_EQ(f->GetFileLocation(), At(0, 1));

    CFileMap list;
    list.Insert(std::make_unique<CFile>(File("X", 2, 0)));
    // The new list replaces the old one completely, so A and B are gone.
    p.SetFiles(list);
    EXPECT_EQ(NamesInOrder(p), (std::vector<wxString>{"X"}));
    list.DeleteAll();
}

TEST(Partition, HookRunsOnceAfterEachDescriptor)
{
    CPartition p;
    CCountingHook hook;
    p.SetPostInfoHook(&hook);
    SPartitionInfo info = Info(false);
    p.SetDescriptor(info);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(hook.banksSeen, 8u);
    EXPECT_EQ(p.GetDescriptor().m_banks[1].GetLabel(), "Hooked");
    // The hook edits the descriptor held by the partition; the caller's copy stays as it was.
    EXPECT_EQ(info.m_banks[1].GetLabel(), "Undefined");
    CPartition copy(p);
    // Copying a partition does not run the hook, but the copy keeps it, as the next SetDescriptor
    // shows.
    EXPECT_EQ(hook.calls, 1);
    copy.SetDescriptor(info);
    EXPECT_EQ(hook.calls, 2);
}

TEST(Partition, Tovin3RelabelsItsPianoBanks)
{
    CPartition program, piano;
    // The descriptors come first because the list hands out partition names, and those are read
    // from the descriptor.
    program.SetDescriptor(Info(false, false, "Program"));
    piano.SetDescriptor(Info(false, false, "Piano"));
    CPartitionList list({&program, &piano});
    Kivo::Product::CTovin3 tovin(ProductTest::MakeCaps(38, 254, 1, 0, 3));
    tovin.OnPartitionList(list);
    for (int round = 0; round < 2; ++round) {
        // Every new descriptor arrives with "Undefined" labels, so the second round shows that the
        // hook stays installed and labels the banks again.
        piano.SetDescriptor(Info(false, false, "Piano"));
        program.SetDescriptor(Info(false, false, "Program"));
        EXPECT_EQ(piano.GetDescriptor().m_banks[3].GetLabel(), "Clav");
        EXPECT_EQ(piano.GetDescriptor().m_banks[5].GetLabel(), "Misc");
        EXPECT_EQ(piano.GetDescriptor().m_banks[4].GetLabel(), "Undefined");
        EXPECT_EQ(program.GetDescriptor().m_banks[3].GetLabel(), "Undefined");
    }
}

TEST(Partition, ContentChecksReadTheModel)
{
    // The same checks on a partition model and on the catalogue's fake agree.
    Kivo::Product::CCheckList checks;
    checks.Add(Kivo::Product::CCheckFileStatus("sample"));
    checks.Add(Kivo::Product::CCheckFileVersion(300, "Too old"));
    struct SCase {
        std::vector<CFile> files;
        bool pass;
    };
    // Any status other than 0 fails, and so does a version below 300, but version -1 passes the
    // version check.
    const SCase cases[] = {
        {{File("A", 0, 1, "vsmp", 300, 0), File("B", 0, 2, "vsmp", 400, 0)}, true},
        {{File("A", 0, 1, "vsmp", 300, 0), File("B", 0, 2, "vsmp", 300, 2)}, false},
        {{File("A", 0, 1, "vsmp", 200, 0)}, false},
        {{File("A", 0, 1, "vsmp", -1, 0)}, true},
    };
    for (const SCase& c : cases) {
        CPartition p;
        p.SetDescriptor(Info(false));
        ProductTest::CFakePartitionFiles fake;
        for (const CFile& f : c.files) {
            p.AddFile(f);
            fake.m_files.emplace_back(f.GetType().ToString().c_str(), uint32_t(f.GetVersion()), f.GetStatus());
        }
        // Taken from the model so that both sides report the same count. It comes from the
        // descriptor and is 4, whatever the number of files listed.
        fake.m_usageCount = p.GetUsage().m_fileCount;
        const CPartitionFiles model(p);
        // Each run gets its own copy of the checks, because the last kind and message are kept in
        // the list and are compared afterwards.
        Kivo::Product::CCheckList a(checks), b(checks);
        EXPECT_EQ(a.RunPartitionChecks(model), c.pass);
        EXPECT_EQ(b.RunPartitionChecks(fake), c.pass);
        EXPECT_EQ(a.GetLastKind(), b.GetLastKind());
        EXPECT_EQ(a.GetLastMessage(), b.GetLastMessage());
    }
    CPartition empty;
    const CPartitionFiles none(empty);
    EXPECT_EQ(none.GetListedFileCount(), 0u);
    // An index past the end yields a file with status 0 instead of failing.
    EXPECT_EQ(none.GetListedFile(3).GetStatus(), 0);
}
