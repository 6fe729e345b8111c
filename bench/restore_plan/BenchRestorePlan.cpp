// Planning the restore of a 10,000-file partition matched by name (files to delete, to
// download, exchanged pairs, rings and moves into free places), side by side with an
// independent Python planner of the same rules over the same lists in the same run; both
// plans must agree. Aim: at most a tenth of Python's time and under a second.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchTiming.h"
#include "kivo/filemanager/feature/RestorePlan.h"

namespace {

using Kivo::FileManager::Feature::SPlacedFile;
using Kivo::FileManager::Feature::SRestorePlan;
using Kivo::Protocol::FileTransfer::SFileLocation;

constexpr int kFiles = 10000;
constexpr int kLocations = 128;  // per bank
constexpr int kRounds = 15;
constexpr int kRuns = 3;  // plans per round on each side, the fastest counts

SFileLocation At(int slot)
{
    return SFileLocation(2, slot / kLocations, slot % kLocations);
}

// The same rules, written again without looking at the C++: deletes, then swaps and moves
// against where the swaps planned so far leave each file.
const char* const kPython = R"PY(
import sys, time
def read(path):
    inst, arch = [], []
    for line in open(path):
        kind, name, b, l = line.split()
        (inst if kind == 'i' else arch).append((name, (int(b), int(l))))
    return inst, arch
def plan(inst, arch):
    names = set(n for n, _ in arch)
    deletes = [loc for n, loc in inst if n not in names]
    gone = set(deletes)
    pos, occ = {}, {}
    for i, (n, loc) in enumerate(inst):
        if loc in gone: continue
        pos.setdefault(n, i)
        occ[loc] = i
    at = {i: loc for i, (n, loc) in enumerate(inst)}
    swaps, moves, movesrc = [], [], set()
    for n, target in arch:
        if n not in pos: continue
        i = pos[n]; src = at[i]
        if src == target: continue
        held = occ.get(target)
        if held is None or target in movesrc:
            moves.append((src, target)); movesrc.add(src); continue
        swaps.append((src, target))
        at[held] = src; at[i] = target; occ[src] = held; occ[target] = i
    return deletes, swaps, moves
inst, arch = read(sys.argv[1])
t = None
for _ in range(int(sys.argv[3])):
    t0 = time.perf_counter()
    d, s, m = plan(inst, arch)
    t = min(t, time.perf_counter() - t0) if t is not None else time.perf_counter() - t0
out = open(sys.argv[2], 'w')
out.write('%.6f\n' % t)
for loc in d: out.write('d %d %d\n' % loc)
for a, b in s: out.write('s %d %d %d %d\n' % (a + b))
for a, b in m: out.write('m %d %d %d %d\n' % (a + b))
)PY";

std::string Text(const SRestorePlan& plan)
{
    std::ostringstream out;
    for (const SFileLocation& l : plan.m_deletes)
        out << "d " << l.m_bank << " " << l.m_location << "\n";
    for (size_t i = 0; i < plan.m_swapSources.size(); ++i)
        out << "s " << plan.m_swapSources[i].m_bank << " " << plan.m_swapSources[i].m_location << " "
            << plan.m_swapTargets[i].m_bank << " " << plan.m_swapTargets[i].m_location << "\n";
    for (size_t i = 0; i < plan.m_moveSources.size(); ++i)
        out << "m " << plan.m_moveSources[i].m_bank << " " << plan.m_moveSources[i].m_location << " "
            << plan.m_moveTargets[i].m_bank << " " << plan.m_moveTargets[i].m_location << "\n";
    return out.str();
}

}  // namespace

int main()
{
    // Instrument: kFiles files in the first slots, a tenth unknown to the archive. Archive:
    // the rest in shuffled places, plus a tenth the instrument lacks, and one duplicate
    // name on the instrument (the first counts).
    std::mt19937 random(10000);
    std::vector<SPlacedFile> instrument;
    std::vector<SPlacedFile> archive;
    std::vector<int> slots(kFiles + kFiles / 5);
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = int(i);
    for (int i = 0; i < kFiles; ++i)
        instrument.push_back({wxString::Format(i % 10 == 0 ? "gone%d" : "f%d", i), At(i)});
    instrument.push_back({"f1", At(kFiles)});
    std::shuffle(slots.begin(), slots.end(), random);
    for (int i = 0; i < kFiles + kFiles / 10; ++i)
        if (i % 10 != 0)
            archive.push_back({wxString::Format("f%d", i), At(slots[size_t(i)])});
    std::shuffle(archive.begin(), archive.end(), random);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vask-bench-plan-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream lists(folder / "lists.txt");
        for (const SPlacedFile& f : instrument)
            lists << "i " << f.m_name.utf8_string() << " " << f.m_location.m_bank << " " << f.m_location.m_location
                  << "\n";
        for (const SPlacedFile& f : archive)
            lists << "a " << f.m_name.utf8_string() << " " << f.m_location.m_bank << " " << f.m_location.m_location
                  << "\n";
        std::ofstream(folder / "plan.py") << kPython;
    }

    // Alternating rounds; each side is timed over the planning alone, in-process (Python's
    // interpreter start and list reading are outside its figure, as our list building is),
    // and plans kRuns times in a row over lists already in memory, the fastest counting.
    const std::string command = "python3 " + (folder / "plan.py").string() + " " + (folder / "lists.txt").string() +
                                " " + (folder / "python.txt").string() + " " + std::to_string(kRuns);
    SRestorePlan plan;
    bool same = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            return Bench::Best(
                [&] {
                    plan = SRestorePlan();
                    return Bench::Time([&] {
                        Kivo::FileManager::Feature::PlanRestore(instrument, archive, false, plan);
                    });
                },
                kRuns);
        },
        [&] {
            if (std::system(command.c_str()) != 0)
                Bench::Fail("the Python planner ran");
            std::ifstream python(folder / "python.txt");
            double theirs = 0;
            python >> theirs;
            python.ignore();
            std::stringstream rest;
            rest << python.rdbuf();
            same = same && rest.str() == Text(plan);
            return theirs;
        },
        kRounds);
    std::filesystem::remove_all(folder);

    std::printf("restore plan of %d files: %zu deletes, %zu swaps, %zu moves\n", kFiles, plan.m_deletes.size(),
                plan.m_swapSources.size(), plan.m_moveSources.size());
    Bench::Check(same, "every round's plan agrees with Python's");
    const Bench::SStats o = Bench::Stats(r.ours);
    Bench::Check(o.median < 1.0, "planning takes under a second");
    Bench::Line("restore plan 10000 files", r, "python", 0.1, "ms", 1e3);
    return 0;
}
