#pragma once
// The restore of missing sounds end to end: a library index and files served over HTTP by
// the test, the library engine over the real file manager and file cache, the real client
// against the simulated instrument, real conversions, on the manual clock. The suggestion
// list and the auto-delete dialog are the fakes unless a test hands in others.

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/manager/FileManager.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/kivo/codec/util/EncodeTestUtil.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace Kivo::FileManager::Testing {

using Kivo::FileManager::Util::CRestore;
using Kivo::Protocol::FileTransfer::SFileLocation;

inline constexpr int32_t kE2eSamples = 2;  // "Samp Lib" in the simulated layout

// What the library asks of the protocol manager, over the real file manager: downloads
// wait in a queue of their own and run one at a time, as the protocol manager's queue does.
class CLibraryOverFileManager : public Kivo::SoundLibrary::ILibraryManager {
public:
    CLibraryOverFileManager(CFileManager& manager, CFileCache& cache) : m_manager(manager), m_cache(cache) {}

    wxString GetFileCacheFolder() override { return m_cache.GetFolder(); }
    CFileCache* GetFileCache() override { return &m_cache; }
    void TakePendingLocalFiles(CLocalFileCollection& out) override { out.Clear(); }
    bool IsAvailable() override { return m_manager.IsAvailable(); }
    int32_t GetPartitionCount() override { return m_manager.GetPartitionCount(); }
    const CPartition* GetPartitionConst(int32_t p) override
    {
        return p >= 0 && p < GetPartitionCount() ? &m_manager.GetPartitionConst(p) : nullptr;
    }
    bool CheckFileExtensions(int32_t p, const CLocalFileCollection& files, wxString& message) override
    {
        return m_manager.CheckFileExtensions(p, files, message);
    }
    int32_t DownloadFiles(const SFileLocation& location, const CLocalFileCollection& files, int32_t flags) override
    {
        if (m_refuse)
            return 5;
        m_waiting.push_back({location, files, flags});
        return 0;
    }
    bool ReplaceFile(const SFileLocation&, const CLocalFileRef&) override { return false; }

    // Runs the waiting downloads on the instrument until everything is done.
    void Run()
    {
        while (true) {
            SimTest::Pump();
            if (!m_manager.IsIdle())
                continue;
            if (m_waiting.empty())
                return;
            const SWaiting next = m_waiting.front();
            m_waiting.pop_front();
            SDownloadDestination destination;
            destination.m_location = next.location;
            EXPECT_EQ(m_manager.Download(destination, next.files, 0), 0) << m_manager.GetErrorText();
        }
    }

    bool m_refuse = false;

private:
    struct SWaiting {
        SFileLocation location;
        CLocalFileCollection files;
        int32_t flags;
    };
    CFileManager& m_manager;
    CFileCache& m_cache;
    std::deque<SWaiting> m_waiting;
};

// Model "Vask Ulvar 2": its sample partition takes version 4 only and converts version 3.
class CUlvar2Model {
public:
    CUlvar2Model()
    {
        Kivo::Product::SCaps caps;
        caps.m_modelId = 56;
        caps.m_osVersion = Kivo::Product::kOpenVersion;
        caps.m_build = Kivo::Product::kOpenVersion;
        m_factory.SetCurrentProduct(caps);
        Kivo::Product::SetSampleFilePeek(&m_peek);
    }
    ~CUlvar2Model() { Kivo::Product::SetSampleFilePeek(nullptr); }

    Kivo::Transcode::CSampleFilePeek m_peek;

private:
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
};

// A version 4 sample container with that payload.
inline void WriteVersion4(const std::filesystem::path& path, size_t bytes)
{
    const std::vector<unsigned char> payload = FmTest::Payload(bytes);
    Kivo::FileStream::CMetaData meta(-1, -1, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 400,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(FmTest::Wx(path), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
}

// Returns once the library's worker has run every job queued so far.
inline void WaitForLibraryWorker(Kivo::SoundLibrary::CSoundLibrary& engine)
{
    auto gate = std::make_shared<VaskTest::CGate>();
    Kivo::SoundLibrary::SDownloadJob job;
    job.body = [gate] { gate->Open(); };
    engine.Enqueue(job);
    gate->Wait();
}

class RestoreEndToEnd : public ::testing::Test {
protected:
    RestoreEndToEnd()
    {
        m_sim.Plug();
        SimTest::Pump();
    }
    ~RestoreEndToEnd() override
    {
        m_restore.reset();
        if (m_engine)
            m_engine->SetManager(nullptr);
    }

    SimInstrument::SSimPartition& Part(int32_t p) { return *m_sim.GetFileTransfer()->GetStorage().Get(p); }

    // A version 4 container of kb KiB of payload, as the library publishes it.
    std::string Version4(const std::string& name, size_t kb)
    {
        const std::filesystem::path path = m_dir / ("v4-" + name);
        WriteVersion4(path, kb * 1024);
        return VaskTest::ReadText(path);
    }
    // A real version 3 sample file of one short tone.
    std::string Version3(const std::string& name, int32_t id)
    {
        CodecTest::SStrokeInput tone;
        tone.id = id;
        tone.channels = 1;
        tone.samples = CodecTest::Sine(2000, 1, 16, 30.0 + id, 0.3);
        const std::filesystem::path path = m_dir / ("v3-" + name);
        EncodeTest::WriteSampleFile(path.string(), CodecTest::EncodeStrokes({3, 0, 2, 12}, {tone}).bytes);
        return VaskTest::ReadText(path);
    }
    void Serve(const std::string& name, const std::string& bytes)
    {
        m_server.SetRoute("/lib/" + name, VaskTest::Answer(200, bytes));
    }

    // Lists the files in the index (name, KiB), connects and reads every partition, makes
    // the restore.
    void Start(const std::vector<std::pair<std::string, int64_t>>& files)
    {
        std::vector<FmUtilTest::SLibraryFile> listed;
        for (const auto& [name, kb] : files)
            listed.push_back({m_server.Url("/lib/" + name), kb});
        std::filesystem::create_directories(m_dir / "user");
        VaskTest::WriteText(m_dir / "user" / "ostrel.xml", FmUtilTest::LibraryIndexXml(listed));
        m_engine = std::make_unique<Kivo::SoundLibrary::CSoundLibrary>(
            wxString::FromUTF8((m_dir / "user").string()), VaskTest::kClosedEndpoint, m_posted.Poster(),
            &m_libraryPrompt);
        m_engine->SetManager(&m_library);
        std::filesystem::create_directories(DataFolder());

        ASSERT_EQ(m_manager.OnInstrumentConnected(), 0);
        SimTest::Pump();
        for (int32_t p = 0; p < m_manager.GetPartitionCount(); ++p) {
            ASSERT_EQ(m_manager.GetPartitionState(p), 0);
            SimTest::Pump();
        }
        ASSERT_TRUE(m_manager.IsIdle());
        Kivo::Product::GetCurrentProduct()->OnPartitionList(m_manager.GetPartitionList());

        std::unique_ptr<Kivo::FileManager::Util::ISuggestedFileList> suggestions;
        if (m_makeSuggestions)
            suggestions = m_makeSuggestions(*m_engine);
        else
            suggestions = std::make_unique<FmUtilTest::CFakeSuggestions>(m_suggested);
        m_restore = std::make_unique<CRestore>(&m_owner, std::move(suggestions), m_useDialog ? m_useDialog : &m_dialog,
                                               m_engine.get());
        m_restore->SetCommand(&m_manager);
    }
    // Downloads report, the arrivals are handled on this thread, conversions finish, and
    // the instrument takes every file sent.
    void Settle()
    {
        WaitForLibraryWorker(*m_engine);
        m_library.Run();
        ASSERT_TRUE(EncodeTest::PumpUntil([&] {
            m_clock.Advance(1);
            m_library.Run();
            return m_owner.texts.empty() || m_owner.texts.back() != "Converting sample...";
        }));
        m_library.Run();
    }
    std::filesystem::path DataFolder() const { return m_dir / "cache" / "Data"; }
    const SimInstrument::SSimFile* OnInstrument(int32_t p, const std::string& name)
    {
        for (const auto& [key, file] : Part(p).files)
            if (file.name == name)
                return &file;
        return nullptr;
    }
    std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() { return m_prompt.m_prompt.m_boxes; }

    VaskTest::CScratchDir m_dir;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CUlvar2Model m_model;
    VaskTest::CScopedPrompt m_prompt;
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity()};
    SimInstrument::CLoopbackPort m_port{m_sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
    CFileManager m_manager{m_port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
    CFileCache m_cache{wxString::FromUTF8((m_dir / "cache").string()), 1024};
    CLibraryOverFileManager m_library{m_manager, m_cache};
    VaskTest::CLocalHttpServer m_server;
    VaskTest::CPostedTasks m_posted;
    VaskTest::CScriptedPrompt m_libraryPrompt;
    std::shared_ptr<FmUtilTest::CFakeSuggestions::SState> m_suggested =
        std::make_shared<FmUtilTest::CFakeSuggestions::SState>();
    FmUtilTest::CFakeAutoDelete m_dialog;
    // Set before Start for the real suggestion list and dialog instead of the fakes.
    std::function<std::unique_ptr<Kivo::FileManager::Util::ISuggestedFileList>(Kivo::SoundLibrary::CSoundLibrary&)>
        m_makeSuggestions;
    Kivo::FileManager::Util::IAutoDeleteDialog* m_useDialog = nullptr;
    FmUtilTest::CRestoreOwner m_owner;
    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
    std::unique_ptr<CRestore> m_restore;
};

}  // namespace Kivo::FileManager::Testing
