/*
 * Finds the registry table by partition name and feeds it the names of the files in the map.
 */
#include "kivo/protocolmanager/SoundNames.h"

namespace Kivo::ProtocolManager {

bool LearnSoundNames(Kivo::FileManager::Util::CSniffedNames& registry, const wxString& partitionName,
                     const Kivo::Protocol::FileTransfer::CFileMap& files)
{
    int table = 0;
    if (!Kivo::FileManager::Util::CSniffedNames::GetTable(partitionName, table))
        return false;
    // Null entries are skipped; an empty map still returns true.
    for (const auto& [location, file] : files)
        if (file)
            registry.AddName(table, file->GetName());
    return true;
}

}  // namespace Kivo::ProtocolManager
