#pragma once
// The port manager for one device: owns the USB factory and port, asks each opened
// instrument which protocols it speaks, and tells the protocol manager when an instrument
// is ready, went away, or something failed. GUI thread only.

#include <memory>

#include <wx/event.h>

#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "kivo/protocolmanager/PortManagerBase.h"

namespace Kivo::Port {
class CPortUSBEvent;
class CPortUSBEventEx;
}  // namespace Kivo::Port
namespace Kivo::USB {
class CDeviceFilter;
class CEvent;
class CFactory;
class IUsbBackend;
}  // namespace Kivo::USB

namespace Kivo::ProtocolManager {

class CPortManager : public wxEvtHandler, public CPortManagerBase, public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    // The factory's backend comes from the installed provider.
    CPortManager(IPortManager& manager, const Kivo::USB::CDeviceFilter& filter);
    CPortManager(IPortManager& manager, const Kivo::USB::CDeviceFilter& filter,
                 std::unique_ptr<Kivo::USB::IUsbBackend> backend);
    ~CPortManager() override;

    Kivo::Port::CPortUSB* GetPort() override { return m_port.get(); }
    const Kivo::USB::SDeviceInfo& GetDeviceInfo() const override;
    Kivo::USB::CFactory& GetFactory() { return *m_factory; }

    void OnFinished(int32_t result) override;

private:
    void Init(const Kivo::USB::CDeviceFilter& filter);
    void OnPortOpened(Kivo::Port::CPortUSBEvent& event);
    void OnPortClosed(Kivo::Port::CPortUSBEvent& event);
    void OnPortError(Kivo::Port::CPortUSBEvent& event);
    void OnPortAccessDenied(Kivo::Port::CPortUSBEventEx& event);
    void OnUSBError(Kivo::USB::CEvent& event);

    IPortManager& m_manager;
    std::unique_ptr<Kivo::USB::CFactory> m_factory;
    std::unique_ptr<Kivo::Port::CPortUSB> m_port;
    std::unique_ptr<Kivo::USB::SDeviceInfo> m_deviceInfo;
    std::unique_ptr<Kivo::Protocol::Ctrl::CCtrlProtocol> m_ctrl;
};

}  // namespace Kivo::ProtocolManager
