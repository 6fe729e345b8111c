// The protocol manager with the real file manager and client against the simulated
// instrument on the simulated USB bus: connect, synchronise, send, fetch, delete, quit,
// and the queue update.
#include "tests/kivo/protocolmanager/filemanager/RealFileManagerFixture.h"

#include <algorithm>
#include <map>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/support/FileCallbackRecorder.h"

namespace {

using Kivo::Protocol::FileTransfer::SFileLocation;

constexpr int32_t kSampLib = 2;  // of the simulated instrument's default layout

// A one-tone sample file: the codec's section stream in a container of the type and
// version the simulated model's "Samp Lib" partition takes. Its header says what the
// instrument will report for it: the first location of the first bank, and version 0
// (the create request carries no version; the simulated instrument reports 0).
std::filesystem::path WriteSampleFile(const std::filesystem::path& folder, const std::string& name)
{
    CodecTest::SStrokeInput tone;
    tone.samples = CodecTest::Sine(4000, 1, 16, 37.0, 0.4);
    const std::vector<uint8_t> payload = CodecTest::EncodeStrokes(CodecTest::kF1, {tone}).bytes;
    const std::filesystem::path path = folder / (name + ".vsmp");
    // Version 8, the one a format-1 sample declares: the instrument reports it from the file,
    // so the fetched copy equals the original byte for byte.
    Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 8,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
    return path;
}

// The host frames of a synchronisation and a farewell, by name; others are left out.
std::vector<std::string> Named(const std::vector<std::string>& frames)
{
    static const std::map<std::string, std::string> names = {
        {"6:4", "ui info"},         {"6:0", "ui begin"},         {"6:6", "ui text"},
        {"12:0", "partition list"}, {"12:61", "content version"}, {"12:45", "invalidation"},
        {"12:8", "partition state"}, {"13:0", "midix"},           {"6:2", "ui end"}};
    std::vector<std::string> out;
    for (const std::string& f : frames) {
        const auto it = names.find(f);
        if (it != names.end() && (out.empty() || out.back() != it->second))
            out.push_back(it->second);
    }
    return out;
}

class ManagerEndToEnd : public PMTest::CRealFileManagerFixture {
protected:
    ManagerEndToEnd()
    {
        m_sim.GetFileTransfer()->SetContentVersion(0);
        // The views follow every partition as soon as the list is in.
        m_frame.onContentChanged = [this] {
            for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
                m_pm->AddCallback(p, &m_listener);
        };
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    void Connect()
    {
        Make();
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
    }

    bool InModel(const SFileLocation& at)
    {
        Kivo::FileManager::CPartition::CFile* file = nullptr;
        return m_pm->GetPartitionConst(at.m_partition).GetFileAtLocation(at, file) == 0;
    }

    PMTest::CRecorder m_listener;
};

TEST_F(ManagerEndToEnd, ConnectSendFetchDeleteAndQuit)
{
    Connect();
    const PMTest::Log heard = m_frame.Take();
    EXPECT_EQ((PMTest::Log{"status 4 Connected to Simulated Instrument v4.36", "status 0 Synchronizing...", "busy",
                           "content", "check 0 0", "check 1 0", "check 2 0", "synced 0", "idle 0"}),
              heard);
    EXPECT_EQ((std::vector<std::string>{"ui info", "ui begin", "ui text", "partition list", "content version",
                                        "invalidation", "partition state", "midix", "ui end"}),
              Named(HostFrames()));
    EXPECT_TRUE(m_sim.IsUpstreamEnabled());
    ASSERT_EQ(m_pm->GetPartitionCount(), 3);
    EXPECT_EQ(m_pm->GetPartitionName(kSampLib), "Samp Lib");

    // Send.
    const std::filesystem::path local = WriteSampleFile(m_dir.Path(), "Tone");
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(wxString(local.string()));
    Kivo::FileManager::SDownloadDestination destination;
    destination.m_location = SFileLocation(kSampLib, -1, -1);
    m_listener.m_calls.clear();
    ASSERT_EQ(m_pm->Download(destination, files, 0), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ((PMTest::Log{"status 0 Preparing download..", "busy", "check 2 0", "idle 0"}), m_frame.Take());
    ASSERT_EQ(Part(kSampLib).files.size(), 1u);
    const auto& [key, stored] = *Part(kSampLib).files.begin();
    EXPECT_EQ(stored.name, "Tone");
    const SFileLocation at(kSampLib, int32_t(key.first), int32_t(key.second));
    EXPECT_TRUE(InModel(at));
    const auto& calls = m_listener.m_calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "started 2 2 Downloading Tone..."), calls.end());
    // The instrument's display followed the transfer.
    EXPECT_EQ(m_sim.GetUIRecord().lastProgress, 100);

    // Fetch it back into a folder: the same file, byte for byte.
    const std::filesystem::path folder = m_dir.Path() / "fetched";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(m_pm->Upload({at}, 0, wxString(folder.string())), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ((PMTest::Log{"busy", "check 2 0", "idle 0"}), m_frame.Take());
    EXPECT_EQ(VaskTest::ReadBytes(folder / "Tone.vsmp"), VaskTest::ReadBytes(local));

    // Delete.
    ASSERT_EQ(m_pm->Delete({at}), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_TRUE(Part(kSampLib).files.empty());
    EXPECT_FALSE(InModel(at));
    m_frame.Take();

    // Quit: the farewell, then the main window may close.
    m_sim.ClearLog();
    ASSERT_EQ(m_pm->CloseLink(), 0);
    ASSERT_TRUE(SettleUntilIdle());
    EXPECT_EQ((PMTest::Log{"busy", "closed"}), m_frame.Take());
    EXPECT_FALSE(m_sim.IsUpstreamEnabled());
    EXPECT_EQ((std::vector<std::string>{"midix", "invalidation"}), Named(HostFrames()));
}

// The partition flag the sound-manager page sets lands in the file manager's model; the
// descriptor bytes the instrument reported stay as they were.
TEST_F(ManagerEndToEnd, PartitionFlagBindsTheModelsFilesToBanks)
{
    Connect();
    const Kivo::FileManager::SPartitionInfo before = m_pm->GetPartitionConst(kSampLib).GetDescriptor();
    m_pm->SetPartitionFlag(kSampLib, 1);
    EXPECT_TRUE(m_pm->GetPartitionConst(kSampLib).IsBankMode());
    EXPECT_FALSE(m_pm->GetPartitionConst(0).IsBankMode());
    EXPECT_EQ(m_pm->GetPartitionConst(kSampLib).GetDescriptor().m_flags, before.m_flags);
    // Past the partition table the shared empty model is not touched.
    m_pm->SetPartitionFlag(40, 1);
    EXPECT_FALSE(m_pm->GetPartitionConst(40).IsBankMode());
    m_pm->SetPartitionFlag(kSampLib, 0);
    EXPECT_FALSE(m_pm->GetPartitionConst(kSampLib).IsBankMode());
}

// A batch opened with BeginUpdate: the manager's EndUpdate drops what was queued in it,
// its CancelUpdate keeps and runs it.
TEST_F(ManagerEndToEnd, QueueUpdateDropsOrKeepsTheDelete)
{
    SimInstrument::SSimFile bells;
    bells.name = "Bells";
    bells.type = 0x76736D70;  // "vsmp"
    bells.bytes.assign(5000, 9);
    Part(kSampLib).files[{0, 4}] = bells;
    Connect();
    const SFileLocation at(kSampLib, 0, 4);
    ASSERT_TRUE(InModel(at));
    m_frame.Take();

    struct SCase {
        const char* name;
        bool deletes;
        bool keep;
    } const cases[] = {
        {"EndUpdate drops", true, false}, {"an empty batch kept", false, true}, {"CancelUpdate keeps", true, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_pm->BeginUpdate());
        ASSERT_TRUE(m_pm->IsUpdating());
        if (c.deletes) {
            EXPECT_EQ(m_pm->Delete({at}), 0) << m_pm->GetErrorText();
        }
        Settle();
        // Nothing reached the instrument inside the batch.
        EXPECT_EQ(Part(kSampLib).files.size(), 1u);
        if (c.keep)
            ASSERT_TRUE(m_pm->CancelUpdate());
        else
            ASSERT_TRUE(m_pm->EndUpdate());
        ASSERT_TRUE(SettleUntilIdle());
        EXPECT_FALSE(m_pm->IsUpdating());
        const bool gone = c.deletes && c.keep;
        EXPECT_EQ(Part(kSampLib).files.empty(), gone);
        EXPECT_EQ(InModel(at), !gone);
    }
}

// No view follows any partition: the synchronisation still ends, reading no partition, and
// a view that comes later reads its partition as views do.
TEST_F(ManagerEndToEnd, SynchronisesWhileNoViewListens)
{
    m_frame.onContentChanged = nullptr;
    Connect();
    const PMTest::Log heard = m_frame.Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "synced 0"), heard.end()) << testing::PrintToString(heard);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "idle 0");
    EXPECT_TRUE(std::none_of(heard.begin(), heard.end(),
                             [](const std::string& line) { return line.starts_with("check"); }));
    EXPECT_TRUE(m_sim.IsUpstreamEnabled());

    int32_t sampLib = -1;
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
        if (m_pm->GetPartitionName(p) == "Samp Lib")
            sampLib = p;
    ASSERT_GE(sampLib, 0);
    ASSERT_EQ(m_pm->AddCallback(sampLib, &m_listener), 0);
    ASSERT_EQ(m_pm->GetPartitionState(sampLib), 0) << m_pm->GetErrorText();
    ASSERT_TRUE(SettleUntilIdle());
    const auto& calls = m_listener.m_calls;
    const std::string read = "partstate " + std::to_string(sampLib) + " 0 Samp Lib";
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(read); }))
        << testing::PrintToString(calls);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "statetext " + std::to_string(sampLib) + " 0 Ready");
}

}  // namespace

namespace {

// A model that refuses the content layout an old file-transfer protocol reports.
SimInstrument::SIdentity OldProtocolModel()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    for (SimInstrument::SProtocolEntry& entry : identity.protocols)
        if (entry.id == 12)
            entry.version = 4;
    return identity;
}

class ManagerRefusedLayout : public PMTest::CRealFileManagerFixture {
protected:
    ManagerRefusedLayout() : CRealFileManagerFixture(OldProtocolModel()) {}
};

// The content layout is refused from inside the synchronisation's query, which the queue
// is running: the connection goes down under that call, which must survive it.
TEST_F(ManagerRefusedLayout, RefusedInsideTheQueue)
{
    Make();
    m_sim.Plug();
    Rescan();
    SettleUntilIdle();
    const PMTest::Log heard = m_frame.Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "disconnected"), heard.end());
    EXPECT_EQ(nullptr, m_pm->GetRunner());
    EXPECT_EQ(nullptr, m_pm->GetFileManager());
}

}  // namespace
