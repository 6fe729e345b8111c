/*
 * Sets up and tears down the shared manager state, and handles what works on it directly: cache
 * settings, the listener slot, update brackets, and the client's connection, error and
 * invalidation events. Synchronisation replies go on to m_sync and a failed run is closed through
 * m_executor. An update goes from BeginUpdate to either EndUpdate or CancelUpdate, and m_updating
 * together with m_requestState decides whether each of them may touch the models.
 */
#include "kivo/filemanager/manager/FileManager.h"

#include <algorithm>
#include <limits>

#include <wx/filename.h>

#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/util/DownloadChecks.h"

namespace Kivo::FileManager {

// Delegates so that both constructors share one setup path. The lambda holds the port by
// reference, which only has to last until the other constructor has called it.
CFileManager::CFileManager(Tumo::Port::CPortBase& port, const SFileManagerConfig& config, CFileCache* cache)
    : CFileManager([&port](IFileTransfer& listener) { return CreateFileTransferClient(port, listener); }, config,
                   cache)
{
}

CFileManager::CFileManager(const TClientMaker& makeClient, const SFileManagerConfig& config, CFileCache* cache)
    : m_settings(config),
      m_converter(Kivo::FileStream::IConvert::GetDefault()),
      m_commandRef(std::make_unique<Util::CCommandRef>(this))
{
    m_state.m_cache = cache;
    m_state.m_cacheEnabled = config.m_cacheOption;
    m_state.m_client = makeClient(*this);
    m_state.m_partitions.Create(m_settings.m_uniqueNames);
}

CFileManager::~CFileManager()
{
    // The run ends first, while the client and the partition models still exist.
    m_state.EndRun();
    m_commandRef.reset();
    // The client goes while every collaborator it may report to still exists.
    m_state.m_client.reset();
    m_state.m_partitions.Delete();
}

int32_t CFileManager::OnInstrumentConnected()
{
    return m_sync.Start(m_settings.m_uniqueNames);
}

int32_t CFileManager::QueryContentVersion()
{
    return m_sync.QueryContentVersion();
}

void CFileManager::GetCacheSettings(SCacheInfo& info) const
{
    const CFileCache* cache = m_state.m_cache;
    info.m_cacheOption = m_state.m_cacheEnabled;
    if (!cache) {
        info.m_folder = m_settings.m_cacheFolder;
        info.m_currentSize = 0;
        info.m_limit = m_settings.m_cacheLimit;
        return;
    }
    info.m_folder = cache->GetFolder();
    const uint64_t used = cache->GetUsedMiB();
    // Clamped before narrowing: 3000000000 MiB is reported as 2147483647 instead of turning
    // negative.
    info.m_currentSize = int32_t(std::min<uint64_t>(used, uint64_t(std::numeric_limits<int32_t>::max())));
    info.m_limit = int32_t(cache->GetLimit());
}

int32_t CFileManager::SetCacheSettings(const SCacheInfo& info)
{
    m_state.m_cacheEnabled = info.m_cacheOption;
    return 1;
}

int32_t CFileManager::AddCallback(int32_t partition, ICallback* listener)
{
    const int32_t state = m_state.m_requestState;
    if (state != kStateIdle && state != kStateLinkDown)
        return kNotReady;
    if (!m_state.m_partitions.IsIndex(partition))
        return kArgumentError;
    // There is one listener slot for all partitions. The same listener may come back to watch
    // further partitions; a different one is refused while the slot is taken.
    if (m_state.m_listener && m_state.m_listener != listener)
        return kArgumentError;
    m_state.m_partitions.Get(partition).SetWatched(true);
    m_state.m_listener = listener;
    return kSuccess;
}

bool CFileManager::HasProgress(int32_t command)
{
    // The qualified name reaches the namespace function; an unqualified call would find this
    // member instead.
    return Kivo::FileManager::HasProgress(command, m_state.GetVersion());
}

wxString CFileManager::GetResultText(int32_t code)
{
    return Kivo::FileManager::GetResultText(code);
}

bool CFileManager::CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text)
{
    return Util::CheckFileExtensions(*m_commandRef, partition, files, text);
}

bool CFileManager::BeginUpdate()
{
    if (m_state.m_updating || m_state.m_requestState != kStateIdle)
        return false;
    m_state.m_updating = true;
    m_state.m_partitions.TakeSnapshots();
    return true;
}

bool CFileManager::EndUpdate()
{
    if (!m_state.m_updating || m_state.m_requestState != kStateIdle)
        return false;
    m_state.m_partitions.DropSnapshots();
    // Cleared before the report, so a listener that asks IsUpdating from its callback gets false.
    m_state.m_updating = false;
    m_state.m_partitions.ReportChanged(m_state.m_listener);
    // A queue that is present starts only after the listener has heard of the changes; without one
    // the update ends with no run.
    if (m_state.m_queue)
        m_executor.Execute();
    return true;
}

bool CFileManager::CancelUpdate()
{
    // Outside an update, or while a request is pending, nothing is rolled back: only a stop is
    // requested. The answer is true on both paths, so it does not tell the caller which one was
    // taken.
    if (!m_state.m_updating || m_state.m_requestState != kStateIdle) {
        m_state.m_stopRequested = true;
        return true;
    }
    m_state.m_current.reset();
    m_state.m_queue.reset();
    m_state.m_partitions.RestoreSnapshots();
    m_state.m_updating = false;
    m_state.m_partitions.ReportChanged(m_state.m_listener);
    return true;
}

void CFileManager::OnResetSent(int32_t status, const wxString& /*text*/)
{
    m_sync.OnResetSent(status);
}

void CFileManager::OnContentVersion(uint32_t version)
{
    m_sync.OnContentVersion(version);
}

void CFileManager::OnPartitionListCompleted(int32_t status, const TPartitionTable& table, uint32_t count,
                                            const wxString& /*text*/)
{
    m_sync.OnPartitionListCompleted(status, table, count);
}

void CFileManager::OnError(const wxString& text, const wxString& details)
{
    // An error during recovery leaves the stored text of the earlier failure alone and reports no
    // second one. The run is ended in either case.
    if (!m_state.m_queue || !m_state.m_queue->IsRecovery()) {
        m_state.m_errorText = details;
        m_state.StateText(kStateStepFailed, text);
    }
    m_executor.RunEnd();
}

void CFileManager::OnConnected()
{
    m_state.m_progress->ResetRates();
}

void CFileManager::OnDisconnected()
{
    m_state.EndRun();
    m_state.m_partitions.Delete();
    // Written after EndRun, so that the state left by ending the run does not replace it. From
    // here BeginUpdate refuses and IsAvailable answers false.
    m_state.m_requestState = kStateLinkDown;
    m_state.StateText(4, "Instrument disconnected.");
}

void CFileManager::OnInvalidatePartition(uint32_t partition)
{
    if (m_state.m_backChannel)
        m_state.m_backChannel->InvalidatePartition(int32_t(partition));
}

void CFileManager::OnInvalidateBank(uint32_t partition, uint32_t /*bank*/)
{
    // A bank notice is widened to its partition: bank 3 of partition 2 invalidates all of
    // partition 2.
    if (m_state.m_backChannel)
        m_state.m_backChannel->InvalidatePartition(int32_t(partition));
}

void CFileManager::OnInvalidateFile(uint32_t partition, uint32_t bank, uint32_t location)
{
    if (m_state.m_backChannel)
        m_state.m_backChannel->InvalidateFile(SFileLocation(int32_t(partition), int32_t(bank), int32_t(location)));
}

}  // namespace Kivo::FileManager
