// The file-transfer client's replies to queue steps, handed to the executor.
#include "kivo/filemanager/manager/FileManager.h"

namespace Kivo::FileManager {

void CFileManager::OnBeginSent(int32_t status, uint32_t /*partition*/, const wxString& text)
{
    // The partition is not forwarded, so the executor must know from its own state which bracket
    // this reply belongs to. OnEndSent does the same.
    m_executor.OnBeginSent(status, text);
}

void CFileManager::OnEndSent(int32_t status, uint32_t /*partition*/, const wxString& text)
{
    m_executor.OnEndSent(status, text);
}

void CFileManager::OnDeleteStarted(const SFileLocation&)
{
    // The number is the same at start and completion: 5 here and in OnDeleteCompleted, 19 in the
    // two conversion replies. Change both places together.
    m_executor.OnStarted(5, "Deleting...");
}

void CFileManager::OnDeleteCompleted(int32_t status, const wxString& text)
{
    // The delete reply names no file, so null stands in for the location, and the executor has to
    // cope with a completion that has none.
    m_executor.OnCompleted(kStateWaitDelete, 5, status, nullptr, text);
}

void CFileManager::OnConvertStarted(const SFileLocation&)
{
    m_executor.OnStarted(19, "Converting...");
}

void CFileManager::OnConvertCompleted(int32_t status, const SFileLocation& location, const wxString& text)
{
    // The location is passed by address and is only guaranteed to last for this call; whatever is
    // needed later has to be copied.
    m_executor.OnCompleted(kStateWaitConvert, 19, status, &location, text);
}

void CFileManager::OnMoveCompleted(int32_t status, const SFileLocation& destination, const wxString& text)
{
    // Move, rename, swap and copy have no started callback in this class, so completion is the
    // first thing heard of them from the client.
    m_executor.OnCompleted(kStateWaitMove, 7, status, &destination, text);
}

void CFileManager::OnRenameCompleted(int32_t status, const SFileLocation& location, const wxString& text)
{
    m_executor.OnCompleted(kStateWaitRename, 8, status, &location, text);
}

void CFileManager::OnSwapCompleted(int32_t status, const wxString& text)
{
    // Two files change places but the reply names neither, so a swap has its own handler instead
    // of the common OnCompleted.
    m_executor.OnSwapCompleted(status, text);
}

void CFileManager::OnCopyCompleted(int32_t status, const SFileLocation& destination, const wxString& text)
{
    m_executor.OnCompleted(kStateWaitCopy, 18, status, &destination, text);
}

void CFileManager::OnPartitionStateAndFileList(int32_t status, const CFileMap& files, const SPartitionInfo& partition,
                                               const wxString& text)
{
    m_executor.OnPartitionState(status, partition, &files, text);
}

void CFileManager::OnPartitionStateOnly(int32_t status, const SPartitionInfo& partition, const wxString& text)
{
    // Null says that no file list came with the state. This keeps the case apart from an empty
    // list, which OnPartitionStateAndFileList passes as a valid pointer.
    m_executor.OnPartitionState(status, partition, nullptr, text);
}

void CFileManager::OnFileInfoCompleted(int32_t status, const CFile& file, const wxString& text)
{
    m_executor.OnFileInfo(status, file, text);
}

void CFileManager::OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& dependencies,
                                   const wxString& text)
{
    m_executor.OnGetDependency(status, location, dependencies, text);
}

void CFileManager::OnSetDependency(int32_t status, const SFileLocation& location, const wxString& text)
{
    m_executor.OnCompleted(kStateWaitSetDependency, 14, status, &location, text);
}

void CFileManager::OnInvalidateEnable(bool failed, uint32_t /*value*/)
{
    // Only success or failure counts here; the value sent along is dropped.
    m_executor.OnInvalidateEnable(failed);
}

void CFileManager::OnSetFocusCompleted(int32_t status, const wxString& text)
{
    m_executor.OnCompleted(kStateWaitSetFocus, 15, status, nullptr, text);
}

void CFileManager::OnSetCategoryCompleted(int32_t status, const wxString& text)
{
    m_executor.OnCompleted(kStateWaitSetCategory, 17, status, nullptr, text);
}

void CFileManager::OnGetFocusCompleted(int32_t status, const SFileLocation& location, const wxString& text)
{
    // Unlike the reply to setting the focus, this one carries the answer itself, so the location
    // is handed on.
    m_executor.OnCompleted(kStateWaitGetFocus, 16, status, &location, text);
}

void CFileManager::OnEraseStarted(uint32_t /*partition*/)
{
    m_executor.OnEraseStarted();
}

int32_t CFileManager::OnEraseProgress(double percent, double rate)
{
    // The executor's return value goes back to the client unchanged, as it does for upload and
    // download progress.
    return m_executor.OnEraseProgress(percent, rate);
}

void CFileManager::OnEraseCompleted(int32_t status, uint32_t /*totalUnits*/, uint32_t erasedUnits, double /*rate*/,
                                    const wxString& text)
{
    // Of the two unit counts only the erased one is forwarded; the total and the rate end here.
    m_executor.OnEraseCompleted(status, erasedUnits, text);
}

void CFileManager::OnUploadStarted()
{
    m_executor.OnUploadStarted();
}

int32_t CFileManager::OnUploadProgress(double percent, double rate)
{
    return m_executor.OnUploadProgress(percent, rate);
}

void CFileManager::OnUploadCompleted(int32_t status, const SFileLocation& location, double /*size*/,
                                     const wxString& text)
{
    m_executor.OnUploadCompleted(status, location, text);
}

void CFileManager::OnDownloadStarted()
{
    m_executor.OnDownloadStarted();
}

int32_t CFileManager::OnDownloadProgress(double percent, double rate)
{
    return m_executor.OnDownloadProgress(percent, rate);
}

void CFileManager::OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned)
{
    // Both locations are forwarded because the assigned one can differ from the one asked for.
    m_executor.OnDownloadCreated(requested, assigned);
}

void CFileManager::OnDownloadCompleted(int32_t status, const SFileLocation& location, double /*rate*/,
                                       const wxString& text)
{
    // Fetched before the executor hears of the completion, since that call may move the queue on
    // and the step may then no longer be the waiting one.
    const Queue::CDownload* download = m_executor.GetWaitingDownload();
    // Only a download that ended with status 0 and has a file object is cached. The partition
    // comes from the queued step, not from the reply. The cache pointer is used right after this
    // test, so UsesCache must answer false when there is no cache.
    if (download && status == 0 && download->m_file && m_state.UsesCache(download->m_location.m_partition))
        m_state.m_cache->Add(download->m_file);
    m_executor.OnDownloadCompleted(status, location, text);
}

}  // namespace Kivo::FileManager
