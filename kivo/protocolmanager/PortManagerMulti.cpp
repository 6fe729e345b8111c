/*
 * Keeps a pool of probes on the attached devices and turns their reports into one connected
 * instrument. A report passes through OnProbeResult to Judge, which marks the probe, redraws the
 * list and starts the timer; Notify then connects the single compatible probe or shows the list.
 * OnSelect only stores the user's pick, which Notify connects once OnSessionClosed has started the
 * timer again. m_current and m_currentInfo survive an unplug until DropDevice, so that a returning
 * instrument can be recognised.
 */
#include "kivo/protocolmanager/PortManagerMulti.h"

#include <algorithm>
#include <utility>

#include "kivo/app/Clock.h"
#include "kivo/port/PortUSB.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"

namespace Kivo::ProtocolManager {

using namespace Kivo::Port;
using namespace Kivo::USB;

CPortManagerMulti::CPortManagerMulti(IPortManager& manager, const CDeviceFilter& filter)
    : m_manager(manager), m_filter(std::make_unique<CDeviceFilter>(filter))
{
    m_factory = std::make_unique<CFactory>(this, -1);
    m_timer = GetClock().CreateTimer([this] { Notify(); });
    m_dialog = CreateProbeListView("Connect Instrument");
    m_dialog->SetListener(this);
    TopUp();
}

CPortManagerMulti::~CPortManagerMulti()
{
    // The timer goes first so that Notify cannot run during destruction; the probes and the
    // placeholder go before the factory their ports were created on.
    m_timer.reset();
    m_current = nullptr;
    m_requested = -1;
    m_currentInfo.reset();
    m_probes.clear();
    m_retired.clear();
    m_placeholder.reset();
    m_factory.reset();
    m_dialog->SetListener(nullptr);
    m_dialog.reset();
}

Kivo::Port::CPortUSB* CPortManagerMulti::GetPort()
{
    if (m_current)
        return m_current->GetPort();
    // Stands in while nothing is connected; it never opens a device.
    if (!m_placeholder)
        m_placeholder = std::make_unique<CPortUSB>(*m_factory, nullptr);
    return m_placeholder.get();
}

const SDeviceInfo& CPortManagerMulti::GetDeviceInfo() const
{
    return m_current ? m_current->GetDeviceInfo() : SDeviceInfo::Empty();
}

void CPortManagerMulti::TopUp()
{
    // Probes take any model, so that an unsuitable device can still be listed with its reason.
    while (m_probes.size() < kPoolSize)
        m_probes.push_back(std::make_unique<CProbe>(*this, *m_factory, kAnyModel));
}

void CPortManagerMulti::Retire(std::vector<std::unique_ptr<CProbe>>::iterator first,
                               std::vector<std::unique_ptr<CProbe>>::iterator last)
{
    std::vector<std::unique_ptr<CProbe>> gone;
    // Muted first, so that nothing is reported during deletion. The reporting probe has its own
    // handler on the stack and must outlive it.
    for (auto it = first; it != last; ++it) {
        (*it)->Mute();
        // Deleting one at once frees its device for the probes made next.
        (it->get() == m_reporting ? m_retired : gone).push_back(std::move(*it));
    }
    // The moved-from entries are null, so they leave the list before the probes' destructors run.
    m_probes.erase(first, last);
    gone.clear();
    if (!m_retired.empty() && !m_deletePosted) {
        m_deletePosted = true;
        CallAfter(&CPortManagerMulti::DeleteRetired);
    }
}

void CPortManagerMulti::RetireAllBut(const CProbe* keep)
{
    auto kept = std::stable_partition(m_probes.begin(), m_probes.end(),
                                      [keep](const std::unique_ptr<CProbe>& p) { return p.get() == keep; });
    Retire(kept, m_probes.end());
}

void CPortManagerMulti::DeleteRetired()
{
    m_deletePosted = false;
    m_retired.clear();
}

void CPortManagerMulti::ShowDeviceList()
{
    // The other devices are released and probed afresh; their reports fill the rows while the
    // modal list runs.
    RetireAllBut(m_current);
    TopUp();
    m_dialog->ShowListModal();
}

void CPortManagerMulti::OnSessionClosed()
{
    // There is one timer and one pending action, so this replaces a choice still waiting.
    m_pending = kConnectRequested;
    m_timer->StartOnce(kConnectDelayMs);
}

void CPortManagerMulti::DropDevice()
{
    if (!m_current)
        return;
    CProbe* dropped = m_current;
    if (CPortUSB* port = dropped->GetPort())
        port->Close();
    // Reported once: an unplugged instrument was already reported gone.
    if (!m_currentGone)
        m_manager.OnDisconnected();
    // Looked up only now: if closing the port reports at once, OnProbeClosed has run TopUp, and an
    // earlier iterator could be invalid.
    auto it = std::find_if(m_probes.begin(), m_probes.end(),
                           [dropped](const std::unique_ptr<CProbe>& p) { return p.get() == dropped; });
    if (it != m_probes.end())
        Retire(it, it + 1);
    m_current = nullptr;
    m_currentInfo.reset();
    RefreshRows();
}

bool CPortManagerMulti::IsModelAccepted(int32_t modelId) const
{
    // An empty filter accepts nothing; a single kAnyModel entry accepts every model.
    for (uint32_t i = 0; i < m_filter->GetModelIdCount(); ++i) {
        const int32_t id = m_filter->GetModelId(i);
        if (id == kAnyModel || id == modelId)
            return true;
    }
    return false;
}

void CPortManagerMulti::OnProbeResult(CProbe& probe, int32_t result)
{
    // Marks the probe so that Retire postpones its deletion; the former mark is put back in case
    // this report runs inside another.
    CProbe* const outer = std::exchange(m_reporting, &probe);
    Judge(probe, result);
    m_reporting = outer;
}

void CPortManagerMulti::Judge(CProbe& probe, int32_t result)
{
    const SDeviceInfo& info = probe.GetDeviceInfo();
    bool compatible = false;
    wxString verdict;
    if (probe.IsFinished() && result == kProbeOk) {
        // The reasons add up: a wrong model with an old driver gets both sentences.
        verdict = "Incompatible: ";
        compatible = true;
        if (!IsModelAccepted(info.GetModelId())) {
            verdict += " Product does not match.";
            compatible = false;
        }
        if (info.IsDriverTooOld()) {
            verdict += " USB driver is too old.";
            compatible = false;
        }
        if (info.GetProcessorKind() != 0) {
            verdict += " Interface type is unknown.";
            compatible = false;
        }
    } else if (result == kProbeTimeout) {
        verdict = "Error: Probe timeout";
    } else if (result == kProbeNotMain) {
        verdict = "Error: Unknown interface";
    } else if (result == kProbeAccessDenied) {
        verdict = "Error: Device opened by another application";
    } else {
        verdict = "Error: Unknown error";
    }
    probe.SetCompatible(compatible);
    if (!compatible)
        probe.SetText(verdict);
    RefreshRows();

    // Without a current instrument, results at 0, 200 and 400 ms lead to one choice at about 900
    // ms. With one, even unplugged, only a matching device gets past this point to Connect.
    if (!m_currentInfo || m_dialog->IsListShown()) {
        m_pending = kChoose;
        m_timer->StartOnce(kChooseDelayMs);
        return;
    }
    // The connected instrument came back (switched off and on): take it again.
    if (info.GetModelId() == m_currentInfo->GetModelId() &&
        info.GetSerialNumber() == m_currentInfo->GetSerialNumber())
        Connect(probe);
}

void CPortManagerMulti::OnProbeClosed(CProbe& probe)
{
    RefreshRows();
    // m_current stays set here. Connect had left one probe, so TopUp adds fresh ones that can find
    // the instrument when it returns.
    if (&probe == m_current && !m_currentGone) {
        m_currentGone = true;
        CProbe* const outer = std::exchange(m_reporting, &probe);
        m_manager.OnDisconnected();
        TopUp();
        m_reporting = outer;
    }
}

void CPortManagerMulti::Notify()
{
    const int32_t pending = m_pending;
    // Cleared before acting, because the modal list runs an event loop in which a new action may
    // be set.
    m_pending = kNone;
    if (pending == kChoose) {
        if (m_dialog->IsListShown())
            return;
        CProbe* only = nullptr;
        int compatible = 0;
        for (const auto& probe : m_probes)
            if (probe->IsFinished() && probe->IsCompatible()) {
                only = probe.get();
                ++compatible;
            }
        if (compatible == 1)
            Connect(*only);
        else
            m_dialog->ShowListModal();
    } else if (pending == kConnectRequested) {
        for (const auto& probe : m_probes)
            if (probe->IsFinished() && probe->GetDeviceInfo().GetDeviceIndex() == m_requested) {
                m_requested = -1;
                // Connect changes m_probes, so the loop must end here. Without a match m_requested
                // is kept and nothing is connected.
                Connect(*probe);
                return;
            }
    }
}

void CPortManagerMulti::Connect(CProbe& probe)
{
    m_dialog->HideList();
    // When the current probe itself reopened, dropping it would retire the very probe to connect.
    if (&probe != m_current)
        DropDevice();
    RetireAllBut(&probe);
    m_current = &probe;
    m_currentGone = false;
    // A full copy, protocol table included.
    m_currentInfo = std::make_unique<SDeviceInfo>(probe.GetDeviceInfo());
    // Comes last, so that GetPort and GetDeviceInfo already answer for the new instrument.
    m_manager.OnConnected();
}

void CPortManagerMulti::OnSelect(int32_t deviceIndex)
{
    // While an instrument is connected OnCancel does nothing, so picking it again keeps the
    // session.
    if (deviceIndex == GetDeviceInfo().GetDeviceIndex()) {
        OnCancel();
        return;
    }
    m_requested = deviceIndex;
    m_manager.RequestDisconnect();
}

void CPortManagerMulti::OnCancel()
{
    // Probing stops until the list is asked for again.
    if (!m_current)
        Retire(m_probes.begin(), m_probes.end());
}

wxString CPortManagerMulti::RowLabel(CProbe& probe)
{
    CPortUSB* port = probe.GetPort();
    if (!port || !port->IsConnected())
        return probe.GetText();
    const SDeviceInfo& info = probe.GetDeviceInfo();
    // The version is in hundredths, and an odd one also shows its build: 152 gives v1.52, 153 with
    // build 7 gives v1.53 b7.
    wxString version = wxString::Format("v%.2f", info.GetVersion() / 100.0);
    if (info.GetVersion() % 2 != 0)
        version += wxString::Format(" b%d", static_cast<int>(info.GetBuild()));
    wxString label = wxString::Format("%s (%s)", info.GetProductName(), version);
    if (!probe.IsCompatible())
        label += " " + probe.GetText();
    return label;
}

void CPortManagerMulti::RefreshRows()
{
    m_dialog->ClearRows();
    for (const auto& probe : m_probes) {
        if (!probe->IsFinished())
            continue;
        SProbeRow row;
        row.m_deviceIndex = probe->GetDeviceInfo().GetDeviceIndex();
        row.m_current = probe.get() == m_current;
        row.m_compatible = probe->IsCompatible();
        row.m_label = RowLabel(*probe);
        m_dialog->AddRow(row);
    }
}

}  // namespace Kivo::ProtocolManager
