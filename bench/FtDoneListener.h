/*
 * Reduces a wide callback interface to three public fields that a benchmark can read. Callbacks
 * that report an end pass through End, which sets m_done and stores the status; those for starts
 * and progress leave the fields alone. The fields are never reset here, so code that reuses one
 * listener has to clear m_done before it starts the next operation, or it will see the end of the
 * previous one.
 */
#pragma once
// A file-transfer listener for the benchmarks: notes the end of each operation (its status,
// and the file count of a listing); every other callback does nothing.
#include "kivo/protocol/filetransfer/FileTransfer.h"

namespace Bench {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::CFileMap;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::Protocol::FileTransfer::TDepList;

// One flag serves all kinds of operation, so the listener cannot tell which one ended. It suits
// operations run one at a time.
class CFtDone : public Kivo::Protocol::FileTransfer::IFileTransfer {
public:
    void OnDownloadStarted() override {}
    int32_t OnDownloadProgress(double, double) override { return 0; }
    void OnDownloadCreated(const SFileLocation&, const SFileLocation&) override {}
    void OnDownloadCompleted(int32_t s, const SFileLocation&, double, const wxString&) override { End(s); }
    void OnUploadStarted() override {}
    int32_t OnUploadProgress(double, double) override { return 0; }
    void OnUploadCompleted(int32_t s, const SFileLocation&, double, const wxString&) override { End(s); }
    void OnDeleteStarted(const SFileLocation&) override {}
    void OnDeleteCompleted(int32_t s, const wxString&) override { End(s); }
    void OnConvertStarted(const SFileLocation&) override {}
    void OnConvertCompleted(int32_t s, const SFileLocation&, const wxString&) override { End(s); }
    void OnEraseStarted(uint32_t) override {}
    int32_t OnEraseProgress(double, double) override { return 0; }
    void OnEraseCompleted(int32_t s, uint32_t, uint32_t, double, const wxString&) override { End(s); }
    void OnResetSent(int32_t s, const wxString&) override { End(s); }
    // This callback carries no status, so its arrival counts as success and ends with 0.
    void OnContentVersion(uint32_t) override { End(0); }
    void OnBeginSent(int32_t s, uint32_t, const wxString&) override { End(s); }
    void OnEndSent(int32_t s, uint32_t, const wxString&) override { End(s); }
    void OnMoveCompleted(int32_t s, const SFileLocation&, const wxString&) override { End(s); }
    void OnRenameCompleted(int32_t s, const SFileLocation&, const wxString&) override { End(s); }
    void OnSwapCompleted(int32_t s, const wxString&) override { End(s); }
    void OnCopyCompleted(int32_t s, const SFileLocation&, const wxString&) override { End(s); }
    void OnPartitionListCompleted(int32_t s, const Kivo::FileManager::TPartitionTable&, uint32_t,
                                  const wxString&) override
    {
        End(s);
    }
    void OnPartitionStateAndFileList(int32_t s, const CFileMap& files, const Kivo::FileManager::SPartitionInfo&,
                                     const wxString&) override
    {
        // Stored before End raises m_done, so the count is already in place when the flag is seen.
        // It is the only place that sets m_files, so after any other operation the field still
        // holds the last listing's count.
        m_files = files.GetCount();
        End(s);
    }
    void OnPartitionStateOnly(int32_t s, const Kivo::FileManager::SPartitionInfo&, const wxString&) override
    {
        End(s);
    }
    void OnFileInfoCompleted(int32_t s, const CFile&, const wxString&) override { End(s); }
    void OnGetDependency(int32_t s, const SFileLocation&, const TDepList&, const wxString&) override { End(s); }
    void OnSetDependency(int32_t s, const SFileLocation&, const wxString&) override { End(s); }
    // Errors have no number of their own and are noted as status 1.
    void OnError(const wxString&, const wxString&) override { End(1); }
    void OnConnected() override {}
    // A lost connection also counts as an end, with status 1, so a wait on m_done does not hang
    // when the link drops.
    void OnDisconnected() override { End(1); }
    // Unlike the three invalidate callbacks below, this one ends an operation, with status 0.
    void OnInvalidateEnable(bool, uint32_t) override { End(0); }
    void OnInvalidatePartition(uint32_t) override {}
    void OnInvalidateBank(uint32_t, uint32_t) override {}
    void OnInvalidateFile(uint32_t, uint32_t, uint32_t) override {}
    void OnSetFocusCompleted(int32_t s, const wxString&) override { End(s); }
    void OnSetCategoryCompleted(int32_t s, const wxString&) override { End(s); }
    void OnGetFocusCompleted(int32_t s, const SFileLocation&, const wxString&) override { End(s); }

    // Starts false and is only ever set to true in this class.
    bool m_done = false;
    int32_t m_status = 0;
    size_t m_files = 0;

private:
    // The last call wins: if an operation completes with 0 and the connection then drops before
    // the status is read, m_status reads 1.
    void End(int32_t s)
    {
        m_done = true;
        m_status = s;
    }
};

}  // namespace Bench
