// The bank upload through the protocol manager's seam, on the simulated instrument.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/kivo/protocolmanager/filemanager/SimAdapterFixture.h"

namespace Kivo::ProtocolManager {
namespace {

// Uploads one bank from the simulated instrument into a folder on the host and checks the files
// that arrive. The test fills the simulated storage, makes the file manager through the factory,
// attaches the back channel and listener, and then announces the connection. It pumps after each
// request, because the replies come back through the loopback port.
class UploadBankSeamTest : public Testing::CSimAdapterFixture {};

TEST_F(UploadBankSeamTest, TheBankUploadWritesEveryFileOfTheBank)
{
    SimInstrument::SSimFile file;
    file.bytes.assign(1000, 7);
    SimInstrument::SSimPartition& part = *m_sim.GetFileTransfer()->GetStorage().Get(0);
    file.name = "Bells";
    // The map keeps its own copy, so the same object can be renamed and stored again. Slots 3 and
    // 5 leave a gap that the upload has to step over.
    part.files[{0, 3}] = file;
    file.name = "Gong";
    part.files[{0, 5}] = file;

    std::unique_ptr<IFileManager> fm = CreateFileManager(m_port, &m_config, *m_cache);
    ASSERT_NE(fm, nullptr);
    fm->SetBackChannel(&m_back);
    ASSERT_EQ(fm->AddCallback(0, &m_listener), 0);
    ASSERT_EQ(fm->OnInstrumentConnected(), 0);
    SimTest::Pump();
    ASSERT_EQ(fm->GetPartitionState(0), 0);
    SimTest::Pump();
    ASSERT_TRUE(fm->IsReady());

    const std::filesystem::path up = m_dir / "up";
    std::filesystem::create_directories(up);
    const wxString folder(up.string());
    // Banks -1 and 1 lie on either side of bank 0, and both must be turned down with 5.
    EXPECT_EQ(fm->UploadBank(0, -1, folder, 0), 5);
    EXPECT_EQ(fm->UploadBank(0, 1, folder, 0), 5);
    // Drops what the listener has recorded so far, so the last entry checked below comes from the
    // upload.
    m_listener.Take();
    ASSERT_EQ(fm->UploadBank(0, 0, folder, 0), 0) << fm->GetErrorText();
    SimTest::Pump();
    EXPECT_TRUE(fm->IsReady());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(up))
        names.push_back(entry.path().stem().string());
    // A directory iterator gives its entries in no particular order, so the names are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Bells", "Gong"}));
    EXPECT_EQ(m_listener.Take().back(), "State -2 0 Ready");
    // Destroys the manager while the port, cache and listener still exist, then pumps once more
    // for anything left queued.
    fm.reset();
    SimTest::Pump();
}

}  // namespace
}  // namespace Kivo::ProtocolManager
