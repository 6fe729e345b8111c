#pragma once
// The real file manager made through the installed factory, as the protocol manager makes
// it, on the loopback port to the simulated instrument; its cache in a scratch folder.

#include <memory>

#include <gtest/gtest.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "tests/kivo/filemanager/manager/ManagerFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SimTestUtil.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace Kivo::ProtocolManager::Testing {

class CSimAdapterFixture : public ::testing::Test {
protected:
    CSimAdapterFixture()
    {
        m_sim.Plug();
        SimTest::Pump();
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CFileManagerFactory m_factory;
    Kivo::TScopedService<IFileManagerFactory> m_factoryGuard{m_factory};
    VaskTest::CScratchDir m_dir;
    std::unique_ptr<IFileCache> m_cache = CreateFileCache(wxString((m_dir.Path() / "cache").string()), 1024);
    SFileManagerConfig m_config;
    SimInstrument::CSimInstrument m_sim{SimTest::FileTransferIdentity()};
    SimInstrument::CLoopbackPort m_port{m_sim, SimInstrument::CLoopbackPort::kDefaultBufferSize};
    Kivo::FileManager::Testing::CRecordingListener m_listener;
    Kivo::FileManager::Testing::CRecordingBackChannel m_back;
};

}  // namespace Kivo::ProtocolManager::Testing
