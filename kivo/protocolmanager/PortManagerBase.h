#pragma once
// The protocol manager's view of a port manager, and what a port manager reports back.

#include <wx/string.h>

namespace Kivo::Port {
class CPortUSB;
}
namespace Kivo::USB {
struct SDeviceInfo;
}

namespace Kivo::ProtocolManager {

class CPortManagerBase {
public:
    virtual ~CPortManagerBase() = default;
    // The port the protocol clients are created on, or null.
    virtual Kivo::Port::CPortUSB* GetPort() = 0;
    // The current instrument's record; the empty record when there is none.
    virtual const Kivo::USB::SDeviceInfo& GetDeviceInfo() const = 0;
    virtual void ShowDeviceList() {}
    virtual void OnSessionClosed() {}
    virtual void DropDevice() {}
};

// Implemented by the protocol manager. GUI thread.
class IPortManager {
public:
    virtual ~IPortManager() = default;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected() = 0;
    // A USB error text for the status display.
    virtual void OnError(const wxString& text) = 0;
    // A modal message box with an exclamation icon.
    virtual void ShowMessage(const wxString& message, const wxString& caption) = 0;
    virtual int RequestDisconnect() { return 0; }
};

}  // namespace Kivo::ProtocolManager
