#pragma once
// The protocol manager as the application configures it after start-up.

#include <memory>

#include <wx/string.h>

#include "kivo/protocolmanager/Manager.h"

namespace Kivo::ProtocolManager {

// The accepted models, processor kind 0, file transfer, display and MIDI extension
// required, no features, the single-device port manager; then the working folder becomes
// the upload folder.
std::unique_ptr<CManager> CreateApplicationManager(Kivo::ProtocolManager::ICallback* callback, IProgress* progress,
                                                   const wxString& workingFolder);

}  // namespace Kivo::ProtocolManager
