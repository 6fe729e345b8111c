#pragma once
// The instrument side of the file-transfer protocol over the simulated storage, at a
// configured version 3..10 whose gates it applies. It answers every request with the
// instrument's replies, writes no reply per data block (one acknowledgement after the
// last byte, at once on a failure), advances an erase one step per status poll, and
// sends change notices while the host has enabled them. Fault switches bend its
// answers. GUI thread only.

#include <functional>
#include <string>
#include <vector>

#include "tools/siminstrument/Storage.h"
#include "tumo/CRC.h"
#include "tumo/protocol/FileTransfer.h"

namespace SimInstrument {

enum class EFtFault {
    kEarlyWriteAck,        // the write acknowledgement comes after the first block
    kWriteAckFailure,      // the write acknowledgement carries "File write error"
    kReadEmpty,            // read replies carry no data
    kReadLonger,           // read replies carry one byte more than asked
    kReadOtherOffset,      // read replies name the next offset
    kReadOtherLocation,    // read replies name the next location
    kListOver32,           // partition and bank lists announce and carry `value` entries (> 32)
    kBankListOtherPartition,  // the bank list names the next partition
    kDepCountTen,          // dependency replies announce 10 entries and carry 8
    kLongName,             // file-information names travel with N = `value` bytes
    kNamePastEnd,          // file-information names announce more bytes than the frame holds
    kIterateRepeat,        // iterate replies name the location asked, never a later one
    kGranuleZero,          // the partition list reports a write granule of 0
    kGranuleHuge,          // the partition list reports a granule larger than any block
    kFull,                 // every create answers "FFSNotEnoughSpace"
    kInfoFails,            // file-information queries answer "File error"
    kReplyStatus,          // replies with id `msgId` carry the status `value`
    kEraseReport,          // erase status replies say busy, total `value`, done `value` + 5
};

struct SFtFault {
    EFtFault kind = EFtFault::kFull;
    int32_t count = -1;  // replies it bends; -1 for ever
    uint32_t value = 0;
    int32_t msgId = -1;  // for kReplyStatus
};

class CFileTransferResponder : public Tumo::Protocol::FileTransfer::CFileTransferIgnoring {
public:
    CFileTransferResponder(Tumo::Port::CPortBase& port, int32_t version, std::string productName,
                           uint32_t bufferSize);

    CStorage& GetStorage() { return m_storage; }
    void SetContentVersion(uint32_t version) { m_contentVersion = version; }
    // Files opened for reading since the start: each upload of a file opens it once.
    int32_t GetOpenCount() const { return m_opens; }
    void Arm(const SFtFault& fault) { m_faults.push_back(fault); }
    void ClearFaults() { m_faults.clear(); }
    bool IsInvalidationEnabled(int32_t partition) const;
    // Test hook: the user changed this file on the instrument. Sends the three change
    // notices while they are enabled for the partition; false when nothing was sent.
    bool ChangedOnInstrument(int32_t partition, int32_t bank, int32_t location);

    void OnMessage(const Tumo::Protocol::FileTransfer::CQryPartList&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryBankList&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqBegin&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqEnd&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryPartState&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileCreate&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileWrite&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileClose&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileOpen&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileRead&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileDelete&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileCopy&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileMove&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileSwap&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileRename&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryFileInfo&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryFileIterate&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqEraseBlock&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqEraseAll&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryEraseStatus&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqEraseCancel&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryFileGetDependency&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileSetDependency&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqInvalidateEnable&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileSetFocus&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryFileGetFocus&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileSetCategory&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqReset&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CReqFileConvert&) override;
    void OnMessage(const Tumo::Protocol::FileTransfer::CQryContentVersion&) override;

private:
    // A file being written: created, filled block by block, stored at close.
    struct SWriteSession {
        bool active = false;
        int32_t bank = -1;
        int32_t location = -1;
        uint32_t size = 0;
        bool failed = false;
        bool acknowledged = false;
        SSimFile file;
        Tumo::CRC::CCRC32 crc;  // of the blocks so far, each taken as it arrives
    };
    struct SErase {
        bool running = false;
        bool all = false;
        uint32_t total = 0;
        uint32_t done = 0;
    };

    bool Take(EFtFault kind, uint32_t* value = nullptr, int32_t msgId = -1);
    void Send(const Tumo::Port::CMsgBase& msg);
    // A frame whose body is written by hand (lists and names no message would write).
    void SendRaw(int32_t msgId, const std::function<void(Tumo::CBitStreamO&)>& body);
    SSimPartition* Current() { return m_storage.Get(m_current); }
    bool DeferredFree(const SSimPartition& p) const { return IsDeferredFree(p, GetVersion(), m_productName); }
    void AckWrite(uint32_t result);
    void SendPartList();
    void SendFileInfo(const Tumo::Protocol::FileTransfer::CQryFileInfo& query, const SSimFile& file);
    void FinishErase();
    template <class TAck, class TReq>
    void TwoFileOp(const TReq& req, const std::function<uint32_t(SSimPartition&)>& op);

    CStorage m_storage = CStorage::DefaultLayout();
    std::string m_productName;
    std::vector<uint8_t> m_buffer;
    std::vector<SFtFault> m_faults;
    int32_t m_current = -1;
    SWriteSession m_write;
    TFileKey m_readOpen{-1, -1};
    SErase m_erase;
    std::vector<bool> m_invalidation;
    TFileKey m_focus{-1, -1};
    uint32_t m_contentVersion = 5;
    int32_t m_opens = 0;
};

}  // namespace SimInstrument
