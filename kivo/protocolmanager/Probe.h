#pragma once
// A probe opens one attached USB device of any model and kind, asks it for its protocol
// list and reports the outcome to its listener. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/event.h>

#include "kivo/protocol/ctrl/CtrlProtocol.h"

namespace Kivo::Port {
class CPortUSB;
class CPortUSBEvent;
class CPortUSBEventEx;
}  // namespace Kivo::Port
namespace Kivo::USB {
class CFactory;
struct SDeviceInfo;
}  // namespace Kivo::USB

namespace Kivo::ProtocolManager {

class CProbe;

// Probe results.
enum : int32_t {
    kProbeOk = 0,             // the protocol list arrived
    kProbeQueryFailed = 1,
    kProbeTimeout = 2,
    kProbeNotMain = 3,        // the interface's processor kind is not 0
    kProbeAccessDenied = 4,   // opened by another application
};

class IProbe {
public:
    virtual ~IProbe() = default;
    virtual void OnProbeResult(CProbe& probe, int32_t result) = 0;
    virtual void OnProbeClosed(CProbe& probe) = 0;
};

class CProbe : public wxEvtHandler, public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    enum EState : int32_t { kIdle = 0, kOpened = 1, kQuerying = 2, kFinished = 3, kDenied = 4 };

    // modelId -2 accepts any model. A port that cannot be created leaves the probe silent.
    CProbe(IProbe& listener, Kivo::USB::CFactory& factory, int32_t modelId);
    ~CProbe() override;

    // The copy of the device last seen, else the empty record.
    const Kivo::USB::SDeviceInfo& GetDeviceInfo() const;
    Kivo::Port::CPortUSB* GetPort() { return m_port.get(); }
    int32_t GetState() const { return m_state; }
    bool IsFinished() const { return m_state == kFinished || m_state == kDenied; }

    void SetCompatible(bool compatible) { m_compatible = compatible; }
    bool IsCompatible() const { return m_compatible; }
    void SetText(const wxString& text) { m_text = text; }
    const wxString& GetText() const { return m_text; }

    // Stops every report, for a probe that waits for its deletion.
    void Mute() { m_listener = nullptr; }

    void OnFinished(int32_t result) override;

private:
    void OnPortOpened(Kivo::Port::CPortUSBEvent& event);
    void OnPortClosed(Kivo::Port::CPortUSBEvent& event);
    void OnPortAccessDenied(Kivo::Port::CPortUSBEventEx& event);
    void Report(int32_t result);

    std::unique_ptr<Kivo::Port::CPortUSB> m_port;
    std::unique_ptr<Kivo::USB::SDeviceInfo> m_deviceInfo;
    std::unique_ptr<Kivo::Protocol::Ctrl::CCtrlProtocol> m_ctrl;
    std::unique_ptr<Kivo::USB::SDeviceInfo> m_rawInfo;
    int32_t m_state = kIdle;
    IProbe* m_listener;
    bool m_compatible = false;
    wxString m_text;
};

}  // namespace Kivo::ProtocolManager
