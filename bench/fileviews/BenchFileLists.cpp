// The file lists' logic side by side with a peer in the same run:
// - SetFiles of 32 banks x 1024 locations holding 10,000 files in organise mode, then a sort
//   by each column, against std::sort of the same 32,768 precomputed (key, bank, location)
//   tuples (aim: at most 3x per column);
// - the plain list's fill of a 10,000-sample "Samp Lib" whose 2,000 programs hold 8
//   dependencies each, with the users check (showInfo) against the same fill without it
//   (aim: at most 2x, and under 1 s).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/view/logic/FileListModel.h"
#include "kivo/filemanager/view/logic/SimpleListRows.h"
#include "kivo/filemanager/util/Dependency.h"
#include "tests/kivo/filemanager/util/FakeCommand.h"
#include "tests/kivo/filemanager/view/logic/ListFixtures.h"
#include "tumo/NameHash.h"

using namespace Kivo::FileManager::View;

namespace {

// Measures the fill, then the peer, then a sort by each column on the same list, so the columns'
// ratios all rest on one common std::sort time.
void SortBench()
{
    ListTest::CFakeOwner owner;
    SViewSettings view;
    view.SetFlag(SViewSettings::kInfoColumn, true);
    view.SetFlag(SViewSettings::kCategoryColumn, true);
    SListOptions options;
    for (int32_t b = 0; b < 32; ++b)
        options.banks.emplace_back(b, 1024);
    Kivo::Protocol::FileTransfer::CFileMap files;
    for (int i = 0; i < 10000; ++i) {
        // The multiplier is odd, so modulo 32,768 no two of the 10,000 files share a slot: i = 1
        // gives slot 31153, which is bank 30, location 433. The 64-bit product keeps the
        // multiplication from overflowing.
        const int32_t slot = int32_t((uint64_t(i) * 2654435761u) % (32 * 1024));
        char name[32];
        // 7919 shares no factor with 10,000, so each name occurs once but out of order: 00000,
        // 07919, 05838 and so on.
        std::snprintf(name, sizeof name, "Sound_%05d", (i * 7919) % 10000);
        (void)files.Insert(std::make_unique<Kivo::Protocol::FileTransfer::CFile>(ListTest::MakeFile(
            name, slot / 1024, slot % 1024, 1000 + i % 5000, i % 50 == 0 ? 2 : 0, 1, int64_t(i) * 1000, i % 26, i % 7)));
    }
    CFileListModel list(&owner);
    list.SetView(view);
    list.SetOptions(options);
    const double fill = Bench::BestSeconds([&] { list.SetFiles(files, true, false); }, 3);
    std::printf("SetFiles 32 x 1024, %zu files: %.4f s\n", files.GetCount(), fill);

    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> keys;
    for (size_t r = 0; r < list.GetRowCount(); ++r) {
        const CItem* item = list.GetRow(r);
        // The size leads and bank and location break ties, which exist because each size from 1000
        // to 5999 is given to two files.
        keys.emplace_back(uint32_t(item->GetSize()), uint32_t(item->GetBank()), uint32_t(item->GetLocation()));
    }
    const double peer = Bench::BestSeconds(
        [&] {
            // std::sort works in place, so each try needs a fresh copy; reversing it moves the
            // input away from the list's row order. Both steps count in the peer's time.
            auto copy = keys;
            std::reverse(copy.begin(), copy.end());
            std::sort(copy.begin(), copy.end());
        },
        5);
    std::printf("std::sort of %zu tuples: %.4f s\n", keys.size(), peer);
    for (int32_t column = 0; column < CRowModel::kColumnCount; ++column) {
        const double t = Bench::BestSeconds(
            [&] {
                // This is inside the timing, so each try pays for invalidating the status texts.
                // The list is not refilled between tries; each click starts from the order the
                // last one left.
                list.InvalidateStatusTexts();
                list.ClickColumn(column);
            },
            3);
        std::printf("sort by column %d: %.4f s (%.1fx, aim <= 3x)\n", int(column), t, peer > 0 ? t / peer : 0.0);
    }
    files.DeleteAll();
}

// The record carries both the name and its hash, computed from the same string so that the two
// agree.
Kivo::Protocol::FileTransfer::SDepSpec Named(int32_t partition, const std::string& name)
{
    Kivo::Protocol::FileTransfer::SDepSpec spec;
    spec.m_state = Kivo::FileManager::Util::kDepNamed;
    spec.m_partition = partition;
    spec.m_mode = Kivo::FileManager::Util::kDepByName;
    spec.SetName(name.c_str(), uint32_t(name.size()));
    spec.m_reserved = int32_t(Tumo::MurmurHash2(name.c_str()));
    return spec;
}

void FillBench()
{
    // These two indexes must follow the order of the AddPartition calls below.
    constexpr int32_t kProgram = 0;
    constexpr int32_t kSampLib = 1;
    FmUtilTest::CFakeCommand command;
    command.AddPartition("Program", {10}, 32);
    command.AddPartition("Samp Lib", {}, 32);
    auto& samples = command.GetPartition(kSampLib);
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sample %05d", i);
        samples.AddFile(FmUtilTest::CFakeCommand::MakeFile({kSampLib, i / 1000, i % 1000}, wxString::FromUTF8(name)));
    }
    auto& programs = command.GetPartition(kProgram);
    for (int p = 0; p < 2000; ++p) {
        auto file = FmUtilTest::CFakeCommand::MakeFile({kProgram, p / 1000, p % 1000},
                                                       wxString::Format("Program %04d", p));
        Kivo::Protocol::FileTransfer::TDepList deps;
        for (int d = 0; d < 8; ++d) {
            char name[32];
            // Programs take consecutive samples and wrap at 10,000: program 1249 ends with Sample
            // 09999 and program 1250 starts again at Sample 00000. The 16,000 records thus reach
            // each sample, the first 6,000 of them twice.
            std::snprintf(name, sizeof name, "Sample %05d", (p * 8 + d) % 10000);
            deps.push_back(Named(kSampLib, name));
        }
        file.SetDependencies(deps);
        file.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        programs.AddFile(file);
    }
    SSimpleListOptions plain(3);
    // Same options as plain except for showInfo, so the difference in time is the cost of the
    // users check.
    SSimpleListOptions info(3);
    info.showInfo = true;
    const SSimpleFillContext context{&command, {}};
    const double without = Bench::BestSeconds([&] { BuildPartitionRows(context, kSampLib, plain); }, 3);
    // Timed once, against the best of three without the check, so this figure carries more noise.
    const double with = Bench::BestSeconds([&] { BuildPartitionRows(context, kSampLib, info); }, 1);
    std::printf("plain fill without users check: %.4f s; with it: %.4f s (%.1fx, aim <= 2x and < 1 s)\n", without,
                with, without > 0 ? with / without : 0.0);
}

}  // namespace

int main()
{
    wxInitializer init;
    SortBench();
    FillBench();
    return 0;
}
