#pragma once
// The host side of the file-transfer protocol: one request outstanding at a time under
// a 60000 ms reply timer, the state number as the step marker of multi-step operations
// (transfers, erase, listings), and every outcome reported to the listener. After a
// failure, a time-out or an unexpected reply every operation answers 3 until the owner
// calls ClearError. GUI thread only.

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/filestream/Stream.h"
#include "kivo/port/TimeoutHandler.h"
#include "kivo/protocol/filetransfer/IFileTransfer.h"
#include "tumo/protocol/FileTransfer.h"

namespace Kivo::Protocol::FileTransfer {

// Results of the operations that may send a request.
enum EFtResult : uint32_t {
    kFtSent = 0,
    kFtError = 1,  // refused for a reason of its own (bad dependency list, unsendable name)
    kFtBusy = 3,
    kFtPartitionError = 4,
};

// Instrument status codes the client acts on or reports itself.
namespace FtStatus {
constexpr uint32_t kNotFound = 1;
constexpr uint32_t kFileReadError = 8;
constexpr uint32_t kFileWriteError = 9;
constexpr uint32_t kIterateError = 17;   // an iteration that repeats or goes back
constexpr uint32_t kInternalError = 18;  // a reply that does not fit the partition table
constexpr uint32_t kFileIncomplete = 38;
constexpr uint32_t kSendError = 44;
}  // namespace FtStatus

// The client's states; the numbers appear in the unexpected-message text.
enum EFtState : int32_t {
    kFtIdle = 0,
    kFtFailed = 2,
    kFtCancelNothing = 3,
    kFtClosed = 4,
    kFtWaitReset = 5,
    kFtWaitContentVersion = 6,
    kFtWaitBegin = 7,
    kFtWaitEnd = 8,
    kFtWaitPartList = 9,
    kFtWaitBankList = 10,
    kFtWaitPartState = 11,
    kFtWaitPartStateList = 12,
    kFtWaitIterate = 14,
    kFtWaitListInfo = 15,
    kFtWaitFileInfo = 16,
    kFtWaitUploadInfo = 17,
    kFtWaitOpen = 18,
    kFtWaitCreate = 19,
    kFtWaitRead = 20,
    kFtWriting = 21,
    kFtCloseUpload = 22,
    kFtCloseDownload = 23,
    kFtCloseCancelledUpload = 24,
    kFtCloseCancelledDownload = 25,
    kFtCloseFailedDownload = 26,
    kFtWaitDelete = 27,
    kFtDeleteCancelled = 28,
    kFtDeleteFailed = 29,
    kFtWaitEraseBlock = 30,
    kFtErasing = 31,
    kFtWaitEraseStatus = 32,
    kFtWaitEraseCancel = 33,
    kFtWaitEraseAll = 34,
    kFtWaitMove = 35,
    kFtWaitRename = 36,
    kFtWaitSwap = 37,
    kFtWaitDependency = 38,
    kFtWaitListDependency = 39,
    kFtWaitFileDependency = 40,
    kFtWaitSetDependency = 41,
    kFtWaitInvalidateEnable = 42,
    kFtWaitSetFocus = 43,
    kFtWaitGetFocus = 44,
    kFtWaitSetCategory = 45,
    kFtWaitCopy = 46,
    kFtWaitConvert = 47,
};

class CFileTransfer : public Tumo::Protocol::FileTransfer::CFileTransferBase, public Kivo::Port::CTimeoutHandlerEx {
public:
    static constexpr double kRateUnknown = DBL_MAX;
    static constexpr uint32_t kMaxBlockSize = 0x100000;
    static constexpr int32_t kInitialVersion = 10;
    // Bytes of a block request besides its data: header and trailer come on top.
    static constexpr uint32_t kBlockOverhead = 24;
    // The message buffer is never smaller, so short requests fit on any port.
    static constexpr uint32_t kMinMessageBuffer = 1024;

    // Average speed since the data phase began, in KiB/s.
    class CRateBase {
    public:
        virtual ~CRateBase() = default;
        virtual uint32_t GetDone() const = 0;
        // Left unchanged during the first 3000 ms.
        void UpdateRate();

        double m_rate = kRateUnknown;
        int64_t m_start = 0;  // monotonic ms
    };

    class CTransfer : public CRateBase {
    public:
        uint32_t GetDone() const override { return m_done; }

        SFileLocation m_location;
        uint32_t m_size = 0;
        uint32_t m_done = 0;
    };

    class CDownload : public CTransfer {
    public:
        Kivo::Stream::IInput* m_source = nullptr;  // not owned
        uint32_t m_lastBlockLength = 0;
        uint32_t m_handedOut = 0;  // bytes given to the port so far
    };

    class CUpload : public CTransfer {
    public:
        Kivo::Stream::IOutput* m_sink = nullptr;  // not owned, never closed here
        CFile* m_file = nullptr;                  // not owned
    };

    class CErase : public CRateBase {
    public:
        uint32_t GetDone() const override { return m_done * m_unitSize; }

        uint32_t m_unitSize = 0;
        uint32_t m_total = 0;
        uint32_t m_done = 0;
        uint8_t m_kind = 0;  // 0 clean, 1 format
    };

    // Registers with the port; state 4 until the port opens.
    CFileTransfer(Tumo::Port::CPortBase& port, IFileTransfer* listener);
    ~CFileTransfer() override;

    // The text of an operation's result (not an instrument status).
    static wxString GetStatusText(uint32_t result);

    uint32_t Begin(uint32_t partition);
    uint32_t End(uint32_t partition);
    uint32_t Delete(const SFileLocation& location);
    uint32_t Convert(const SFileLocation& location);
    uint32_t Copy(const SFileLocation& source, const SFileLocation& destination);
    uint32_t Move(const SFileLocation& source, const SFileLocation& destination);
    uint32_t Swap(const SFileLocation& first, const SFileLocation& second);
    uint32_t Rename(const SFileLocation& location, const wxString& name);
    uint32_t SetCategory(const SFileLocation& location, int32_t category);
    uint32_t SetFocus(const SFileLocation& location);
    uint32_t GetFocus(uint32_t partition);
    // More than 8 entries are refused with 1.
    uint32_t SetDependency(const SFileLocation& location, const TDepList& dependencies);
    uint32_t InvalidateEnable(uint32_t partition, int32_t enable);
    uint32_t QueryContentVersion();
    uint32_t Reset();

    // The source stays open until the completion; the sink is written, never closed.
    uint32_t Download(const CFile& file, Kivo::Stream::IInput& source);
    uint32_t Upload(const SFileLocation& location, CFile& file, Kivo::Stream::IOutput& sink);
    uint32_t Erase(uint32_t partition, uint32_t amount);
    uint32_t Format(uint32_t partition);

    uint32_t QueryPartitionList();
    uint32_t QueryBankList(uint32_t partition);
    uint32_t QueryPartitionState(uint32_t partition);
    uint32_t QueryPartitionStateAndFileList(uint32_t partition);
    uint32_t QueryFileList(uint32_t partition);
    uint32_t GetFileInfo(const SFileLocation& location);
    uint32_t GetDependency(const SFileLocation& location);
    uint32_t RestartBankList();

    void ClearError();
    bool IsConnected() const { return m_state != kFtClosed; }
    bool IsIdle() const { return m_state == kFtIdle; }
    bool CurrentPartitionHasDependencies() const;
    CFile* FindFile(const SFileLocation& location) const { return m_files.Find(location); }
    void ClearFileList();

    int32_t GetState() const { return m_state; }
    int32_t GetCurrentPartition() const { return m_currentPartition; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    uint32_t GetMaxBlockSize() const { return m_maxBlockSize; }
    uint32_t GetPartitionCount() const { return m_partitionCount; }
    const Kivo::FileManager::TPartitionTable& GetPartitionTable() const { return m_table; }
    const CFileMap& GetFileList() const { return m_files; }

    void OnSent(int32_t sendId) override;
    void OnPortOpen() override;
    void OnPortClose() override;
    void OnPortError(const Tumo::Port::SPortError& error) override;
    void OnTimeout() override;
    void OnPollTimer() override;

#define VASK_FT_DECLARE(T) void OnMessage(const Tumo::Protocol::FileTransfer::T& msg) override;
    VASK_FT_MESSAGES(VASK_FT_DECLARE)
#undef VASK_FT_DECLARE

private:
    Tumo::CBitStreamO Stream();
    // Busy and partition checks of every operation: 0, 3 or 4.
    uint32_t Check(int32_t partition) const;
    uint32_t CheckTransfer(int32_t partition) const;
    // Writes, sends and starts the reply timer; answers what the port's Send answered.
    int32_t SendRequest(const Tumo::Port::CMsgBase& msg);
    uint32_t Request(const Tumo::Port::CMsgBase& msg, int32_t state);
    uint32_t RequestPartitionState(uint32_t partition, int32_t waitState);
    // Stops the reply timer; false (reported) when the reply is not the one awaited.
    bool Expect(std::initializer_list<int32_t> states, const char* name);
    void Unexpected(const char* name);
    // "Success" for 0, else the pattern filled with the status name and number.
    static wxString Outcome(const char* pattern, uint32_t result);
    // Sets the state after a single request's reply; answers the listener's status.
    int32_t Settle(uint32_t result);
    // Windows-1252, at most 127 bytes; false for a name that would go out empty.
    static bool SetWireText(Tumo::Protocol::FileTransfer::SText& text, const wxString& name);
    SFileLocation Here(int32_t bank, int32_t location) const;
    Kivo::FileManager::SPartitionInfo& Current();
    wxString ProductName() const;

    // Transfers.
    uint32_t AlignToGranularity(uint32_t bytes, int32_t partition) const;
    void DropStaleTransfers();
    void CloseFile(int32_t bank, int32_t location, int32_t state);
    void WriteBlock();
    void ReadBlock();
    void FailDownloadWrite(const wxString& text);
    void FailUploadRead(const wxString& text);
    void FinishDownload(int32_t status, const wxString& text);
    void FinishUpload(int32_t status, const wxString& text);
    void FinishErase(int32_t status, uint32_t total, uint32_t done, const wxString& text);
    void CancelTransfer();
    void ScheduleErasePoll();
    void SendErasePoll();
    bool AcceptRead(const Tumo::Protocol::FileTransfer::CAckFileRead& msg) const;
    void OnCloseDownload(const Tumo::Protocol::FileTransfer::CAckFileClose& msg);
    void OnCloseUpload(const Tumo::Protocol::FileTransfer::CAckFileClose& msg);
    void OnDeleteDownload(uint32_t result);
    void OnUploadInfo(const Tumo::Protocol::FileTransfer::CRpyFileInfo& msg);

    // Listings.
    void FillPartition(uint32_t index, const Tumo::Protocol::FileTransfer::SPartRecord& record);
    void FailPartitionList(const wxString& text);
    int32_t QueryFileIterate(int32_t bank, int32_t location);
    void FinishFileList(int32_t status, const wxString& text);
    void FinishFileInfo(int32_t status, const wxString& text);
    void ContinueAfterInfo(int32_t bank, int32_t location);

    Tumo::Port::CPortBase& m_port;
    IFileTransfer* m_listener;  // not owned
    int32_t m_state = kFtClosed;
    std::vector<uint8_t> m_blockBuffer;
    std::vector<uint8_t> m_messageBuffer;
    uint32_t m_messageBufferSize = 0;
    uint32_t m_blockSize = 0;
    uint32_t m_maxBlockSize = 0;
    wxString m_savedError;
    Kivo::FileManager::TPartitionTable m_table;
    std::unique_ptr<CFile> m_fileInfo;
    int32_t m_fileInfoStatus = 1;
    CFileMap m_files;
    std::unique_ptr<CUpload> m_upload;
    std::unique_ptr<CDownload> m_download;
    std::unique_ptr<CErase> m_erase;
    int32_t m_currentPartition = -1;
    uint32_t m_partitionCount = 0;
    int32_t m_lastBlockId = -1;
    // Listing: the partition whose bank list is awaited, the furthest (bank, location) named.
    int32_t m_askedPartition = -1;
    int32_t m_iterBank = 0;
    int32_t m_iterLocation = -1;
};

}  // namespace Kivo::Protocol::FileTransfer
