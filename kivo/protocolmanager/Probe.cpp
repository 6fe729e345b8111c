/*
 * Turns the events of one port into a single verdict for the listener. An opened port leads to a
 * protocol query, whose answer arrives in OnFinished and is copied into m_deviceInfo before the
 * report; a refused port is reported without a query. Closing returns the probe to idle but keeps
 * the device record.
 */
#include "kivo/protocolmanager/Probe.h"

#include "kivo/port/PortUSB.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"

namespace Kivo::ProtocolManager {

using namespace Kivo::Port;
using namespace Kivo::USB;

CProbe::CProbe(IProbe& listener, CFactory& factory, int32_t modelId) : m_listener(&listener)
{
    // Bound before the port exists, so that no event it sends is missed.
    Bind(EVT_PORT_USB_OPENED, &CProbe::OnPortOpened, this);
    Bind(EVT_PORT_USB_CLOSED, &CProbe::OnPortClosed, this);
    Bind(EVT_PORT_USB_ACCESS_DENIED, &CProbe::OnPortAccessDenied, this);
    try {
        m_port = std::make_unique<CPortUSB>(factory, CDeviceFilter(modelId, kAnyKind), this);
    } catch (const XUSBException&) {
        m_port.reset();
    }
}

CProbe::~CProbe()
{
    // The client works on the port by reference and must go before it.
    m_ctrl.reset();
    m_deviceInfo.reset();
    m_rawInfo.reset();
    m_port.reset();
}

const SDeviceInfo& CProbe::GetDeviceInfo() const
{
    return m_deviceInfo ? *m_deviceInfo : SDeviceInfo::Empty();
}

void CProbe::Report(int32_t result)
{
    if (m_listener)
        m_listener->OnProbeResult(*this, result);
}

void CProbe::OnPortOpened(CPortUSBEvent&)
{
    if (!m_port)
        return;
    m_state = kOpened;
    m_deviceInfo = std::make_unique<SDeviceInfo>();
    m_deviceInfo->Assign(m_port->GetDeviceInfo());
    if (m_deviceInfo->GetProcessorKind() != 0) {
        // Stays opened, so it is never listed.
        Report(kProbeNotMain);
        return;
    }
    // The old client is destroyed before the new one is created on the same port; assignment alone
    // would do it the other way round.
    m_ctrl.reset();
    m_ctrl = std::make_unique<Kivo::Protocol::Ctrl::CCtrlProtocol>(*m_port, this);
    // Set before the query, so that an immediate answer's kFinished is not overwritten.
    m_state = kQuerying;
    m_ctrl->QueryProtocols();
}

void CProbe::OnFinished(int32_t result)
{
    int32_t reported = kProbeQueryFailed;
    if (result == 0) {
        if (m_ctrl && m_deviceInfo)
            for (int id = 0; id < kProtocolCount; ++id) {
                m_deviceInfo->SetHasProtocol(id, m_ctrl->HasProtocol(id));
                m_deviceInfo->SetProtocolVersion(id, m_ctrl->GetProtocolVersion(id));
            }
        reported = kProbeOk;
    } else if (result == 1) {
        reported = kProbeTimeout;
    }
    // The client allows being destroyed inside its own call.
    m_ctrl.reset();
    // Failures count as finished too. The state is set before the report because the listener
    // lists only finished probes.
    m_state = kFinished;
    Report(reported);
}

void CProbe::OnPortClosed(CPortUSBEvent&)
{
    // A query still outstanding would otherwise report for a device that is gone.
    m_ctrl.reset();
    m_state = kIdle;
    if (m_listener)
        m_listener->OnProbeClosed(*this);
}

void CProbe::OnPortAccessDenied(CPortUSBEventEx& event)
{
    m_state = kDenied;
    // The device was not opened, so its record is built from the slot index alone.
    m_rawInfo = std::make_unique<SDeviceInfo>(static_cast<uint8_t>(event.GetDeviceIndex()));
    m_deviceInfo = std::make_unique<SDeviceInfo>();
    m_deviceInfo->Assign(*m_rawInfo);
    Report(kProbeAccessDenied);
}

}  // namespace Kivo::ProtocolManager
