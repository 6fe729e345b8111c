// The instrument actions over the simulated instrument on the simulated USB bus, through
// the real protocol manager and file manager: sending a new file, replacing a copy, a full
// memory with the delete dialog, a busy manager.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>

#include <wx/defs.h>

#include "kivo/filemanager/Partition.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "src/framework/instrument/DeleteDialogSeam.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;
using Log = std::vector<std::string>;

class CReports : public IDownloader {
public:
    void OnTransferResult(int kind, const wxString& text) override
    {
        m_log.push_back(std::to_string(kind) + " " + text.ToStdString());
    }
    void OnTransferCancelled(int32_t result, int32_t, int32_t) override
    {
        m_log.push_back("cancelled " + std::to_string(result));
    }
    Log m_log;
};

// Answers the delete dialog with OK and the locations given, or Cancel.
class CDialogs : public IDeleteDialogFactory {
public:
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx&, int32_t, int32_t requiredBlocks, bool,
                         Kivo::FileManager::TLocations& selection) override
    {
        m_required.push_back(requiredBlocks);
        if (m_ok)
            selection = m_selection;
        return m_ok ? wxID_OK : wxID_CANCEL;
    }
    bool m_ok = false;
    Kivo::FileManager::TLocations m_selection;
    std::vector<int32_t> m_required;
};

class InstrumentTransferSim : public PMTest::CRealFileManagerFixture {
protected:
    InstrumentTransferSim()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        Make();
        m_sim.Plug();
        Rescan();
        EXPECT_TRUE(SettleUntilIdle());
        for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p) {
            m_pm->GetPartitionState(p);
            SettleUntilIdle();
        }
        m_frame.Take();
        m_transfer.AttachManager(m_pm.get());
    }

    // A one-tone sample file of the type the simulated "Samp Lib" takes.
    wxString Generated(const std::string& name, size_t frames = 4000)
    {
        CodecTest::SStrokeInput tone;
        tone.samples = CodecTest::Sine(int(frames), 1, 16, 37.0, 0.4);
        const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
        const std::filesystem::path path = m_dir.Path() / (name + ".vsmp");
        Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0,
                                         8, 0);
        Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
        out.Write(payload.data(), payload.size());
        out.Close();
        return wxString(path.string());
    }

    // Lets the manager finish and hands the end of its sequence to the transfer, until no
    // step is pending; answers the steps seen.
    std::vector<int> Finish()
    {
        std::vector<int> steps;
        for (int round = 0; round < 8 && m_transfer.GetStep() != CInstrumentTransfer::kStepNone; ++round) {
            steps.push_back(m_transfer.GetStep());
            EXPECT_TRUE(SettleUntilIdle());
            const PMTest::Log heard = m_frame.Take();
            auto idle = std::find_if(heard.rbegin(), heard.rend(),
                                     [](const std::string& line) { return line.rfind("idle ", 0) == 0; });
            if (idle == heard.rend()) {
                ADD_FAILURE() << "no end of the command sequence";
                break;
            }
            m_transfer.TransferCompleted(std::stoi(idle->substr(5)), 0, 0);
        }
        return steps;
    }

    std::vector<std::string> FilesOnInstrument()
    {
        std::vector<std::string> names;
        const Kivo::FileManager::CPartition& partition = m_pm->GetPartitionConst(m_transfer.GetPartition());
        for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it)
            names.push_back(it->second->GetName().ToStdString() + "@" + std::to_string(it->first.m_bank) + ":" +
                            std::to_string(it->first.m_location));
        return names;
    }

    CReports m_reports;
    VaskTest::CScriptedPrompt m_prompt;
    CDialogs m_dialogs;
    CInstrumentTransfer m_transfer{&m_reports, &m_prompt, &m_dialogs};
};

TEST_F(InstrumentTransferSim, NewFileThenItsReplacement)
{
    ASSERT_EQ("Samp Lib", m_pm->GetPartitionName(m_transfer.GetPartition()));
    const wxString path = Generated("Tone");
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
    EXPECT_EQ((std::vector<int>{2, 3}), Finish());
    EXPECT_EQ((Log{"0 Success"}), m_reports.m_log);
    EXPECT_EQ((Log{"Tone@0:0"}), FilesOnInstrument());

    // The same name again: the copy goes first, the new file takes its place.
    m_reports.m_log.clear();
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(Generated("Tone", 6000)));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Finish());
    EXPECT_EQ((Log{"0 Success"}), m_reports.m_log);
    EXPECT_EQ((Log{"Tone@0:0"}), FilesOnInstrument());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(InstrumentTransferSim, FullMemoryAsksWhatToDelete)
{
    // Fill the sample library with one large file, so a new one no longer fits.
    SimInstrument::SSimPartition& lib = *m_sim.GetFileTransfer()->GetStorage().Get(m_transfer.GetPartition());
    SimInstrument::SSimFile big;
    big.name = "Big";
    big.type = 0x76736d70;
    big.bytes.assign(size_t(lib.capacity) * lib.unit - lib.overhead, 0);
    lib.files[{0, 5}] = std::move(big);
    m_pm->GetPartitionState(m_transfer.GetPartition());
    SettleUntilIdle();
    m_frame.Take();
    ASSERT_EQ((Log{"Big@0:5"}), FilesOnInstrument());

    const wxString path = Generated("Tone");
    EXPECT_EQ(CInstrumentTransfer::kCancelled, m_transfer.TransferDownload(path));
    EXPECT_EQ((Log{"2 Sample memory is full"}), m_reports.m_log);
    ASSERT_EQ(1u, m_dialogs.m_required.size());
    EXPECT_GT(m_dialogs.m_required[0], 0);

    // OK deletes the chosen file and comes back to the download, which now fits.
    m_reports.m_log.clear();
    m_dialogs.m_ok = true;
    m_dialogs.m_selection = {SFileLocation(m_transfer.GetPartition(), 0, 5)};
    EXPECT_EQ(CInstrumentTransfer::kStarted, m_transfer.TransferDownload(path));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Finish());
    EXPECT_EQ((Log{"0 Success"}), m_reports.m_log);
    EXPECT_EQ((Log{"Tone@0:0"}), FilesOnInstrument());
}

TEST_F(InstrumentTransferSim, AttachMarksProgramForRefresh)
{
    bool found = false;
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p) {
        const Kivo::FileManager::CPartition& partition = m_pm->GetPartitionConst(p);
        if (partition.GetName() == "Program") {
            found = true;
            EXPECT_TRUE(partition.GetRefreshFlag());
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(m_transfer.IsInstrumentAvailable());
}

}  // namespace
