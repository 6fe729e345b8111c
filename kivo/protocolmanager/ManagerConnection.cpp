// The connection: accepting or refusing an instrument, synchronising, closing the link
// and tearing down what a connection made.
#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/port/PortUSB.h"
#include "kivo/product/Check.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/Notifyer.h"
#include "kivo/protocolmanager/UIQueueEntries.h"
#include "kivo/usb/DeviceInfo.h"
#include "tumo/protocol/FileTransfer.h"

namespace Kivo::ProtocolManager {

namespace {

// The numbers under which the device information lists its protocols, used for both HasProtocol()
// and GetProtocolVersion().
constexpr int kProtocolIdFileTransfer = 12;
constexpr int kProtocolIdUI = 6;
constexpr int kProtocolIdMIDIX = 13;
constexpr int kProtocolIdInstrCtrl = 10;
// These two only shape the messages and decide whether the file manager is told a version.
// Acceptance lies with IsVersionSupported(), so both must be kept in step with it.
constexpr int32_t kNewestFileTransfer = 10;
constexpr int32_t kOldestFileTransfer = 3;

wxString VisitMaker()
{
    return "\n\nPlease visit " + Kivo::Product::kMakerWebAddress + " for the latest software updates.";
}

}  // namespace

void CManager::OnConnected()
{
    m_invalidate->Clear();
    const Kivo::USB::SDeviceInfo& info = m_portManager->GetDeviceInfo();
    Kivo::Product::SCaps caps;
    caps.m_modelId = info.GetModelId();
    caps.m_osVersion = info.GetVersion();
    caps.m_build = info.GetBuild();
    caps.m_ftVersion = static_cast<uint32_t>(info.GetProtocolVersion(kProtocolIdFileTransfer));
    caps.m_keyboardVariant = info.GetKeyboardVariant();
    // The product has to be set before CheckProtocols(), because CheckFileTransfer() takes the
    // naming rule and the converter from the current product.
    const int answer = Kivo::Product::SetCurrentProduct(caps);
    if (answer != 0) {
        wxString message;
        if (answer == 1)
            message = "Connected product is not supported. Please check about box for supported products.";
        else if (answer == 2)
            message = wxString::Format(
                "The OS version of the connected %s is not supported.\n\nPlease check about box for supported OS "
                "versions.",
                info.GetProductName());
        else
            message = "Unable to connect product. Unknown error.";
        m_progress->ShowError(message + VisitMaker(), "Product Not Supported");
        RejectDevice(ERejected::kIdentity);
        return;
    }
    if (!CheckProtocols()) {
        RejectDevice(ERejected::kIdentity);
        return;
    }
    // The version is held in hundredths, and an odd one also gets its build number: 113 with build
    // 7 reads "v1.13 b7", while 112 reads just "v1.12".
    wxString text = wxString::Format("Connected to %s v%.02f", info.GetProductName(), info.GetVersion() / 100.0);
    if (info.GetVersion() % 2 != 0)
        text += wxString::Format(" b%d", int(info.GetBuild()));
    m_callback->OnStatusText(text, kStatusConnection, 0);
    m_callback->OnStatusText("Synchronizing...", kStatusLine, 0);
    Synchronise();
}

// Adds its complaint to message and clears result, but never sets result to true, so a failure
// noted by the caller stays.
void CManager::CheckFileTransfer(const Kivo::USB::SDeviceInfo& info, wxString& message, bool& result)
{
    if (!info.HasProtocol(kProtocolIdFileTransfer)) {
        message += "FileTransfer protocol is not supported.\n";
        result = false;
        return;
    }
    const int32_t version = info.GetProtocolVersion(kProtocolIdFileTransfer);
    // A negative version is caught before the cast, which would turn it into a huge unsigned
    // number.
    if (version < 0 || !Tumo::Protocol::FileTransfer::IsVersionSupported(uint32_t(version))) {
        message += wxString::Format("FileTransfer protocol v%d (or minimum V%d) is required, v%d was found.\n",
                                    kNewestFileTransfer, kOldestFileTransfer, version);
        // Above 10 the program is the older side, otherwise the instrument is: version 11 blames
        // the Sound Manager, version 2 the instrument OS.
        message += version > kNewestFileTransfer ? "(Vask Sound Manager seems outdated)\n"
                                                 : "(Vask instrument OS seems outdated)\n";
        result = false;
        return;
    }
    // Reset on its own line, so the old file manager is gone before a new one is made on the same
    // port. A plain assignment would build the new one first and have both alive for a moment.
    m_fileManager.reset();
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    m_settings.m_uniqueNames = product->UsesUniqueFileNames();
    if (m_fileCache)
        m_fileManager = CreateFileManager(*m_portManager->GetPort(), &m_settings, *m_fileCache);
    if (m_fileManager) {
        m_fileManager->SetConverter(product->GetConvert());
        m_fileManager->SetBackChannel(this);
        m_fileManager->SetListener(this);
        // m_uploadFolder belongs to the manager and survives DeleteClients(), so each new file
        // manager is given the remembered folder again.
        m_fileManager->SetUploadFolder(m_uploadFolder);
        if (version != kNewestFileTransfer)
            m_fileManager->SetFileTransferVersion(version);
    }
    m_notifyer.reset();
    m_notifyer = std::make_unique<CNotifyer>(m_progress);
}

// Checks each protocol in the mask and makes its client at once. It does not stop at the first
// failure, so the message lists all that is missing; clients already made by then are removed by
// RejectDevice().
bool CManager::CheckProtocols()
{
    const Kivo::USB::SDeviceInfo& info = m_portManager->GetDeviceInfo();
    Tumo::Port::CPortUSBBase& port = *m_portManager->GetPort();
    wxString message = wxString::Format("The connected %s (v%.2f) does not support required protocols:\n\n",
                                        info.GetProductName(), info.GetVersion() / 100.0);
    bool result = true;
    if (m_protocolMask & kProtocolFileTransfer)
        CheckFileTransfer(info, message, result);
    if (m_protocolMask & kProtocolUI) {
        if (!info.HasProtocol(kProtocolIdUI)) {
            message += "UI Protocol is not supported";
            result = false;
        } else if (info.GetProtocolVersion(kProtocolIdUI) != 1) {
            message += wxString::Format("UI protocol v%d is required, v%d was found.\n", 1,
                                        info.GetProtocolVersion(kProtocolIdUI));
            result = false;
        } else {
            m_uiManager.reset();
            m_uiManager = std::make_unique<Kivo::UIManager::CUIManager>(port);
            m_uiManager->SetCallback(this);
        }
    }
    if (m_protocolMask & kProtocolMIDIX) {
        if (!info.HasProtocol(kProtocolIdMIDIX)) {
            message += "MIDIX protocol is not supported.\n";
            result = false;
        } else if (info.GetProtocolVersion(kProtocolIdMIDIX) != 0) {
            message += wxString::Format("MIDIX protocol v%d is required, v%d was found.\n", 0,
                                        info.GetProtocolVersion(kProtocolIdMIDIX));
            result = false;
        } else {
            m_midix.reset();
            m_midix = std::make_unique<Kivo::Protocol::MIDIX::CMIDIX>(port, static_cast<IMIDIX*>(this));
        }
    }
    if (m_protocolMask & kProtocolInstrCtrl) {
        const int32_t version = info.GetProtocolVersion(kProtocolIdInstrCtrl);
        if (!info.HasProtocol(kProtocolIdInstrCtrl)) {
            // The version was read before this test, but it is only used once the protocol is
            // known to be present. Versions 2 and 3 are both accepted, and the client is told
            // which one it talks to.
            message += "Instrument Protocol is not supported";
            result = false;
        } else if (version < 2 || version > 3) {
            message += wxString::Format("Instrument Protocol v%d is not supported", version);
            result = false;
        } else {
            m_instrCtrl.reset();
            m_instrCtrl = std::make_unique<Kivo::Protocol::InstrCtrl::CInstrCtrl>(port, version,
                                                                                 static_cast<IInstrCtrl*>(this));
        }
    }
    if (!result)
        m_callback->OnProtocolsNotSupported(message + VisitMaker());
    return result;
}

// Queues the opening dialogue with the instrument. The callbacks below move it on through
// RunIfWaitingFor(), each naming the step it answers, so an answer that comes at another time does
// not advance the queue.
void CManager::Synchronise()
{
    auto queue = std::make_unique<CQueue>();
    Kivo::UIManager::ICommand* ui = m_uiManager.get();
    IFileManager* fm = m_fileManager.get();
    if (m_protocolMask & kProtocolUI) {
        queue->Push(std::make_unique<CUIReqInfo>(ui));
        queue->Push(std::make_unique<CUIReqBegin>(ui));
        queue->Push(std::make_unique<CUIReqText>(ui, "Synchronizing..."));
    }
    if (m_protocolMask & kProtocolFileTransfer) {
        // The partition list and the content version come first: an instrument with an unsupported
        // layout is rejected in OnContentVersion() before invalidate messages are enabled or
        // states requested.
        queue->Push(std::make_unique<CFTReqPartList>(fm));
        queue->Push(std::make_unique<CFTQryContentVersion>(fm));
        queue->Push(std::make_unique<CFTReqInvalidateEnable>(fm, true));
        queue->Push(std::make_unique<CFTReqPartStates>(fm));
    }
    if (m_protocolMask & kProtocolInstrCtrl)
        queue->Push(std::make_unique<CInstrCtrlEnable>(m_instrCtrl.get(), true));
    if (m_protocolMask & kProtocolMIDIX)
        queue->Push(std::make_unique<CMIDIXEnable>(m_midix.get(), true));
    if (m_protocolMask & kProtocolUI)
        queue->Push(std::make_unique<CUIReqEnd>(ui));
    m_state = kSynchronising;
    StartQueue(std::move(queue), false);
}

void CManager::OnContentChanged()
{
    if (m_state != kSynchronising || !m_fileManager)
        return;
    // The product takes in the new list before the callback runs, so a listener that asks the
    // product already gets the connected instrument's partitions.
    Kivo::Product::GetCurrentProduct()->OnPartitionList(m_fileManager->GetPartitionList());
    m_callback->OnContentChanged();
    RunIfWaitingFor<CFTReqPartList>();
}

void CManager::OnContentVersion(int32_t version)
{
    if (m_state != kSynchronising)
        return;
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    product->SetContentVersion(version);
    if (product->IsContentVersionSupported(version)) {
        RunIfWaitingFor<CFTQryContentVersion>();
        return;
    }
    // The queue is not moved on in this case. It stays at the version step until RejectDevice()
    // tears it down.
    ShowMessage("Your version of Vask Sound Manager cannot handle the content layout of the connected Vask "
                "instrument.\n\nPlease upgrade Vask Sound Manager by visiting " +
                    Kivo::Product::kMakerWebAddress + ".",
                "Vask Sound Manager Is Outdated");
    RejectDevice(ERejected::kContent);
}

void CManager::OnExtra()
{
    // The content version reaches the back channel; nothing to do here without it.
}

void CManager::OnInfo(int32_t, uint32_t, const Kivo::Protocol::UI::SDisplay*)
{
    if ((m_protocolMask & kProtocolUI) && m_state == kSynchronising)
        RunIfWaitingFor<CUIReqInfo>();
}

void CManager::OnBegin(int32_t)
{
    // Unlike OnInfo(), there is no test for kSynchronising, because FollowPartitions() also queues
    // a begin and an end outside of synchronising.
    if (m_protocolMask & kProtocolUI)
        RunIfWaitingFor<CUIReqBegin>();
}

void CManager::OnEnd(int32_t)
{
    if (m_protocolMask & kProtocolUI)
        RunIfWaitingFor<CUIReqEnd>();
}

void CManager::OnResult(int32_t code)
{
    if (!(m_protocolMask & kProtocolMIDIX))
        return;
    if (code != 0)
        m_callback->OnStatusText("Failed to enable MIDIX", kStatusLine, 0);
    // Runs after a failure too. The error is only shown in the status line, so an instrument that
    // refuses this step does not hold up the rest of the queue.
    RunIfWaitingFor<CMIDIXEnable>();
}

void CManager::OnResult(int32_t code, const wxString& text)
{
    if (!(m_protocolMask & kProtocolInstrCtrl))
        return;
    if (code != 0)
        m_callback->OnStatusText(text, kStatusLine, 0);
    RunIfWaitingFor<CInstrCtrlEnable>();
}

bool CManager::IsPortConnected()
{
    Kivo::Port::CPortUSB* port = m_portManager ? m_portManager->GetPort() : nullptr;
    return port && port->IsConnected();
}

// Returns 0 when the link is closed already or its closing has started, and kCloseBusy when work
// is still under way. In the last case nothing is changed, and the caller may try again later.
int32_t CManager::CloseLink(bool tellIfBusy)
{
    if (!IsPortConnected()) {
        ReportClosed();
        return 0;
    }
    if (m_state != kIdle) {
        if (tellIfBusy)
            Kivo::GetUserPrompt().MessageBox("There is an operation in progress. Please cancel this before quitting.",
                                             "Operation In Progress", wxOK | wxICON_EXCLAMATION);
        return kCloseBusy;
    }
    auto queue = std::make_unique<CQueue>();
    // Each client is tested besides the mask, since a port can be connected while its clients have
    // not been made or are already deleted.
    if ((m_protocolMask & kProtocolUI) && m_uiManager)
        queue->Push(std::make_unique<CUIShutdownNoAck>(m_uiManager.get()));
    if ((m_protocolMask & kProtocolInstrCtrl) && m_instrCtrl)
        queue->Push(std::make_unique<CInstrCtrlEnable>(m_instrCtrl.get(), false));
    if ((m_protocolMask & kProtocolMIDIX) && m_midix)
        queue->Push(std::make_unique<CMIDIXEnable>(m_midix.get(), false));
    if ((m_protocolMask & kProtocolFileTransfer) && m_fileManager)
        queue->Push(std::make_unique<CFTReqInvalidateEnable>(m_fileManager.get(), false));
    // From here on commands that need kIdle are refused, so none can start its own queue between
    // the shutdown steps.
    m_state = kClosing;
    StartQueue(std::move(queue), false);
    return 0;
}

int CManager::RequestDisconnect()
{
    // Set before the call, because CloseLink() may report the closed link before it returns. A
    // refusal takes the request back, so a later disconnect is not mistaken for the one asked for
    // here.
    m_releaseRequested = true;
    const int32_t code = CloseLink();
    if (code != 0)
        m_releaseRequested = false;
    return code;
}

// Brings the manager back to its unconnected state. The clients are gone before the callback runs,
// so a listener that calls a command from there meets no file manager of the lost instrument.
void CManager::OnDisconnected()
{
    m_state = kIdle;
    DeleteClients();
    DeleteRunner();
    m_downloadPartitions.clear();
    m_callback->OnStatusText("Not connected", kStatusConnection, 0);
    m_callback->OnDisconnected();
    m_invalidate->Clear();
    m_featureHandler->CancelActive();
}

void CManager::DeleteClients()
{
    m_invalidate->Clear();
    m_fileManager.reset();
    m_notifyer.reset();
    m_uiManager.reset();
    m_instrCtrl.reset();
    m_midix.reset();
}

void CManager::RejectDevice(ERejected what)
{
    // Tear down first, so the next device meets no clients of this one.
    if (what == ERejected::kContent) {
        // A content rejection comes after the connection was announced and synchronising began, so
        // the state, the status text and the listeners need the full disconnect. An identity
        // rejection happens before that, and removing the runner and clients is enough.
        OnDisconnected();
    } else {
        DeleteRunner();
        DeleteClients();
    }
    if (!m_portManager)
        return;
    // With several devices the user picks again from the list; otherwise the port goes on to the
    // next device by itself.
    if (m_portManagerKind == kMultiDevice) {
        m_portManager->DropDevice();
        m_portManager->ShowDeviceList();
    } else if (Kivo::Port::CPortUSB* port = m_portManager->GetPort()) {
        port->OpenNextDevice();
    }
}

}  // namespace Kivo::ProtocolManager
