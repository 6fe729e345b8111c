/*
 * Forwards both creation calls to the factory that the services registry holds at that moment,
 * looked up afresh on each call. Callers have to test the result, since a missing factory yields
 * null and no error.
 */
#include "kivo/protocolmanager/FileManagerSeam.h"

#include "kivo/app/Services.h"

namespace Kivo::ProtocolManager {

std::unique_ptr<IFileCache> CreateFileCache(const wxString& folder, int32_t limit)
{
    IFileManagerFactory* factory = Kivo::TService<IFileManagerFactory>::Get();
    return factory ? factory->CreateFileCache(folder, limit) : nullptr;
}

std::unique_ptr<IFileManager> CreateFileManager(Tumo::Port::CPortUSBBase& port, const SFileManagerConfig* config,
                                                IFileCache& cache)
{
    IFileManagerFactory* factory = Kivo::TService<IFileManagerFactory>::Get();
    return factory ? factory->CreateFileManager(port, config, cache) : nullptr;
}

}  // namespace Kivo::ProtocolManager
