#pragma once
// The port manager that probes every attached device: takes the one compatible instrument
// by itself, or lists every device in the device-selection list and connects the one the
// user picks. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>

#include "kivo/protocolmanager/PortManagerBase.h"
#include "kivo/protocolmanager/Probe.h"
#include "kivo/protocolmanager/ProbeDialog.h"

namespace Kivo {
class ITimer;
}
namespace Kivo::USB {
class CDeviceFilter;
class CFactory;
}  // namespace Kivo::USB

namespace Kivo::ProtocolManager {

class CPortManagerMulti : public wxEvtHandler, public CPortManagerBase, public IProbe, public IProbeDialog {
public:
    static constexpr size_t kPoolSize = 10;
    static constexpr int kChooseDelayMs = 500;   // after the last probe result
    static constexpr int kConnectDelayMs = 50;   // after the old session closed

    // The factory's backend comes from the installed provider; the list from the installed
    // list factory.
    CPortManagerMulti(IPortManager& manager, const Kivo::USB::CDeviceFilter& filter);
    ~CPortManagerMulti() override;

    Kivo::Port::CPortUSB* GetPort() override;
    const Kivo::USB::SDeviceInfo& GetDeviceInfo() const override;
    void ShowDeviceList() override;
    void OnSessionClosed() override;
    void DropDevice() override;

    void OnProbeResult(CProbe& probe, int32_t result) override;
    void OnProbeClosed(CProbe& probe) override;
    void OnSelect(int32_t deviceIndex) override;
    void OnCancel() override;

    Kivo::USB::CFactory& GetFactory() { return *m_factory; }
    size_t GetProbeCount() const { return m_probes.size(); }
    int32_t GetRequested() const { return m_requested; }

private:
    enum EPending : int32_t { kNone = 0, kChoose = 1, kConnectRequested = 2 };

    void Judge(CProbe& probe, int32_t result);
    void Notify();
    void TopUp();
    void Connect(CProbe& probe);
    void RefreshRows();
    // Takes probes out of the list and deletes them; the probe whose report is running is
    // deleted after the current event.
    void Retire(std::vector<std::unique_ptr<CProbe>>::iterator first,
                std::vector<std::unique_ptr<CProbe>>::iterator last);
    void RetireAllBut(const CProbe* keep);
    void DeleteRetired();
    bool IsModelAccepted(int32_t modelId) const;
    static wxString RowLabel(CProbe& probe);

    int32_t m_pending = kNone;
    IPortManager& m_manager;
    std::unique_ptr<Kivo::USB::CFactory> m_factory;
    std::vector<std::unique_ptr<CProbe>> m_probes;
    std::unique_ptr<Kivo::USB::CDeviceFilter> m_filter;
    CProbe* m_current = nullptr;
    std::unique_ptr<IProbeListView> m_dialog;
    int32_t m_requested = -1;
    std::unique_ptr<Kivo::USB::SDeviceInfo> m_currentInfo;
    std::unique_ptr<Kivo::ITimer> m_timer;
    std::unique_ptr<Kivo::Port::CPortUSB> m_placeholder;
    std::vector<std::unique_ptr<CProbe>> m_retired;
    bool m_deletePosted = false;
    CProbe* m_reporting = nullptr;  // the probe inside OnProbeResult or OnProbeClosed
    bool m_currentGone = false;     // the current probe's closing was reported
};

}  // namespace Kivo::ProtocolManager
