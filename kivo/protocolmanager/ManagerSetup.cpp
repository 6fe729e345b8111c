/*
 * Builds the application's protocol manager from one fixed set of values. CreateApplicationManager
 * takes filter, protocol mask and file settings from GetApplicationManagerSetup, so a change there
 * reaches every user of the setup.
 */
#include "kivo/protocolmanager/ManagerSetup.h"

namespace Kivo::ProtocolManager {

SApplicationManagerSetup GetApplicationManagerSetup()
{
    // Static, so the array outlives the returned setup and its filter.
    static const int32_t kModels[] = {33, 39, 35, 7, 11, 40, 34, 5, 38, 46, 41, 59, 42, 45, 57, 43, 56, 44};
    SApplicationManagerSetup setup{Kivo::USB::CDeviceFilter(0, kModels, uint32_t(std::size(kModels))),
                                   kProtocolFileTransfer | kProtocolUI | kProtocolMIDIX, SFileManagerConfig()};
    setup.m_settings.m_uniqueNames = false;
    setup.m_settings.m_cacheOption = false;
    setup.m_settings.m_cacheLimit = 1024;
    return setup;
}

std::unique_ptr<CManager> CreateApplicationManager(Kivo::ProtocolManager::ICallback* callback, IProgress* progress,
                                                   const wxString& workingFolder)
{
    const SApplicationManagerSetup setup = GetApplicationManagerSetup();
    auto manager = std::make_unique<CManager>(setup.m_filter, setup.m_protocols, 0, callback, progress,
                                              setup.m_settings, kSingleDevice);
    // The folder is not part of the setup and is set before the caller gets the manager.
    manager->SetUploadFolder(workingFolder);
    return manager;
}

}  // namespace Kivo::ProtocolManager
