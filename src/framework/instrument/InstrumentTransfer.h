#pragma once
// Puts a generated instrument file onto the connected instrument's "Samp Lib" partition and
// follows the operation to its end: an older copy is removed first, the free memory is
// checked (the user may delete samples), the file is sent and then selected on the
// instrument. Each instrument operation ends later, when the protocol manager reports the
// end of its command sequence (TransferCompleted); the pending step is kept in between.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/FileLocation.h"

class IDeleteDialogFactory;
class ITransferLink;
namespace Kivo {
class IUserPrompt;
}
namespace Kivo::ProtocolManager {
class CManager;
}

class IDownloader {
public:
    // kind 0 success, 1 cancelled by the user, 2 failed.
    virtual void OnTransferResult(int kind, const wxString& text) = 0;
    // The protocol manager's command sequence ended as cancelled while a step was pending.
    virtual void OnTransferCancelled(int32_t result, int32_t a, int32_t b) = 0;
    virtual ~IDownloader() = default;
};

class CInstrumentTransfer {
public:
    // Answers of TransferDownload, TransferDownloadTo and TransferBrowse.
    enum EOperation : int {
        kStarted = 0,      // the end arrives through TransferCompleted
        kAlreadyThere = 1, // the instrument had the file; it was selected at once
        kFailed = 2,       // reported
        kCancelled = 3,    // reported
    };
    // The pending step.
    enum EStep : int {
        kStepNone = 0,
        kStepDeleteThenDownload = 1,
        kStepDownload = 2,
        kStepSelect = 3,
        kStepBrowseDelete = 4,
        kStepReadThenDownload = 5,  // the partition's model is read before the download
    };

    // prompt and dialogs: null takes the installed prompt and the installed dialog factory.
    explicit CInstrumentTransfer(IDownloader* downloader, Kivo::IUserPrompt* prompt = nullptr,
                                 IDeleteDialogFactory* dialogs = nullptr);
    ~CInstrumentTransfer();
    CInstrumentTransfer(const CInstrumentTransfer&) = delete;
    CInstrumentTransfer& operator=(const CInstrumentTransfer&) = delete;

    void AttachManager(Kivo::ProtocolManager::CManager* manager);
    // The same over any link (not owned).
    void AttachLink(ITransferLink* link);
    void DetachManager();
    bool IsInstrumentAvailable();

    int TransferDownload(const wxString& path);
    int TransferDownloadTo(const wxString& path, const Kivo::Protocol::FileTransfer::SFileLocation& target);
    int TransferBrowse();
    void TransferSelect(int32_t result);
    // result 0 success, 1 failed, 2 cancelled.
    void TransferCompleted(int32_t result, int32_t a, int32_t b);

    bool FindCopyByName(const wxString& path, Kivo::Protocol::FileTransfer::SFileLocation& location);
    bool FindCopyByVersion(const wxString& path, Kivo::Protocol::FileTransfer::SFileLocation& location);

    static void GetSoundCategoryNameList(wxArrayString& list);
    static int GetSoundCategoryListIndex(int32_t category, int32_t subCategory);

    int GetStep() const { return m_step; }
    int32_t GetPartition() const { return m_partition; }
    const Kivo::Protocol::FileTransfer::SFileLocation& GetTarget() const { return m_target; }

private:
    // The download once the partition's model is known.
    int DownloadReadPartition(const wxString& path);
    void Report(int kind, const wxString& text);
    // A modal box of the prompt seam with the standard cursor around it.
    void ShowBox(const wxString& text, const wxString& title);
    int ShowDeleteDialog(int32_t partition, int32_t requiredBlocks, bool browse,
                         std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& selection);
    wxString ResultText(int32_t code);

    IDownloader* m_downloader;
    Kivo::IUserPrompt* m_prompt;
    IDeleteDialogFactory* m_dialogs;
    std::unique_ptr<ITransferLink> m_ownLink;
    ITransferLink* m_link = nullptr;
    int32_t m_partition = 0;
    wxString m_path;
    Kivo::Protocol::FileTransfer::SFileLocation m_target{-1, -1, -1};
    int m_step = kStepNone;
};

// The installed delete-dialog factory (a service of the registry), or one that answers
// Cancel while none is installed.
IDeleteDialogFactory& GetDeleteDialogFactory();
