// Relinking the sound used by 1,000 programs: the relink feature checks every user, asks for
// the replacement (answered at once) and queues each program's rewritten dependency list
// inside one update on the file manager, whose client answers nothing, so only the planning
// and queueing are timed. Beside it, 1,000 direct SetDependency calls inside one update on
// the same file manager. Aim: the relink under 200 ms.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Replace.h"
#include "kivo/filemanager/manager/FileManager.h"
#include "tests/kivo/filemanager/manager/FakeClient.h"

namespace {

using Kivo::FileManager::CFileManager;
using Kivo::FileManager::Feature::CReplace;
using Kivo::FileManager::Feature::SReplaceRequest;
using Kivo::FileManager::Feature::SReplaceResult;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Tumo::Protocol::FileTransfer::SDepSpec;
using Tumo::Protocol::FileTransfer::TDepList;

// Builds a file manager on a fake client, fills its two partitions by hand, then times a relink of
// the programs against the same number of plain dependency writes. Both timed lambdas work on one
// manager and one list of users, so each has to close its update before the other runs. The dialog
// service answers the feature's question during the relink, while the handler gathers the errors
// that main checks before it prints. No reply is posted to the client after the setup.
constexpr int kPrograms = 1000;
constexpr int kPerBank = 500;
constexpr int32_t kProgramPartition = 0;
constexpr int32_t kSamplePartition = 1;
constexpr int kRounds = 5;

// Gives the by-name form of a dependency: a partition and a name, with no bank or slot filled in
// here. The by-location form is the three-number constructor that main uses for the third slot.
SDepSpec ByName(const std::string& name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_mode = 0;
    spec.m_partition = kSamplePartition;
    spec.SetName(name.data(), uint32_t(name.size()));
    return spec;
}

// The replacement is the sample "Keys" already on the instrument.
class CAnsweringDialogs : public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    int ShowBackupContents(const wxString&, const wxString&) override { return wxID_CANCEL; }
    int ShowReplace(const SReplaceRequest&, SReplaceResult& result) override
    {
        result.m_onInstrument = true;
        // Partition 1, bank 0, slot 1 has to match the place where main adds its second sample;
        // move one and the other must follow.
        result.m_location = SFileLocation(kSamplePartition, 0, 1);
        return wxID_OK;
    }
};

// Notes what the feature reports.
class CHandler : public Kivo::FileManager::Feature::IFeature {
public:
    void OnFeatureStarted(Kivo::FileManager::Feature::CFeatureBase*) override {}
    int32_t OnFeatureFinished(Kivo::FileManager::Feature::CFeatureBase*) override { return 0; }
    void SetStatusText(Kivo::FileManager::Feature::CFeatureBase*, const wxString& text) override { m_last = text; }
    void ShowError(Kivo::FileManager::Feature::CFeatureBase*, const wxString& text, const wxString&) override
    {
        m_last = text;
        ++m_errors;
    }
    bool SetPercent(Kivo::FileManager::Feature::CFeatureBase*, const Kivo::ProtocolManager::SProgressRecord&) override
    {
        return false;
    }
    void EnableCancel(Kivo::FileManager::Feature::CFeatureBase*, bool) override {}
    void Reserved4(Kivo::FileManager::Feature::CFeatureBase*, int32_t) override {}

    // Takes status texts as well as errors, so a filled string does not mean a failure; m_errors
    // tells that, and this only supplies the wording.
    wxString m_last;
    int m_errors = 0;
};

// Describes a partition with room to spare: four banks of 500 places hold 2,000 files, twice the
// number of programs, and 1 << 20 free blocks of 4096 bytes come to 4 GiB.
Kivo::FileManager::SPartitionInfo Partition(const wxString& name)
{
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = name;
    info.m_bankCount = 4;
    info.m_blockSize = 4096;
    for (int i = 0; i < 4; ++i) {
        info.m_banks[size_t(i)].SetLabel(wxString::Format("Bank %c", 'A' + i));
        info.m_banks[size_t(i)].SetLocationCount(kPerBank);
    }
    info.m_usage.m_freeBlocks = 1 << 20;
    return info;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    // Exit code 2 means the toolkit did not start, so nothing was measured.
    if (!init.IsOk() || !wxTheApp)
        return 2;
    CAnsweringDialogs dialogs;
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> dialogsGuard{dialogs};

    // Borrowed pointer: the factory below fills it in and hands ownership to the manager, so it
    // must not be used before the manager is built or after it is gone.
    Kivo::FileManager::Testing::CFakeClient* client = nullptr;
    auto manager = std::make_unique<CFileManager>(
        [&client](Kivo::Protocol::FileTransfer::IFileTransfer& listener) {
            auto made = std::make_unique<Kivo::FileManager::Testing::CFakeClient>(listener);
            client = made.get();
            return made;
        },
        Kivo::ProtocolManager::SFileManagerConfig{}, nullptr);
    manager->OnInstrumentConnected();
    // The replies are only posted here and delivered by RunReplies, in the order of the
    // connection: first the reset, then the partition list.
    client->Post([](auto& l) { l.OnResetSent(0, "Success"); });
    Kivo::FileManager::TPartitionTable table;
    table[kProgramPartition] = Partition("Program");
    table[kSamplePartition] = Partition("Samp Lib");
    client->Post([table](auto& l) { l.OnPartitionListCompleted(0, table, 2, "Success"); });
    client->RunReplies();
    client->TakeCalls();
    // No file listing ever comes from the client, so the partitions are marked valid and
    // synchronised by hand and their files are added directly below.
    for (int32_t p : {kProgramPartition, kSamplePartition}) {
        manager->GetPartition(p).SetValid(true);
        manager->GetPartition(p).SetSynchronised(true);
    }
    // Pad and Keys; every program uses Pad in the second of its four slots.
    for (int i = 0; i < 2; ++i) {
        CFile sample(SFileLocation(kSamplePartition, 0, i), i == 0 ? "Pad" : "Keys", 0, 1000,
                     Kivo::FileStream::CTag("vsmp"), 0, 0, 300, 1, 0);
        manager->GetPartition(kSamplePartition).AddFile(sample);
    }
    Kivo::FileManager::TLocations users;
    for (int p = 0; p < kPrograms; ++p) {
        // Fills bank 0 and then bank 1: program 499 lands in bank 0, slot 499, program 500 in bank
        // 1, slot 0, and program 999 in bank 1, slot 499.
        const SFileLocation at(kProgramPartition, p / kPerBank, p % kPerBank);
        CFile program(at, wxString::Format("P%d", p), 0, 64, Kivo::FileStream::CTag("vt2p"), 0, 0, 300, 1, 0);
        std::string own = "S";
        own += std::to_string(p);
        // The list mixes both forms of dependency. The first name, S0 to S999, differs for each
        // program and matches no sample added above; the third entry points by location at the
        // slot where Keys sits, and the fourth names Keys.
        program.SetDependencies(TDepList{ByName(own), ByName("Pad"), SDepSpec(kSamplePartition, 0, 1), ByName("Keys")});
        // Marks the list just set as already read, since no reply will ever deliver it.
        program.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        manager->GetPartition(kProgramPartition).AddFile(program);
        users.push_back(at);
    }

    CHandler handler;
    // Combined with "and" over the warm-up and all rounds, so a single run that ends in another
    // state leaves it false for good.
    bool relinking = true;
    // Each run gets a fresh feature object, built outside the timed part. The state is read before
    // the update is cancelled, because the cancel ends the very work the state describes.
    auto ours = [&] {
        CReplace replace(manager.get(), &handler);
        const double seconds = Bench::Time([&] {
            if (replace.Relink(users, 1) != 0)
                Bench::Fail("relink refused");
        });
        // Every rewrite queued: the feature waits for their completions.
        relinking = relinking && replace.GetState() == CReplace::kRelinking;
        client->TakeCalls();
        if (manager->IsUpdating())
            manager->CancelUpdate();
        return seconds;
    };
    // Writes each program's own unchanged list back, so no list is rewritten here, but the 1,000
    // lookups by location do count in the time. Each user must exist in the partition, as the
    // pointer found is used at once.
    auto peer = [&] {
        const double seconds = Bench::Time([&] {
            if (!manager->BeginUpdate())
                Bench::Fail("BeginUpdate");
            for (const SFileLocation& user : users) {
                CFile* file = nullptr;
                manager->GetPartitionConst(kProgramPartition).GetFileAtLocation(user, file);
                if (manager->SetDependency(user, file->GetDependencies()) != 0)
                    Bench::Fail("SetDependency refused");
            }
        });
        // Drops the queued writes so that the next run can open an update of its own.
        manager->CancelUpdate();
        client->TakeCalls();
        return seconds;
    };

    // One unrecorded run of each side comes first. Checking the errors right after ours reports a
    // broken setup before any round is spent on it.
    ours();
    if (handler.m_errors != 0)
        Bench::Fail(handler.m_last.utf8_string());
    peer();
    std::vector<double> oursTimes, peerTimes, ratios;
    for (int i = 0; i < kRounds; ++i) {
        double a = 0, b = 0;
        // Rounds 0, 2 and 4 start with the relink, rounds 1 and 3 with the direct calls, so
        // neither side always runs on what the other left in the caches.
        if (i % 2) {
            b = peer();
            a = ours();
        } else {
            a = ours();
            b = peer();
        }
        oursTimes.push_back(a);
        peerTimes.push_back(b);
        // The ratio is taken within a round, so the printed figure is the median of five ratios
        // and not the ratio of the two medians. Below 1 the relink was the faster.
        ratios.push_back(a / b);
    }
    if (handler.m_errors != 0)
        Bench::Fail(handler.m_last.utf8_string());
    if (!relinking)
        Bench::Fail("the relink did not queue its rewrites");
    std::printf("  check relink queued every rewrite: ok\n");
    const Bench::SStats o = Bench::Stats(oursTimes), p = Bench::Stats(peerTimes), r = Bench::Stats(ratios);
    // The aim changes only the printed word; the exit code stays 0 when it is missed. The text
    // carries its own 1000 and 0.200, which must be kept in step with kPrograms and the test
    // below.
    std::printf("relink 1000 programs: ours %.4f s [%.4f..%.4f]  SetDependency x1000 %.4f s [%.4f..%.4f]  ratio "
                "%.2f [%.2f..%.2f]  aim < 0.200 s  %s\n",
                o.median, o.min, o.max, p.median, p.min, p.max, r.median, r.min, r.max,
                o.median < 0.2 ? "met" : "NOT met");
    return 0;
}
