#pragma once
// Factory sound names learned from the instrument: when a partition's fresh file list
// arrives, the registry's table for that partition takes every file's name. GUI thread.

#include <wx/string.h>

#include "kivo/filemanager/SniffedNames.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::ProtocolManager {

// Adds the names in map order when the registry keeps a table for the partition's name
// ("Piano", "Samp Lib"); any other partition adds nothing. False when it has no table.
bool LearnSoundNames(Kivo::FileManager::Util::CSniffedNames& registry, const wxString& partitionName,
                     const Kivo::Protocol::FileTransfer::CFileMap& files);

}  // namespace Kivo::ProtocolManager
