#pragma once
// The file-transfer protocol object (id 12): checks each frame's header, builds the
// message of its id, reads the body with the gates of this object's own version and
// calls the handler of that class. A frame of a version outside 3..10, an id above 62
// or a body that does not fit its frame reaches no handler. GUI thread only.

#include "tumo/protocol/FileTransferMsgs.h"

namespace Tumo::Protocol::FileTransfer {

constexpr int32_t kMessageCount = 63;

// True exactly for versions 3 to 10.
bool IsVersionSupported(uint32_t version);
// The text of a status code carried by replies; "Unknown error" for codes without one.
const char* GetStatusText(uint32_t code);

class CFileTransferBase : public Port::CProtocolBase {
public:
    CFileTransferBase(Port::CPortBase* port, int32_t version) : CProtocolBase(port, version) {}

    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    int32_t GetProtocolId() const override { return kProtocolId; }

    // Change notices, then the host's queries and requests, then the replies.
    virtual void OnMessage(const CInvalidateFile& msg) = 0;
    virtual void OnMessage(const CInvalidateBank& msg) = 0;
    virtual void OnMessage(const CInvalidatePart& msg) = 0;
    virtual void OnMessage(const CQryContentVersion& msg) = 0;
    virtual void OnMessage(const CReqFileConvert& msg) = 0;
    virtual void OnMessage(const CReqFileSetDependency& msg) = 0;
    virtual void OnMessage(const CReqFileSetCategory& msg) = 0;
    virtual void OnMessage(const CQryFileGetFocus& msg) = 0;
    virtual void OnMessage(const CReqFileSetFocus& msg) = 0;
    virtual void OnMessage(const CQryFileGetDependency& msg) = 0;
    virtual void OnMessage(const CReqInvalidateEnable& msg) = 0;
    virtual void OnMessage(const CReqReset& msg) = 0;
    virtual void OnMessage(const CReqEraseCancel& msg) = 0;
    virtual void OnMessage(const CQryEraseStatus& msg) = 0;
    virtual void OnMessage(const CReqEraseAll& msg) = 0;
    virtual void OnMessage(const CReqEraseBlock& msg) = 0;
    virtual void OnMessage(const CQryFileInfo& msg) = 0;
    virtual void OnMessage(const CQryFileIterate& msg) = 0;
    virtual void OnMessage(const CReqFileRename& msg) = 0;
    virtual void OnMessage(const CReqFileSwap& msg) = 0;
    virtual void OnMessage(const CReqFileMove& msg) = 0;
    virtual void OnMessage(const CReqFileCopy& msg) = 0;
    virtual void OnMessage(const CReqFileDelete& msg) = 0;
    virtual void OnMessage(const CReqFileRead& msg) = 0;
    virtual void OnMessage(const CReqFileWrite& msg) = 0;
    virtual void OnMessage(const CReqFileClose& msg) = 0;
    virtual void OnMessage(const CReqFileOpen& msg) = 0;
    virtual void OnMessage(const CReqFileCreate& msg) = 0;
    virtual void OnMessage(const CQryPartState& msg) = 0;
    virtual void OnMessage(const CReqEnd& msg) = 0;
    virtual void OnMessage(const CReqBegin& msg) = 0;
    virtual void OnMessage(const CQryBankList& msg) = 0;
    virtual void OnMessage(const CQryPartList& msg) = 0;
    virtual void OnMessage(const CRpyContentVersion& msg) = 0;
    virtual void OnMessage(const CAckFileConvert& msg) = 0;
    virtual void OnMessage(const CAckFileSetDependency& msg) = 0;
    virtual void OnMessage(const CAckFileSetCategory& msg) = 0;
    virtual void OnMessage(const CRpyFileGetFocus& msg) = 0;
    virtual void OnMessage(const CAckFileSetFocus& msg) = 0;
    virtual void OnMessage(const CRpyFileGetDependency& msg) = 0;
    virtual void OnMessage(const CAckInvalidateEnable& msg) = 0;
    virtual void OnMessage(const CAckReset& msg) = 0;
    virtual void OnMessage(const CAckEraseCancel& msg) = 0;
    virtual void OnMessage(const CRpyEraseStatus& msg) = 0;
    virtual void OnMessage(const CAckEraseAll& msg) = 0;
    virtual void OnMessage(const CAckEraseBlock& msg) = 0;
    virtual void OnMessage(const CRpyFileInfo& msg) = 0;
    virtual void OnMessage(const CRpyFileIterate& msg) = 0;
    virtual void OnMessage(const CAckFileRename& msg) = 0;
    virtual void OnMessage(const CAckFileSwap& msg) = 0;
    virtual void OnMessage(const CAckFileMove& msg) = 0;
    virtual void OnMessage(const CAckFileCopy& msg) = 0;
    virtual void OnMessage(const CAckFileDelete& msg) = 0;
    virtual void OnMessage(const CAckFileRead& msg) = 0;
    virtual void OnMessage(const CAckFileWrite& msg) = 0;
    virtual void OnMessage(const CAckFileClose& msg) = 0;
    virtual void OnMessage(const CAckFileOpen& msg) = 0;
    virtual void OnMessage(const CAckFileCreate& msg) = 0;
    virtual void OnMessage(const CRpyPartState& msg) = 0;
    virtual void OnMessage(const CAckEnd& msg) = 0;
    virtual void OnMessage(const CAckBegin& msg) = 0;
    virtual void OnMessage(const CRpyBankList& msg) = 0;
    virtual void OnMessage(const CRpyPartList& msg) = 0;
};

// Every message class in message-id order (index = id).
template <class... T>
struct TMessageList {};
using TAllMessages = TMessageList<
    CQryPartList, CRpyPartList, CQryBankList, CRpyBankList, CReqBegin, CAckBegin, CReqEnd, CAckEnd, CQryPartState,
    CRpyPartState, CReqFileCreate, CAckFileCreate, CReqFileOpen, CAckFileOpen, CReqFileClose, CAckFileClose,
    CReqFileWrite, CAckFileWrite, CReqFileRead, CAckFileRead, CReqFileDelete, CAckFileDelete, CReqFileCopy,
    CAckFileCopy, CReqFileMove, CAckFileMove, CReqFileSwap, CAckFileSwap, CReqFileRename, CAckFileRename,
    CQryFileInfo, CRpyFileInfo, CQryFileIterate, CRpyFileIterate, CReqEraseBlock, CAckEraseBlock, CReqEraseAll,
    CAckEraseAll, CQryEraseStatus, CRpyEraseStatus, CQryFileGetDependency, CRpyFileGetDependency, CInvalidatePart,
    CInvalidateBank, CInvalidateFile, CReqInvalidateEnable, CAckInvalidateEnable, CReqFileSetFocus,
    CAckFileSetFocus, CQryFileGetFocus, CRpyFileGetFocus, CReqFileSetCategory, CAckFileSetCategory,
    CReqFileSetDependency, CAckFileSetDependency, CReqEraseCancel, CAckEraseCancel, CReqReset, CAckReset,
    CReqFileConvert, CAckFileConvert, CQryContentVersion, CRpyContentVersion>;

// A handler base whose every handler does nothing; derive and override what is needed.
class CFileTransferIgnoring : public CFileTransferBase {
public:
    using CFileTransferBase::CFileTransferBase;
#define VASK_FT_IGNORE(T) \
    void OnMessage(const T&) override {}
    VASK_FT_IGNORE(CInvalidateFile) VASK_FT_IGNORE(CInvalidateBank) VASK_FT_IGNORE(CInvalidatePart)
    VASK_FT_IGNORE(CQryContentVersion) VASK_FT_IGNORE(CReqFileConvert) VASK_FT_IGNORE(CReqFileSetDependency)
    VASK_FT_IGNORE(CReqFileSetCategory) VASK_FT_IGNORE(CQryFileGetFocus) VASK_FT_IGNORE(CReqFileSetFocus)
    VASK_FT_IGNORE(CQryFileGetDependency) VASK_FT_IGNORE(CReqInvalidateEnable) VASK_FT_IGNORE(CReqReset)
    VASK_FT_IGNORE(CReqEraseCancel) VASK_FT_IGNORE(CQryEraseStatus) VASK_FT_IGNORE(CReqEraseAll)
    VASK_FT_IGNORE(CReqEraseBlock) VASK_FT_IGNORE(CQryFileInfo) VASK_FT_IGNORE(CQryFileIterate)
    VASK_FT_IGNORE(CReqFileRename) VASK_FT_IGNORE(CReqFileSwap) VASK_FT_IGNORE(CReqFileMove)
    VASK_FT_IGNORE(CReqFileCopy) VASK_FT_IGNORE(CReqFileDelete) VASK_FT_IGNORE(CReqFileRead)
    VASK_FT_IGNORE(CReqFileWrite) VASK_FT_IGNORE(CReqFileClose) VASK_FT_IGNORE(CReqFileOpen)
    VASK_FT_IGNORE(CReqFileCreate) VASK_FT_IGNORE(CQryPartState) VASK_FT_IGNORE(CReqEnd) VASK_FT_IGNORE(CReqBegin)
    VASK_FT_IGNORE(CQryBankList) VASK_FT_IGNORE(CQryPartList) VASK_FT_IGNORE(CRpyContentVersion)
    VASK_FT_IGNORE(CAckFileConvert) VASK_FT_IGNORE(CAckFileSetDependency) VASK_FT_IGNORE(CAckFileSetCategory)
    VASK_FT_IGNORE(CRpyFileGetFocus) VASK_FT_IGNORE(CAckFileSetFocus) VASK_FT_IGNORE(CRpyFileGetDependency)
    VASK_FT_IGNORE(CAckInvalidateEnable) VASK_FT_IGNORE(CAckReset) VASK_FT_IGNORE(CAckEraseCancel)
    VASK_FT_IGNORE(CRpyEraseStatus) VASK_FT_IGNORE(CAckEraseAll) VASK_FT_IGNORE(CAckEraseBlock)
    VASK_FT_IGNORE(CRpyFileInfo) VASK_FT_IGNORE(CRpyFileIterate) VASK_FT_IGNORE(CAckFileRename)
    VASK_FT_IGNORE(CAckFileSwap) VASK_FT_IGNORE(CAckFileMove) VASK_FT_IGNORE(CAckFileCopy)
    VASK_FT_IGNORE(CAckFileDelete) VASK_FT_IGNORE(CAckFileRead) VASK_FT_IGNORE(CAckFileWrite)
    VASK_FT_IGNORE(CAckFileClose) VASK_FT_IGNORE(CAckFileOpen) VASK_FT_IGNORE(CAckFileCreate)
    VASK_FT_IGNORE(CRpyPartState) VASK_FT_IGNORE(CAckEnd) VASK_FT_IGNORE(CAckBegin) VASK_FT_IGNORE(CRpyBankList)
    VASK_FT_IGNORE(CRpyPartList)
#undef VASK_FT_IGNORE
};

}  // namespace Tumo::Protocol::FileTransfer
