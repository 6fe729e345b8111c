#include "kivo/protocolmanager/ManagerSetup.h"

namespace Kivo::ProtocolManager {

std::unique_ptr<CManager> CreateApplicationManager(Kivo::ProtocolManager::ICallback* callback, IProgress* progress,
                                                   const wxString& workingFolder)
{
    static const int32_t kModels[] = {33, 39, 35, 7, 11, 40, 34, 5, 38, 46, 41, 59, 42, 45, 57, 43, 56, 44};
    const Kivo::USB::CDeviceFilter filter(0, kModels, uint32_t(std::size(kModels)));
    SFileManagerConfig settings;
    settings.m_uniqueNames = false;
    settings.m_cacheOption = false;
    settings.m_cacheLimit = 1024;
    auto manager = std::make_unique<CManager>(filter, kProtocolFileTransfer | kProtocolUI | kProtocolMIDIX, 0,
                                              callback, progress, settings, kSingleDevice);
    manager->SetUploadFolder(workingFolder);
    return manager;
}

}  // namespace Kivo::ProtocolManager
