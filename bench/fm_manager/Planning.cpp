// Planning 1,000, 10,000 and 20,000 files into a partition of 32 banks x 1024 locations
// that already holds 10,000 files at scattered locations: a download and a whole-partition
// bank download, each timed through the file manager (the call that plans and queues, on
// the fake client that answers nothing), against the literal planner on the same files in
// alternating rounds; every round's two plans must be the same.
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

constexpr int kFiles = 20000;
constexpr int kStored = 10000;
constexpr int kSizes[] = {1000, 10000, 20000};
constexpr int kRounds = 3;

// The locations of the stored files: 10,000 of the 32,768, scattered.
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

// Both planners on the first count files, each on its own fresh partition, in alternating
// rounds; exits when one refuses or a round's plans differ.
Bench::SPaired PlanBoth(const char* what, const std::vector<SFileLocation>& stored, const std::vector<wxString>& paths,
                        size_t count, const TPlanCall& plan, const TLiteralCall& literal)
{
    TPlan fromManager, fromLiteral;
    const auto ours = [&] {
        std::unique_ptr<SFakeRig> rig = FilledRig(stored);
        const CLocalFileCollection files = Collection(paths, count, true);
        int32_t result = 0;
        const double t = Bench::Time([&] { result = plan(*rig->manager, files); });
        if (result != 0)
            Bench::Fail(std::string(what) + ": the file manager refused " + std::to_string(count) +
                        " files: " + std::to_string(result) + " " + rig->manager->GetErrorText().utf8_string());
        fromManager = ModelPlan(*rig->manager, files);
        return t;
    };
    const auto peer = [&] {
        std::unique_ptr<SFakeRig> rig = FilledRig(stored);
        const CLocalFileCollection files = Collection(paths, count, true);
        wxString error;
        bool planned = false;
        fromLiteral.clear();
        const double t = Bench::Time(
            [&] { planned = literal(rig->manager->GetPartitionConst(0), files, fromLiteral, error); });
        if (!planned)
            Bench::Fail(std::string(what) + ": the literal planner refused: " + error.utf8_string());
        return t;
    };
    bool same = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            const double t = ours();
            same = same && (fromLiteral.empty() || fromManager == fromLiteral);
            return t;
        },
        [&] {
            const double t = peer();
            same = same && (fromManager.empty() || fromManager == fromLiteral);
            return t;
        },
        kRounds);
    if (!same || fromManager.size() != count)
        ShowDifferences(fromManager, fromLiteral);
    Bench::Check(same && fromManager.size() == count, std::string(what) + " " + std::to_string(count) +
                                                          ": every round both planners placed every file alike");
    return r;
}

// The two planners at every size; the file manager with headers still unread and (for a
// checked download) the read-back check alone as figures at the largest size.
void Compare(const char* what, const std::vector<SFileLocation>& stored, const std::vector<wxString>& paths,
             bool checked, const TPlanCall& plan, const TLiteralCall& literal)
{
    for (int count : kSizes) {
        const Bench::SPaired r = PlanBoth(what, stored, paths, size_t(count), plan, literal);
        Bench::Line((std::string(what) + ", " + std::to_string(count) + " files").c_str(), r, "literal planner", 0);
        if (count == 10000) {
            const double median = Bench::Stats(r.ours).median;
            std::printf("  budget at 10000 files: %s, aim <= 200 ms: %s\n", Ms(median).c_str(),
                        median <= 0.2 ? "met" : "NOT met");
        }
    }
    std::unique_ptr<SFakeRig> rig = FilledRig(stored);
    const CLocalFileCollection files = Collection(paths, kFiles, false);
    int32_t result = 0;
    const double cold = Bench::Time([&] { result = plan(*rig->manager, files); });
    if (result != 0)
        Bench::Fail(std::string(what) + ": the file manager refused the files with unread headers");
    std::printf("  %s %d with headers still unread (one open each, one run): %s\n", what, kFiles, Ms(cold).c_str());
    if (checked)
        std::printf("  %s %d: of which the read-back check of every file about %s\n", what, kFiles,
                    Ms(TimeReadBack(paths)).c_str());
}

}  // namespace

void BenchPlanning(const fs::path& root)
{
    std::vector<wxString> download, bank;
    const double written = Bench::Time([&] { WriteSets(root / "planning", download, bank); });
    std::printf("wrote %d sample files in %.2f s\n", 2 * kFiles, written);
    const std::vector<SFileLocation> stored = StoredLocations();
    Compare(
        "plan Download", stored, download, false,
        [](CFileManager& manager, const CLocalFileCollection& files) {
            SDownloadDestination to;
            to.m_location = SFileLocation(0, -1, -1);
            return manager.Download(to, files, 0);
        },
        [](const CPartition& partition, const CLocalFileCollection& files, TPlan& plan, wxString& error) {
            return LiteralDownload(partition, SFileLocation(0, -1, -1), files, plan, error);
        });
    Compare(
        "plan DownloadBank", stored, bank, true,
        [](CFileManager& manager, const CLocalFileCollection& files) { return manager.DownloadBank(files, 0, -2); },
        [](const CPartition& partition, const CLocalFileCollection& files, TPlan& plan, wxString& error) {
            return LiteralBankDownload(partition, 0, files, plan, error);
        });
}

}  // namespace FmBench
