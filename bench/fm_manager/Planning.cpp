// Planning 10,000 files into a partition of 32 banks x 1024 locations that already holds
// 20,000 files at scattered locations: a download and a whole-partition bank download,
// each timed through the file manager (the call that plans and queues, on the fake client
// that answers nothing), against the literal planner on 500 of the files, which must
// give the same plan.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>

#include "bench/BenchTiming.h"
#include "bench/fm_manager/FmBench.h"
#include "bench/fm_manager/LiteralPlanner.h"

namespace FmBench {

namespace fs = std::filesystem;
using namespace Kivo::FileManager;

namespace {

constexpr int kFiles = 10000;
constexpr int kStored = 20000;
constexpr int kLiteralFiles = 500;
constexpr int kRuns = 3;

// The locations of the stored files: 20,000 of the 32,768, scattered.
std::vector<SFileLocation> StoredLocations()
{
    std::vector<int32_t> all(32 * 1024);
    std::iota(all.begin(), all.end(), 0);
    std::mt19937 random(20240611);
    std::shuffle(all.begin(), all.end(), random);
    std::vector<SFileLocation> stored;
    for (int i = 0; i < kStored; ++i)
        stored.emplace_back(0, all[size_t(i)] / 1024, all[size_t(i)] % 1024);
    return stored;
}

std::unique_ptr<SFakeRig> FilledRig(const std::vector<SFileLocation>& stored)
{
    auto rig = std::make_unique<SFakeRig>(WidePartition());
    CPartition& partition = rig->manager->GetPartition(0);
    for (size_t i = 0; i < stored.size(); ++i) {
        const CPartition::CFile file(stored[i], wxString::Format("Stored %zu", i), 0, 3000,
                                     Kivo::FileStream::CTag("vsmp"), 0, 0, 0, 0, 0);
        partition.AddFile(file);
    }
    return rig;
}

// Fresh local files for the first count paths; with read, their headers are read already,
// as the type check the protocol manager runs before every download leaves them.
CLocalFileCollection Collection(const std::vector<wxString>& paths, size_t count, bool read)
{
    CLocalFileCollection files;
    for (size_t i = 0; i < std::min(count, paths.size()); ++i)
        files.Add(paths[i]);
    for (uint32_t i = 0; read && i < files.GetCount(); ++i)
        files.At(i)->GetMetaData();
    return files;
}

// Download set: a third name bank and location (half of them near the end of the bank, so
// searches run past it and wrap), a third only a bank, a third nothing.
// Bank set: every file names a bank; half name a location too (some outside the bank).
void WriteSets(const fs::path& root, std::vector<wxString>& download, std::vector<wxString>& bank)
{
    fs::create_directories(root / "download");
    fs::create_directories(root / "bank");
    for (int i = 0; i < kFiles; ++i) {
        const fs::path d = root / "download" / ("Sample " + std::to_string(i) + ".vsmp");
        switch (i % 3) {
        case 0: WriteSample(d, (i * 7) % 32, i % 2 ? 1016 + (i / 6) % 8 : (i * 131) % 1024, 1000); break;
        case 1: WriteSample(d, (i * 11) % 32, -1, 1000); break;
        default: WriteSample(d, kNoBank, -1, 1000); break;
        }
        download.emplace_back(d.string());
        const fs::path b = root / "bank" / ("Bank sample " + std::to_string(i) + ".vsmp");
        const int32_t location = i % 10 == 9 ? 1500 : i % 2 == 0 ? (i * 37) % 1024 : -1;
        WriteSample(b, (i * 13) % 32, location, 1000);
        bank.emplace_back(b.string());
    }
}

// The file manager's plan, read back from the locations its placeholders took.
TPlan ModelPlan(CFileManager& manager, const CLocalFileCollection& files)
{
    TPlan plan;
    const CPartition& partition = manager.GetPartitionConst(0);
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        CPartition::CFile* file = nullptr;
        if (partition.GetFile(files.At(i)->GetName(), file, false) == 0 && file)
            plan[files.At(i)->GetName()] = file->GetFileLocation();
    }
    return plan;
}

using TPlanCall = std::function<int32_t(CFileManager&, const CLocalFileCollection&)>;
using TLiteralCall = std::function<bool(const CPartition&, const CLocalFileCollection&, TPlan&, wxString&)>;

std::string Ms(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    return text;
}

// Best times of the file manager planning every file, with headers read (ours) and still
// unread (cold); false when it refuses.
bool TimeAll(const char* what, const std::vector<SFileLocation>& stored, const std::vector<wxString>& paths,
             const TPlanCall& plan, double& ours, double& cold)
{
    ours = cold = 1e9;
    for (int run = 0; run < 2 * kRuns; ++run) {
        std::unique_ptr<SFakeRig> rig = FilledRig(stored);
        const bool read = run % 2 == 0;
        const CLocalFileCollection files = Collection(paths, kFiles, read);
        int32_t result = 0;
        double& best = read ? ours : cold;
        best = std::min(best, Bench::Time([&] { result = plan(*rig->manager, files); }));
        if (result != 0) {
            std::printf("%s: the file manager refused %d files: %d %s\n", what, kFiles, result,
                        rig->manager->GetErrorText().utf8_string().c_str());
            return false;
        }
    }
    return true;
}

// What the whole-file read-back check alone costs, on files whose headers were read.
double TimeReadBack(const std::vector<wxString>& paths)
{
    const CLocalFileCollection files = Collection(paths, kFiles, true);
    return Bench::Time([&] {
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            int32_t error = 0;
            files.At(i)->GetStream(&error, false);
            files.At(i)->ReleaseFileHandle();
        }
    });
}

// Both planners on the first 500 files, each on the same fresh partition; false when one refuses.
bool PlanFew(const char* what, const std::vector<SFileLocation>& stored, const std::vector<wxString>& paths,
             const TPlanCall& plan, const TLiteralCall& literal, double& ours, double& peer, TPlan& fromManager,
             TPlan& fromLiteral)
{
    ours = peer = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::unique_ptr<SFakeRig> rig = FilledRig(stored);
        const CLocalFileCollection literalFiles = Collection(paths, kLiteralFiles, true);
        wxString error;
        bool planned = false;
        fromLiteral.clear();
        peer = std::min(peer, Bench::Time([&] {
            planned = literal(rig->manager->GetPartitionConst(0), literalFiles, fromLiteral, error);
        }));
        if (!planned) {
            std::printf("%s: the literal planner refused: %s\n", what, error.utf8_string().c_str());
            return false;
        }
        const CLocalFileCollection files = Collection(paths, kLiteralFiles, true);
        int32_t result = 0;
        ours = std::min(ours, Bench::Time([&] { result = plan(*rig->manager, files); }));
        if (result != 0) {
            std::printf("%s: the file manager refused %d files: %d\n", what, kLiteralFiles, result);
            return false;
        }
        fromManager = ModelPlan(*rig->manager, files);
    }
    return true;
}

std::string Text(const SFileLocation& at)
{
    return std::to_string(at.m_partition) + ":" + std::to_string(at.m_bank) + ":" + std::to_string(at.m_location);
}

void ShowDifferences(const TPlan& fromManager, const TPlan& fromLiteral)
{
    size_t shown = 0;
    for (const auto& [name, at] : fromLiteral) {
        const auto other = fromManager.find(name);
        if (other != fromManager.end() && other->second == at)
            continue;
        std::printf("  %s: literal %s, file manager %s\n", name.utf8_string().c_str(), Text(at).c_str(),
                    other == fromManager.end() ? "none" : Text(other->second).c_str());
        if (++shown == 5)
            break;
    }
}

// Times the file manager on every file and on the first 500, and the literal planner on
// the same 500; false when a plan fails or the two plans of the 500 differ.
bool Compare(const char* what, const std::vector<SFileLocation>& stored, const std::vector<wxString>& paths,
             bool checked, const TPlanCall& plan, const TLiteralCall& literal)
{
    double ours = 0, cold = 0, oursFew = 0, literalFew = 0;
    TPlan fromManager, fromLiteral;
    if (!TimeAll(what, stored, paths, plan, ours, cold) ||
        !PlanFew(what, stored, paths, plan, literal, oursFew, literalFew, fromManager, fromLiteral))
        return false;
    std::printf("%s %d with headers still unread (one open each): %s\n", what, kFiles, Ms(cold).c_str());
    if (checked) {
        std::printf("%s %d: of which the read-back check of every file about %s\n", what, kFiles,
                    Ms(TimeReadBack(paths)).c_str());
    }
    const bool same = fromManager == fromLiteral && fromManager.size() == size_t(kLiteralFiles);
    Report(std::string(what) + " " + std::to_string(kFiles), Ms(ours), "literal, 500 files " + Ms(literalFew),
           ours / literalFew, "<= 200 ms", ours <= 0.2);
    Report(std::string(what) + " " + std::to_string(kLiteralFiles), Ms(oursFew), "literal " + Ms(literalFew),
           oursFew / literalFew, "same plan", same);
    if (!same) {
        ShowDifferences(fromManager, fromLiteral);
        std::printf("%s: the plans differ\n", what);
    }
    return same;
}

}  // namespace

void BenchPlanning(const fs::path& root)
{
    std::vector<wxString> download, bank;
    const double written = Bench::Time([&] { WriteSets(root / "planning", download, bank); });
    std::printf("wrote %d sample files in %.2f s\n", 2 * kFiles, written);
    const std::vector<SFileLocation> stored = StoredLocations();
    const bool downloads = Compare(
        "plan Download", stored, download, false,
        [](CFileManager& manager, const CLocalFileCollection& files) {
            SDownloadDestination to;
            to.m_location = SFileLocation(0, -1, -1);
            return manager.Download(to, files, 0);
        },
        [](const CPartition& partition, const CLocalFileCollection& files, TPlan& plan, wxString& error) {
            return LiteralDownload(partition, SFileLocation(0, -1, -1), files, plan, error);
        });
    const bool banks = Compare(
        "plan DownloadBank", stored, bank, true,
        [](CFileManager& manager, const CLocalFileCollection& files) { return manager.DownloadBank(files, 0, -2); },
        [](const CPartition& partition, const CLocalFileCollection& files, TPlan& plan, wxString& error) {
            return LiteralBankDownload(partition, 0, files, plan, error);
        });
    if (!downloads || !banks)
        std::exit(1);
}

}  // namespace FmBench
