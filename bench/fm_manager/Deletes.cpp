// One Delete of all 10,000 files of a partition run to its end against the fake client,
// which answers every step at once, against 10,000 direct calls to the same fake: the
// difference is the file manager's own cost of the run.
#include <cstdio>

#include "bench/BenchTiming.h"
#include "bench/fm_manager/FmBench.h"

namespace FmBench {

using namespace Kivo::FileManager;

namespace {

constexpr int kDeletes = 10000;

// Counts what the views would be told.
class CCountingListener final : public ICallback {
public:
    void OnStateText(int32_t, int32_t, const wxString&) override { ++m_calls; }
    void OnStarted(int32_t, int32_t, const wxString&) override { ++m_calls; }
    int32_t OnProgress(int32_t, int32_t, const SQueueProgress&) override
    {
        ++m_calls;
        return 0;
    }
    void OnCompleted(const SCommandResult&) override { ++m_calls; }
    void OnPartitionState(int32_t, int32_t, const SPartitionInfo&, const Kivo::Protocol::FileTransfer::CFileMap&,
                          const wxString&, int32_t) override
    {
        ++m_calls;
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override { ++m_calls; }

    size_t m_calls = 0;
};

}  // namespace

void BenchDeletes()
{
    SFakeRig rig(WidePartition());
    CCountingListener listener;
    rig.manager->AddCallback(0, &listener);
    TLocations all;
    CPartition& partition = rig.manager->GetPartition(0);
    for (int i = 0; i < kDeletes; ++i) {
        const SFileLocation at(0, i / 1024, i % 1024);
        partition.AddFile(CPartition::CFile(at, wxString::Format("Stored %d", i), 0, 3000,
                                            Kivo::FileStream::CTag("vsmp"), 0, 0, 0, 0, 0));
        all.push_back(at);
    }
    int32_t result = 0;
    size_t answered = 0;
    const double ours = Bench::Time([&] {
        result = rig.manager->Delete(all);
        answered = rig.AnswerAll();
    });
    if (result != 0 || !rig.manager->IsIdle() || partition.GetFileCount() != 0) {
        std::printf("Delete run failed: %d, %zu files left, %s\n", result, partition.GetFileCount(),
                    rig.manager->GetErrorText().utf8_string().c_str());
        std::exit(1);
    }
    size_t direct = 0;
    const double peer = Bench::Time([&] {
        for (const SFileLocation& at : all)
            rig.client->Delete(at);
        direct = rig.client->TakeCalls().size();
    });
    char oursText[32], peerText[48];
    std::snprintf(oursText, sizeof oursText, "%.3f s", ours);
    std::snprintf(peerText, sizeof peerText, "%zu direct calls %.3f s", direct, peer);
    std::printf("%zu requests answered, %zu listener calls\n", answered, listener.m_calls);
    Report("Delete run of 10000 steps", oursText, peerText, ours / peer,
           "ours - peer <= 0.5 s", ours - peer <= 0.5);
}

}  // namespace FmBench
