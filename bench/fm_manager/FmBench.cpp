/*
 * Supplies what the file-manager measures share: a printed verdict line, containers with
 * repeatable contents, and a CFileManager driven by a fake client instead of an instrument. The
 * rig's constructor plays the connection through to a synchronised partition 0 and clears the
 * recorded calls. A measure then starts a command on the manager and calls AnswerAll, which turns
 * recorded requests into replies until no new ones appear.
 */
#include "bench/fm_manager/FmBench.h"

#include <cstdio>

#include "kivo/filestream/DUZOFileOutputStream.h"

namespace FmBench {

using namespace Kivo::FileManager;

void Report(const std::string& what, const std::string& ours, const std::string& peer, double ratio,
            const std::string& aim, bool met)
{
    std::printf("%-34s ours %-12s peer %-30s ratio %6.2f  aim %-22s %s\n", what.c_str(), ours.c_str(),
                peer.c_str(), ratio, aim.c_str(), met ? "met" : "NOT MET");
    std::fflush(stdout);
}

void WriteSample(const std::filesystem::path& path, int32_t bank, int32_t location, size_t payload)
{
    std::vector<unsigned char> bytes(payload);
    // Seeded from size and position, so the same arguments give the same bytes, while files of one
    // size at different places get different seeds: bank 1, location 2 contributes 1033.
    uint32_t x = uint32_t(payload) ^ uint32_t(bank * 1031 + location);
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    Kivo::FileStream::CMetaData meta(bank, location, "", -1, int32_t(payload), Kivo::FileStream::CTag("vsmp"), 0,
                                     400, 0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(bytes.data(), bytes.size());
    out.Close();
}

SPartitionInfo WidePartition()
{
    SPartitionInfo info;
    info.m_index = 0;
    info.m_bankCount = 32;
    info.m_blockSize = 4096;
    info.m_value3 = 512;
    info.m_value4 = 24;
    info.m_name = "Samples";
    for (size_t bank = 0; bank < 32; ++bank) {
        info.m_banks[bank].SetLocationCount(1024);
        info.m_banks[bank].SetName(wxString::Format("Bank %zu", bank + 1));
    }
    // 2^28 blocks of 4096 bytes are 1 TiB, far more than the 1 GiB send needs.
    info.m_usage.m_freeBlocks = 1 << 28;
    return info;
}

SFakeRig::SFakeRig(const SPartitionInfo& partition)
{
    manager = std::make_unique<CFileManager>(
        [this](Kivo::Protocol::FileTransfer::IFileTransfer& listener) {
            // The manager receives ownership of the fake; client only borrows it and is null until
            // this factory has run, which must happen before the first Post below. The lambda
            // captures this, so the rig must stay where it was built.
            auto made = std::make_unique<Testing::CFakeClient>(listener);
            client = made.get();
            return made;
        },
        Kivo::ProtocolManager::SFileManagerConfig{}, nullptr);
    manager->OnInstrumentConnected();
    client->Post([](auto& l) { l.OnResetSent(0, "Success"); });
    TPartitionTable table;
    table[0] = partition;
    client->Post([table](auto& l) { l.OnPartitionListCompleted(0, table, 1, "Success"); });
    client->RunReplies();
    // Drops the requests recorded while connecting, so AnswerAll later counts only those of the
    // measured run.
    client->TakeCalls();
    manager->GetPartition(0).SetValid(true);
    manager->GetPartition(0).SetSynchronised(true);
}

size_t SFakeRig::AnswerAll()
{
    size_t answered = 0;
    CFileManager& m = *manager;
    // Replies can make the manager issue its next requests, so calls are taken in batches until
    // one comes back empty.
    for (std::vector<std::string> calls = client->TakeCalls(); !calls.empty(); calls = client->TakeCalls()) {
        for (const std::string& call : calls) {
            ++answered;
            const std::string name = call.substr(0, call.find(' '));
            // "Begin 0" splits into the name Begin and partition 0; a call without an argument
            // also gives 0. std::stoul throws if no number follows the space.
            const uint32_t p = call.size() > name.size() ? uint32_t(std::stoul(call.substr(name.size() + 1))) : 0;
            if (name == "Begin")
                m.OnBeginSent(0, p, "Success");
            else if (name == "End")
                m.OnEndSent(0, p, "Success");
            else if (name == "Delete")
                m.OnDeleteCompleted(0, "Success");
            else if (name == "QueryPartitionState")
                m.OnPartitionStateOnly(0, m.GetPartitionConst(int32_t(p)).GetDescriptor(), "Success");
            else if (name == "QueryPartitionStateAndFileList")
                m.OnPartitionStateAndFileList(0, m.GetPartitionConst(int32_t(p)).GetFileMap(),
                                              m.GetPartitionConst(int32_t(p)).GetDescriptor(), "Success");
            else
                std::fprintf(stderr, "bench_fm_manager: no answer for %s\n", call.c_str());
        }
    }
    return answered;
}

}  // namespace FmBench
