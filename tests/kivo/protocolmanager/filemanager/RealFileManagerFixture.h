#pragma once
// The whole protocol manager on the simulated USB bus with the real file manager behind
// the factory, its cache in a scratch folder.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "tests/support/ManagerTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/Faults.h"

namespace PMTest {

class CScratchCacheFactory final : public Kivo::ProtocolManager::IFileManagerFactory {
public:
    explicit CScratchCacheFactory(const std::filesystem::path& folder) : m_folder(folder) {}
    std::unique_ptr<Kivo::ProtocolManager::IFileCache> CreateFileCache(const wxString&, int32_t limit) override
    {
        return std::make_unique<Kivo::ProtocolManager::CFileCacheAdapter>(wxString(m_folder.string()), limit);
    }
    std::unique_ptr<Kivo::ProtocolManager::IFileManager> CreateFileManager(
        Tumo::Port::CPortUSBBase& port, const Kivo::ProtocolManager::SFileManagerConfig* config,
        Kivo::ProtocolManager::IFileCache& cache) override
    {
        return m_real.CreateFileManager(port, config, cache);
    }

private:
    std::filesystem::path m_folder;
    Kivo::ProtocolManager::CFileManagerFactory m_real;
};

class CRealFileManagerFixture : public CManagerFixture {
protected:
    CRealFileManagerFixture() = default;
    explicit CRealFileManagerFixture(SimInstrument::SIdentity identity) : CManagerFixture(std::move(identity)) {}

    // Settles until the manager is idle; false when it never got there.
    bool SettleUntilIdle()
    {
        for (int i = 0; i < 20 && !m_pm->IsIdle(); ++i)
            Settle();
        Settle();
        return m_pm->IsIdle();
    }

    // Drops the instrument's view and reads every partition again, as after a new connection.
    void Reconnect()
    {
        m_sim.Unplug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_sim.Plug();
        Rescan();
        ASSERT_TRUE(SettleUntilIdle());
        m_frame.Take();
    }

    // The frames the host sent, as "protocol:message", in order.
    std::vector<std::string> HostFrames() const
    {
        std::vector<std::string> out;
        for (const auto& e : m_sim.GetLog()) {
            if (e.toHost)
                continue;
            const SimInstrument::SFrameHead head = SimInstrument::ReadHead(e.frame);
            out.push_back(std::to_string(head.protocolId) + ":" + std::to_string(head.msgId));
        }
        return out;
    }

    VaskTest::CScratchDir m_dir;
    CScratchCacheFactory m_realFactory{m_dir.Path() / "cache"};
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> m_realGuard{m_realFactory};
};

}  // namespace PMTest
