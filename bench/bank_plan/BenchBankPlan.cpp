// Planning a bank download of 2,000 local sample files (headers and checksums read, compared
// with the partition) against a partition of 10,000 files, timed beside `cksum` of the same
// 2,000 files in alternating rounds. A fifth of the local files are already on the instrument
// by name and content and must be left out; the rest must all be planned. Aim: at most 1.5
// times cksum.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "tests/kivo/filemanager/util/FakeCommand.h"

namespace {

using Kivo::FileManager::CLocalFile;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::FileManager::Feature::CBankDownloadPlan;
using Kivo::Protocol::FileTransfer::SFileLocation;

constexpr int kLocalFiles = 2000;
constexpr int kInstrumentFiles = 10000;
constexpr int kBanks = 10;
constexpr uint32_t kLocations = 2048;  // per bank
constexpr int kPayload = 40000;        // bytes per local file
constexpr int kRounds = 5;

// The plan's own checks pass: every file is of the partition's type.
class CBenchCommand : public FmUtilTest::CFakeCommand {
public:
    bool CheckFileExtensions(int32_t, const CLocalFileCollection&, wxString&) override { return true; }
};

// Any question or box would mean the plan refused the files.
class CCountingPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString&, long) override
    {
        std::fprintf(stderr, "box: %s\n", text.utf8_string().c_str());
        ++m_boxes;
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
    int m_boxes = 0;
};

// Writes a sample file of kPayload bytes; answers the checksum its header carries.
int32_t WriteSample(const std::filesystem::path& path, std::mt19937& random)
{
    std::vector<uint8_t> payload(kPayload);
    for (uint8_t& b : payload)
        b = uint8_t(random());
    Kivo::FileStream::CMetaData meta(-1, -1, "", -1, kPayload, Kivo::FileStream::CTag("vsmp"), 0, 8, 0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
    Kivo::FileManager::CLocalFileRef file = CLocalFile::Create(wxString(path.string()));
    Kivo::FileStream::CMetaData* written = file->GetMetaData();
    return written ? int32_t(written->GetCRC()) : 0;
}

}  // namespace

int main()
{
    wxInitializer init;
    CCountingPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};

    char pattern[] = "/tmp/vask-bench-bankplan-XXXXXX";
    if (!mkdtemp(pattern))
        Bench::Fail("scratch folder");
    const std::filesystem::path folder(pattern);

    CBenchCommand command;
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Samp Lib";
    info.m_bankCount = kBanks;
    info.m_blockSize = 1024;
    for (int i = 0; i < kBanks; ++i) {
        info.m_banks[size_t(i)].SetLabel(wxString::Format("Bank %c", 'A' + i));
        info.m_banks[size_t(i)].SetLocationCount(kLocations);
    }
    info.m_usage.m_freeBlocks = 1 << 20;
    // Checksums tell identical files apart (cacheable, checksum identity).
    for (int flag : {11, 12})
        info.m_flags[size_t(FmUtilTest::CFakeCommand::ByteOfReplyFlag(flag))] = true;
    Kivo::FileManager::CPartition& partition = command.Kivo::FileManager::Util::CModelsOnlyCommand::AddPartition(info);

    // Local files: of every five, one is on the instrument already (same name and checksum)
    // and one has a namesake there with other content.
    std::mt19937 random(7);
    CLocalFileCollection files;
    std::vector<int32_t> checksums;
    for (int i = 0; i < kLocalFiles; ++i) {
        std::string name = "L";
        name += std::to_string(i);
        name += ".vsmp";
        const std::filesystem::path path = folder / name;
        checksums.push_back(WriteSample(path, random));
        files.Add(wxString(path.string()));
    }
    // The partition: banks 1 and up, bank 0 left free for the download.
    int placed = 0;
    for (int i = 0; i < kInstrumentFiles; ++i) {
        const bool same = i < kLocalFiles && i % 5 == 0;
        const bool namesake = i < kLocalFiles && i % 5 == 1;
        const wxString name = same || namesake ? wxString::Format("L%d", i) : wxString::Format("I%d", i);
        const SFileLocation at(0, 1 + placed / int(kLocations), placed % int(kLocations));
        ++placed;
        auto file = FmUtilTest::CFakeCommand::MakeFile(at, name, same ? checksums[size_t(i)] : ~checksums[size_t(i % kLocalFiles)]);
        partition.AddFile(file);
    }
    const uint32_t expected = kLocalFiles - kLocalFiles / 5;

    // Fresh file records each round, so every header and checksum is read again.
    auto fresh = [&] {
        CLocalFileCollection again;
        for (uint32_t i = 0; i < files.Size(); ++i)
            again.Add(files.At(i)->GetFullPath());
        return again;
    };
    uint32_t planned = 0;
    auto ours = [&] {
        const CLocalFileCollection sources = fresh();
        return Bench::Time([&] {
            CBankDownloadPlan plan("sample", &command, 0, 0, false);
            plan.SetSources(sources);
            planned = plan.GetFilesToDownload().Size();
            if (!plan.IsDownloadEnabled()) {
                std::string why = "download not enabled: ";
                why += plan.GetWarningText().utf8_string();
                Bench::Fail(why);
            }
        });
    };
    std::string cksum = "cd '";
    cksum += folder.string();
    cksum += "' && cksum -- *.vsmp > /dev/null";
    auto peer = [&] {
        int status = 0;
        const double seconds = Bench::Time([&] { status = std::system(cksum.c_str()); });
        if (status != 0)
            Bench::Fail("cksum");
        return seconds;
    };

    ours();
    peer();
    std::vector<double> oursTimes, peerTimes, ratios;
    for (int i = 0; i < kRounds; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = peer();
            a = ours();
        } else {
            a = ours();
            b = peer();
        }
        oursTimes.push_back(a);
        peerTimes.push_back(b);
        ratios.push_back(a / b);
    }
    if (planned != expected)
        Bench::Fail(wxString::Format("planned %u files, expected %u", planned, expected).utf8_string());
    if (prompt.m_boxes != 0)
        Bench::Fail("the plan showed a box");
    std::printf("  check plan leaves out the files already there: ok\n");
    const Bench::SStats o = Bench::Stats(oursTimes), p = Bench::Stats(peerTimes), r = Bench::Stats(ratios);
    std::printf("bank plan 2000 files vs 10000: ours %.3f s [%.3f..%.3f]  cksum %.3f s [%.3f..%.3f]  ratio %.2f "
                "[%.2f..%.2f]  aim <= 1.5  %s\n",
                o.median, o.min, o.max, p.median, p.min, p.max, r.median, r.min, r.max,
                r.median <= 1.5 ? "met" : "NOT met");
    std::filesystem::remove_all(folder);
    return 0;
}
