// The librarian's logic side by side with a peer in the same run:
// - the rebuild of a "Samp Lib" of 10,000 files (bank filter, search, row map, slot layout)
//   against copying the same files into a vector and sorting it by location (aim: at most
//   5x, and under 200 ms);
// - the selection-dependency update for 1,000 selected programs of 8 dependencies against
//   inserting the same records into a std::unordered_set (aim: at most 3x);
// - the move order for 1,000 pairs (a block shifted by one slot) against the pass-by-pass
//   walk on the same input, which must give the same moves (aim: at least 10x faster, and
//   under 50 ms).
#include <algorithm>
#include <set>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/view/logic/LibrarianRules.h"
#include "kivo/filemanager/view/logic/MoveRules.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"

using namespace Kivo::FileManager::View;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;

namespace {

// Each file gets the partition number 4 and the same size and tag, so only name, bank and slot
// tell them apart; SelectionBench changes the partition afterwards for its programs.
CFile MakeFile(const std::string& name, int32_t bank, int32_t location)
{
    return CFile(SFileLocation(4, bank, location), wxString::FromUTF8(name), 0, 8192, Kivo::FileStream::CTag("vsmp"), 0,
                 0, 300, 1, 0);
}

void RebuildBench()
{
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Samp Lib";
    info.m_bankCount = 10;
    for (int b = 0; b < 10; ++b)
        info.m_banks[size_t(b)].SetLocationCount(1024);
    // The source map is filled once, outside the timed lambdas, so both sides read the same files.
    CFileMap files;
    char name[32];
    for (int i = 0; i < 10000; ++i) {
        // 7919 shares no factor with 10000, so the 10,000 names are all different but don't follow
        // slot order: i = 1 gives "Sample 07919" and i = 2 gives "Sample 05838". The slots run 0
        // to 999 in each of the ten banks, which leaves 24 of the 1024 locations per bank without
        // a file.
        std::snprintf(name, sizeof name, "Sample %05d", (i * 7919) % 10000);
        (void)files.Insert(std::make_unique<CFile>(MakeFile(name, i / 1000, i % 1000)));
    }
    // The -2 here is also passed to BuildSlotLayout below; keep the two equal so that rows and
    // slots describe the same view.
    const SListFilter filter{true, -2, false, false, {}};
    size_t shown = 0;
    const double rebuild = Bench::BestSeconds(
        [&] {
            CFileMap rows;
            for (const auto& [location, file] : files) {
                if (!PassesBankFilter(filter, file->GetBank(), file->GetCategory()))
                    continue;
                // Every name starts with "Sample 0", as five digits hold numbers below 10000, so
                // the search text differs from that prefix only in the case of the S.
                if (!MatchesSearch("sample 0", file->GetName(), false, wxString(), wxString()))
                    continue;
                (void)rows.Insert(std::make_unique<CFile>(*file));
            }
            const auto layout = BuildSlotLayout(info, true, -2);
            // The count is taken before the rows are emptied, and using it in the printed line
            // keeps the work observable. Emptying the rows is part of the measured time.
            shown = rows.GetCount() + layout.size();
            rows.DeleteAll();
        },
        5);
    const double peer = Bench::BestSeconds(
        [&] {
            std::vector<CFile> copy;
            // Reserving first keeps regrowth of the vector out of the peer's time.
            copy.reserve(files.GetCount());
            for (const auto& [location, file] : files)
                copy.push_back(*file);
            std::sort(copy.begin(), copy.end(),
                      [](const CFile& a, const CFile& b) { return a.GetFileLocation() < b.GetFileLocation(); });
        },
        5);
    std::printf("rebuild of %zu files (%zu rows and slots): %.4f s; copy and sort: %.4f s (%.1fx, aim <= 5x and < "
                "0.2 s)\n",
                files.GetCount(), shown, rebuild, peer, peer > 0 ? rebuild / peer : 0.0);
    files.DeleteAll();
}

void SelectionBench()
{
    std::vector<CFile> programs;
    for (int p = 0; p < 1000; ++p) {
        CFile program = MakeFile("Program " + std::to_string(p), 0, p);
        program.SetPartition(1);
        program.SetValidity(0);
        Tumo::Protocol::FileTransfer::TDepList deps;
        for (int d = 0; d < 8; ++d) {
            Tumo::Protocol::FileTransfer::SDepSpec spec;
            spec.m_partition = 4;
            // The 8,000 records name 5,000 samples, so 3,000 are repeats: program 625 starts at
            // 5000 % 5000 = 0, the same sample as program 0. Both sides therefore meet duplicates
            // as well as new entries.
            const std::string sample = "Sample " + std::to_string((p * 8 + d) % 5000);
            spec.SetName(sample.c_str(), uint32_t(sample.size()));
            deps.push_back(spec);
        }
        program.SetDependencies(deps);
        programs.push_back(program);
    }
    // The pointers are taken only once programs is complete, because a push_back that reallocates
    // would leave them dangling.
    std::vector<const CFile*> selected;
    for (const auto& program : programs)
        selected.push_back(&program);
    const double update = Bench::BestSeconds(
        [&] {
            CSelectionDependencies list;
            list.Update(1, selected);
            // The empty selection undoes the first update, so a run covers selecting and
            // deselecting; the peer's clear() is its counterpart.
            list.Update(1, {});
        },
        5);
    const double peer = Bench::BestSeconds(
        [&] {
            std::unordered_set<std::string> set;
            for (const auto* program : selected) {
                for (const auto& spec : program->GetDependencies())
                    set.insert(std::string(spec.m_name, strnlen(spec.m_name, sizeof spec.m_name)));
            }
            set.clear();
        },
        5);
    std::printf("selection update of %zu programs: %.4f s; unordered_set: %.4f s (%.1fx, aim <= 3x)\n",
                selected.size(), update, peer, peer > 0 ? update / peer : 0.0);
}

void MovePlanBench()
{
    std::vector<SFileLocation> sources;
    std::vector<SFileLocation> targets;
    std::set<SFileLocation> files;
    for (int32_t i = 0; i < 1000; ++i) {
        sources.emplace_back(4, i / 500, i % 500);
        files.insert(sources.back());
    }
    // Each target is the next pair's source: pair 0 goes from bank 0 slot 0 to slot 1, and pair
    // 499 from bank 0 slot 499 to bank 1 slot 0. Only the last target, bank 2 slot 0, is free at
    // the start, so the moves have to run from the last pair back to the first.
    for (int32_t i = 1; i <= 1000; ++i)
        targets.emplace_back(4, i / 500, i % 500);
    const auto occupied = [&files](const SFileLocation& l) { return files.count(l) != 0; };
    SMovePlan plan;
    SMovePlan reference;
    const double ours = Bench::BestSeconds([&] { plan = PlanMoves(sources, targets, occupied); }, 5);
    const double peer = Bench::BestSeconds([&] { reference = PlanMovesByPasses(sources, targets, occupied); }, 3);
    // The size test also demands that every pair is planned, so two plans that agree but both
    // leave moves out don't count as the same.
    const bool same = plan.sources == reference.sources && plan.targets == reference.targets &&
                      plan.stayed == reference.stayed && plan.sources.size() == sources.size();
    std::printf("move plan of %zu pairs: %.4f s; pass by pass: %.4f s (%.1fx faster, aim >= 10x and < 0.05 s)%s\n",
                sources.size(), ours, peer, ours > 0 ? peer / ours : 0.0, same ? "" : " DIFFERENT MOVES");
}

}  // namespace

int main()
{
    // wxWidgets stays initialised until main returns, which covers all three benchmarks and the
    // wxString objects they create.
    wxInitializer init;
    RebuildBench();
    SelectionBench();
    MovePlanBench();
    return 0;
}
