#include "kivo/protocolmanager/FileManagerSeam.h"

#include "kivo/app/Services.h"

namespace Kivo::ProtocolManager {

std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port, const SFileManagerConfig* config)
{
    IFileManagerFactory* factory = Kivo::TService<IFileManagerFactory>::Get();
    return factory ? factory->CreateFileManager(port, config) : nullptr;
}

}  // namespace Kivo::ProtocolManager
