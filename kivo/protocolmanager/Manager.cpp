/*
 * Runs queued work on the instrument and answers queries about the connection. Submit wraps an
 * entry in a queue, StartQueue gives that to a new runner, and the runner reports back through
 * OnError and OnFinished, which restores the idle state and tells the main frame or the active
 * feature. These steps share m_state, m_runner and the recorded error. The state must be set
 * before StartQueue, because the runner calls OnFinished from its own Run, which StartQueue
 * invokes.
 */
#include "kivo/protocolmanager/Manager.h"

#include <algorithm>

#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filestream/SharedConstants.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FTQueueEntries.h"
#include "kivo/protocolmanager/Notifyer.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/protocolmanager/PortManagerMulti.h"
#include "kivo/protocolmanager/TextMeasurer.h"
#include "kivo/protocolmanager/UIQueueEntries.h"
#include "kivo/usb/DeviceInfo.h"

namespace Kivo::ProtocolManager {

constinit CManager::CDummyNotifyer CManager::s_dummyNotifyer;

CManager::CManager(const Kivo::USB::CDeviceFilter& filter, uint32_t protocolMask, uint32_t featureMask,
                   Kivo::ProtocolManager::ICallback* callback, IProgress* progress, const SFileManagerConfig& settings,
                   int32_t portManagerKind)
    : m_progress(progress),
      m_callback(callback),
      m_settings(settings),
      m_fileCache(CreateFileCache(settings.m_cacheFolder, settings.m_cacheLimit)),
      m_featureHandler(std::make_unique<CFeatureHandler>(featureMask, this)),
      m_portManagerKind(portManagerKind),
      m_filter(filter),
      m_protocolMask(protocolMask),
      m_invalidate(std::make_unique<CInvalidate>(this))
{
    // The port manager goes last but one: making it starts the search, whose reports may
    // reach this object at once.
    if (portManagerKind == kSingleDevice)
        m_portManager = std::make_unique<CPortManager>(*this, m_filter);
    else if (portManagerKind == kMultiDevice)
        m_portManager = std::make_unique<CPortManagerMulti>(*this, m_filter);
    m_queueError = std::make_unique<SQueueError>();
}

CManager::~CManager()
{
    // The order is spelled out because reverse member order would destroy m_fileCache before
    // m_fileManager, which was made with a reference to that cache. Here the cache goes last.
    m_featureHandler.reset();
    DeleteClients();
    DeleteRunner();
    m_portManager.reset();
    m_queueError.reset();
    m_invalidate.reset();
    m_fileCache.reset();
}

void CManager::SetStatusText(const wxString& text)
{
    m_callback->OnStatusText(text, kStatusLine, 0);
}

void CManager::OnError(const wxString& text)
{
    m_callback->OnStatusText(text, kStatusLine, 0);
}

void CManager::ShowMessage(const wxString& message, const wxString& caption)
{
    Kivo::GetUserPrompt().MessageBox(message, caption, wxOK | wxICON_EXCLAMATION);
}

bool CManager::IsAvailable()
{
    return m_fileManager && m_fileManager->IsAvailable();
}

int32_t CManager::Submit(CFTBaseQueueEntry* raw, bool append)
{
    // Owned from the first line, so a refused entry is deleted too.
    std::unique_ptr<CFTBaseQueueEntry> entry(raw);
    if (!IsAvailable())
        return kNotConnected;
    // An appended entry executes inside this call, without a queue of its own, and is deleted on
    // return. The caller gets its GetResult, while a failing Execute leaves its text in
    // m_lastError for GetErrorText.
    if (append) {
        NoteDownloadPartition(*entry);
        if (entry->Execute() != 0)
            m_lastError = entry->GetDetails();
        return entry->GetResult();
    }
    auto queue = std::make_unique<CQueue>();
    // With mask 6 (file transfer and UI) the queue holds three steps: begin, the entry, end. With
    // mask 2 it holds the entry alone.
    if (m_protocolMask & kProtocolUI)
        queue->Push(std::make_unique<CUIReqBegin>(m_uiManager.get()));
    // Noted before the run starts: a step that fails to start is deleted inside Run.
    NoteDownloadPartition(*entry);
    queue->Push(std::move(entry));
    if (m_protocolMask & kProtocolUI)
        queue->Push(std::make_unique<CUIReqEnd>(m_uiManager.get()));
    // Set before the start: if the run ends inside StartQueue, OnFinished has already put the
    // state back to kIdle, and a later assignment would leave it at kRunning for good.
    m_state = kRunning;
    StartQueue(std::move(queue), false);
    // 0 says only that the run was started; its outcome arrives through OnFinished.
    return 0;
}

void CManager::StartQueue(std::unique_ptr<CQueue> queue, bool quiet)
{
    DeleteRunner();
    *m_queueError = SQueueError{};
    m_runner = std::make_unique<CQueueProcessor>(std::move(queue), this);
    // Announced before Run, or a run that ends at once would report idle first and busy
    // afterwards. A quiet run skips only this announcement, not the reports at its end.
    if (!quiet) {
        if (m_featureHandler->IsAnyActive())
            m_featureHandler->GetActiveFeature()->OnResume();
        else
            m_callback->OnBusy();
    }
    m_runner->Run();
}

void CManager::DeleteRunner()
{
    std::erase_if(m_retiredRunners, [](const auto& runner) { return !runner->IsBusy(); });
    if (m_runner) {
        m_runner->Abort();
        // Deleting a runner from inside its own entry's Execute would pull both out from
        // under that call.
        if (m_runner->IsBusy())
            m_retiredRunners.push_back(std::move(m_runner));
        else
            m_runner.reset();
    }
    // Lets the next run record its own first error.
    m_queueErrorRecorded = false;
}

void CManager::OnError(int32_t, const SQueueError& error)
{
    // Only the first error of a run is kept for the final message, so that follow-on errors do not
    // hide the cause. Later ones still reach the status line and the feature handler.
    if (!m_queueErrorRecorded) {
        *m_queueError = error;
        m_queueErrorRecorded = true;
    }
    m_callback->OnStatusText(error.m_text, kStatusLine, 0);
    m_featureHandler->ReportError(error);
}

void CManager::OnFinished(int32_t result)
{
    // The runner calls this from its own Run: keep it alive until that call has returned.
    std::unique_ptr<CQueueProcessor> finished = std::move(m_runner);
    // A copy, because a StartQueue reached from the callbacks below would overwrite *m_queueError
    // while its text is in use.
    const SQueueError error = *m_queueError;
    // m_runner is already empty here, so this only sweeps retired runners and resets the error
    // flag.
    DeleteRunner();

    int32_t mapped = kRunSucceeded;
    if (result == kQueueCancelled) {
        mapped = kRunCancelled;
    } else if (result == kQueueFailed) {
        mapped = kRunFailed;
        // StartQueue blanked the record, so both texts are empty when the run failed without
        // reporting an error; the file manager's own text is shown instead.
        if (error.m_details.empty() && error.m_title.empty())
            m_callback->ShowError(m_fileManager ? m_fileManager->GetErrorText() : wxString(), "Operation Failed");
        else
            m_callback->ShowError(error.m_details, error.m_title);
    }

    // Each branch returns to kIdle before its callback, so a command issued from there does not
    // find the manager busy. A closing run stops here: no recheck, no refresh and no idle report.
    switch (m_state) {
    case kSynchronising:
        m_state = kIdle;
        m_featureHandler->CreateFeatures(*this);
        m_callback->OnSynchronised(mapped);
        break;
    case kClosing:
        m_state = kIdle;
        ReportClosed();
        return;
    default:
        m_state = kIdle;
        break;
    }

    if (result == kQueueSucceeded)
        for (int32_t partition : m_downloadPartitions)
            RecheckDependents(partition);
    // Emptied after a failed or cancelled run too, so its partitions are not rechecked after the
    // next good one.
    m_downloadPartitions.clear();
    // Needs the idle state set above, as OnInvalidate refuses while busy. When the list is taken a
    // refresh has started, and idle is left for the end of that run to report.
    if (m_invalidate->Flush())
        return;
    // Creating the features or OnSynchronised may have started new work; reporting idle would then
    // be wrong.
    if (m_state != kIdle)
        return;
    if (m_featureHandler->IsAnyActive())
        m_featureHandler->GetActiveFeature()->OnProtocolManagerReady();
    else
        m_callback->OnIdle(mapped);
}

void CManager::ReportClosed()
{
    if (m_portManagerKind == kMultiDevice && m_releaseRequested) {
        // Cleared before the call, so one release request is answered once; a later close goes to
        // the main frame.
        m_releaseRequested = false;
        if (m_portManager)
            m_portManager->OnSessionClosed();
    } else {
        m_callback->OnClosed();
    }
}

void CManager::GetCacheInfo(SCacheInfo& info)
{
    if (m_fileManager) {
        m_fileManager->GetCacheInfo(info);
        return;
    }
    // Without a file manager the option comes from the settings and the figures from the cache, or
    // are empty and 0 when no cache could be made.
    info.m_cacheOption = m_settings.m_cacheOption;
    info.m_folder = m_fileCache ? m_fileCache->GetFolder() : wxString();
    info.m_currentSize = m_fileCache ? m_fileCache->GetCurrentSize() : 0;
    info.m_limit = m_fileCache ? m_fileCache->GetLimit() : 0;
}

void CManager::TakeLocalFiles(Kivo::FileManager::CLocalFileCollection& files)
{
    files = m_pendingLocalFiles;
    // The files are handed over once: a second call yields an empty collection.
    m_pendingLocalFiles.Clear();
}

wxString CManager::GetPartitionName(int32_t partition)
{
    if (!m_fileManager || partition < 0 || partition >= m_fileManager->GetPartitionCount())
        return {};
    return m_fileManager->GetPartitionConst(partition).GetName();
}

int32_t CManager::GetFileTransferVersion() const
{
    // Null when the manager was made with a kind other than 0 or 1.
    if (!m_portManager)
        return 0;
    return m_portManager->GetDeviceInfo().GetProtocolVersion(12);
}

int32_t CManager::CheckFreeSpace(const Kivo::FileManager::CLocalFileRef& file,
                                 const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t replace,
                                 SSpaceShortage& shortage)
{
    if (!m_fileManager)
        return kNotConnected;
    return m_fileManager->CheckSpaceForFile(file, location, replace, shortage);
}

void CManager::SetReservedPartition(int32_t partition)
{
    if (m_fileManager)
        m_fileManager->SetReservedPartition(partition);
}

void CManager::SetPartitionFlag(int32_t partition, uint8_t value)
{
    if (m_fileManager)
        m_fileManager->SetBankMode(partition, value != 0);
}

int32_t CManager::ReplaceFile(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                              const Kivo::FileManager::CLocalFileRef& file)
{
    return m_featureHandler->SubstituteWith(location, file);
}

void CManager::GetSupportedProductsText(wxString& text, int32_t mode, const std::vector<int32_t>& excluded,
                                        const wxString& extension)
{
    text.clear();
    for (uint32_t i = 0; i < m_filter.GetModelIdCount(); ++i) {
        const int32_t id = m_filter.GetModelId(i);
        if (std::find(excluded.begin(), excluded.end(), id) != excluded.end())
            continue;
        std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(id));
        if (!product)
            continue;
        if (!extension.empty()) {
            // A model without this partition is left out as well; a non-zero check result means
            // the extension is refused.
            const Kivo::Product::SPartition* samples = product->GetPartition("Samp Lib");
            if (!samples || samples->CheckFileExtension(extension) != 0)
                continue;
        }
        uint32_t lowest = 0;
        uint32_t recommended = 0;
        if (!Kivo::Product::GetModelVersionRange(id, lowest, recommended))
            continue;
        const wxString name = product->GetName();
        const int width = GetTextMeasurer().GetTextWidth(name);
        // Narrower names get more tabs: a width of 80 keeps two, 50 gets three (below 72 only),
        // and 20 gets five (below all three limits).
        wxString tabs = "\t\t";
        for (int limit : {72, 48, 24})
            if (width < limit)
                tabs += "\t";
        // Versions are held in hundredths: 125 prints as v1.25.
        if (mode == 1)
            text += wxString::Format(" %s%s v%.2f\t v%.2f\n", name, tabs, lowest / 100.0, recommended / 100.0);
        else
            text += wxString::Format(" %s%s v%.2f\n", name, tabs, lowest / 100.0);
    }
}

uint8_t CManager::GetPartitionFlagByte(int32_t partition, int32_t index)
{
    // 0 also stands for a missing file manager, so a caller cannot tell that from a byte with no
    // flags set.
    return m_fileManager ? m_fileManager->GetPartitionFlagByte(partition, index) : 0;
}

}  // namespace Kivo::ProtocolManager
