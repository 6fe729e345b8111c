#pragma once
// The file-transfer client's listener: everything the client reports (starts,
// progress, completions, errors, connection changes and the instrument's change
// notices) arrives here, on the GUI thread, after the client has updated its own
// state, so a callback may start the next operation. Objects passed by reference
// belong to the client and live only during the call.
//
// Status: 0 success, 1 failure; transfer and erase completions also use 2 for
// cancelled, OnFileInfoCompleted 5 for a file the instrument reported missing.
// Percent 0..100; rate in KiB/s, the largest double while not yet known. A progress
// callback answers 1 to cancel.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::Protocol::FileTransfer {

class IFileTransfer {
public:
    virtual void OnDownloadStarted() = 0;
    virtual int32_t OnDownloadProgress(double percent, double rate) = 0;
    // The instrument placed the file elsewhere than requested.
    virtual void OnDownloadCreated(const SFileLocation& requested, const SFileLocation& assigned) = 0;
    virtual void OnDownloadCompleted(int32_t status, const SFileLocation& location, double rate,
                                     const wxString& text) = 0;
    virtual void OnUploadStarted() = 0;
    virtual int32_t OnUploadProgress(double percent, double rate) = 0;
    virtual void OnUploadCompleted(int32_t status, const SFileLocation& location, double rate,
                                   const wxString& text) = 0;
    virtual void OnDeleteStarted(const SFileLocation& location) = 0;
    virtual void OnDeleteCompleted(int32_t status, const wxString& text) = 0;
    virtual void OnConvertStarted(const SFileLocation& location) = 0;
    virtual void OnConvertCompleted(int32_t status, const SFileLocation& location, const wxString& text) = 0;
    virtual void OnEraseStarted(uint32_t partition) = 0;
    virtual int32_t OnEraseProgress(double percent, double rate) = 0;
    virtual void OnEraseCompleted(int32_t status, uint32_t totalUnits, uint32_t erasedUnits, double rate,
                                  const wxString& text) = 0;
    virtual void OnResetSent(int32_t status, const wxString& text) = 0;
    virtual void OnContentVersion(uint32_t version) = 0;
    virtual void OnBeginSent(int32_t status, uint32_t partition, const wxString& text) = 0;
    virtual void OnEndSent(int32_t status, uint32_t partition, const wxString& text) = 0;
    virtual void OnMoveCompleted(int32_t status, const SFileLocation& destination, const wxString& text) = 0;
    virtual void OnRenameCompleted(int32_t status, const SFileLocation& location, const wxString& text) = 0;
    virtual void OnSwapCompleted(int32_t status, const wxString& text) = 0;
    virtual void OnCopyCompleted(int32_t status, const SFileLocation& destination, const wxString& text) = 0;
    virtual void OnPartitionListCompleted(int32_t status, const Kivo::FileManager::TPartitionTable& table,
                                          uint32_t count, const wxString& text) = 0;
    virtual void OnPartitionStateAndFileList(int32_t status, const CFileMap& files,
                                             const Kivo::FileManager::SPartitionInfo& partition,
                                             const wxString& text) = 0;
    virtual void OnPartitionStateOnly(int32_t status, const Kivo::FileManager::SPartitionInfo& partition,
                                      const wxString& text) = 0;
    virtual void OnFileInfoCompleted(int32_t status, const CFile& file, const wxString& text) = 0;
    virtual void OnGetDependency(int32_t status, const SFileLocation& location, const TDepList& dependencies,
                                 const wxString& text) = 0;
    virtual void OnSetDependency(int32_t status, const SFileLocation& location, const wxString& text) = 0;
    // Time-out, port error or unexpected reply; no completion follows.
    virtual void OnError(const wxString& text, const wxString& details) = 0;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected() = 0;
    // failed: the switch was refused; value: the reply's second field.
    virtual void OnInvalidateEnable(bool failed, uint32_t value) = 0;
    virtual void OnInvalidatePartition(uint32_t partition) = 0;
    virtual void OnInvalidateBank(uint32_t partition, uint32_t bank) = 0;
    virtual void OnInvalidateFile(uint32_t partition, uint32_t bank, uint32_t location) = 0;
    virtual void OnSetFocusCompleted(int32_t status, const wxString& text) = 0;
    virtual void OnSetCategoryCompleted(int32_t status, const wxString& text) = 0;
    virtual void OnGetFocusCompleted(int32_t status, const SFileLocation& location, const wxString& text) = 0;
    virtual ~IFileTransfer() = default;
};

}  // namespace Kivo::Protocol::FileTransfer
