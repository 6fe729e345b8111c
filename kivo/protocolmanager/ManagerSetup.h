#pragma once
// The protocol manager as the application configures it after start-up.

#include <memory>

#include <wx/string.h>

#include "kivo/protocolmanager/Manager.h"
#include "kivo/usb/DeviceFilter.h"

namespace Kivo::ProtocolManager {

// What the application's protocol manager is made with: the accepted models with processor
// kind 0, file transfer, display and MIDI extension required, and its file manager settings.
// Tools that reach a real instrument use the same.
struct SApplicationManagerSetup {
    Kivo::USB::CDeviceFilter m_filter;
    uint32_t m_protocols = 0;
    SFileManagerConfig m_settings;
};
SApplicationManagerSetup GetApplicationManagerSetup();

// The manager of that setup with no features and the single-device port manager; then the
// working folder becomes the upload folder.
std::unique_ptr<CManager> CreateApplicationManager(Kivo::ProtocolManager::ICallback* callback, IProgress* progress,
                                                   const wxString& workingFolder);

}  // namespace Kivo::ProtocolManager
