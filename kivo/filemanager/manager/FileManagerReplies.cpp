// The file-transfer client's replies to queue steps, and the run's start and end.
#include "kivo/filemanager/manager/FileManager.h"

namespace Kivo::FileManager {

void CFileManager::ExecuteQueue() {}

void CFileManager::RunEnd()
{
    m_state.EndRun();
}

void CFileManager::OnDownloadStarted() {}
int32_t CFileManager::OnDownloadProgress(double, double)
{
    return 0;
}
void CFileManager::OnDownloadCreated(const SFileLocation&, const SFileLocation&) {}
void CFileManager::OnDownloadCompleted(int32_t, const SFileLocation&, double, const wxString&) {}
void CFileManager::OnUploadStarted() {}
int32_t CFileManager::OnUploadProgress(double, double)
{
    return 0;
}
void CFileManager::OnUploadCompleted(int32_t, const SFileLocation&, double, const wxString&) {}
void CFileManager::OnDeleteStarted(const SFileLocation&) {}
void CFileManager::OnDeleteCompleted(int32_t, const wxString&) {}
void CFileManager::OnConvertStarted(const SFileLocation&) {}
void CFileManager::OnConvertCompleted(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnEraseStarted(uint32_t) {}
int32_t CFileManager::OnEraseProgress(double, double)
{
    return 0;
}
void CFileManager::OnEraseCompleted(int32_t, uint32_t, uint32_t, double, const wxString&) {}
void CFileManager::OnBeginSent(int32_t, uint32_t, const wxString&) {}
void CFileManager::OnEndSent(int32_t, uint32_t, const wxString&) {}
void CFileManager::OnMoveCompleted(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnRenameCompleted(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnSwapCompleted(int32_t, const wxString&) {}
void CFileManager::OnCopyCompleted(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnPartitionStateAndFileList(int32_t, const CFileMap&, const SPartitionInfo&, const wxString&) {}
void CFileManager::OnPartitionStateOnly(int32_t, const SPartitionInfo&, const wxString&) {}
void CFileManager::OnFileInfoCompleted(int32_t, const CFile&, const wxString&) {}
void CFileManager::OnGetDependency(int32_t, const SFileLocation&, const TDepList&, const wxString&) {}
void CFileManager::OnSetDependency(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnInvalidateEnable(bool, uint32_t) {}
void CFileManager::OnSetFocusCompleted(int32_t, const wxString&) {}
void CFileManager::OnSetCategoryCompleted(int32_t, const wxString&) {}
void CFileManager::OnGetFocusCompleted(int32_t, const SFileLocation&, const wxString&) {}
void CFileManager::OnCacheCopyDone(bool) {}

}  // namespace Kivo::FileManager
