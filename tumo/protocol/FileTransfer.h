/*
 * Defines the handler interface for the 63 file-transfer messages and two ready-made subclasses.
 * Receive takes a frame to the OnMessage overload of its message class. Two lists drive the
 * generated code: TAllMessages, in id order, yields the dispatch table, and VASK_FT_MESSAGES
 * yields the overrides and the name table, so both must name the same classes. To handle a few
 * messages, derive from CFileTransferIgnoring; to treat all of them alike, give
 * TFileTransferForward a callable.
 */
#pragma once
// The file-transfer protocol object (id 12): checks each frame's header, builds the
// message of its id, reads the body with the gates of this object's own version and
// calls the handler of that class. A frame of a version outside 3..10, an id above 62
// or a body that does not fit its frame reaches no handler. GUI thread only.

#include <utility>

#include "tumo/protocol/FileTransferMsgs.h"

namespace Tumo::Protocol::FileTransfer {

// Ids run from 0 to 62. The dispatch table's size is checked against this count at compile time,
// so a new message needs its class in TAllMessages, its handler in CFileTransferBase, an entry in
// VASK_FT_MESSAGES and this number raised together.
constexpr int32_t kMessageCount = 63;

// True exactly for versions 3 to 10.
bool IsVersionSupported(uint32_t version);
// The text of a status code carried by replies; "Unknown error" for codes without one.
const char* GetStatusText(uint32_t code);

// There is one pure overload per message class, so a direct subclass must override all 63 to be
// instantiated. A subclass that declares only some of them hides the others from calls by name on
// its own type, but dispatch still reaches them because it goes through this class's member
// pointers.
class CFileTransferBase : public Port::CProtocolBase {
public:
    CFileTransferBase(Port::CPortBase* port, int32_t version) : CProtocolBase(port, version) {}

    // The header serves only for the version and id checks and is not passed on to the code that
    // reads the body.
    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    // Ports write this id into the headers they build, and their Receive refuses ids of 16 and
    // above.
    int32_t GetProtocolId() const override { return kProtocolId; }

    // Change notices, then the host's queries and requests, then the replies.
    virtual void OnMessage(const CInvalidateFile& msg) = 0;
    // The three notices have ids 42 to 44 and are the only messages outside the pairs of request
    // and reply.
    virtual void OnMessage(const CInvalidateBank& msg) = 0;
    virtual void OnMessage(const CInvalidatePart& msg) = 0;
    // From here to the CQryPartList handler come the 30 messages that have a reply. The reply's id
    // is one above the request's: CQryContentVersion is 61 and CRpyContentVersion is 62.
    virtual void OnMessage(const CQryContentVersion& msg) = 0;
    virtual void OnMessage(const CReqFileConvert& msg) = 0;
    virtual void OnMessage(const CReqFileSetDependency& msg) = 0;
    virtual void OnMessage(const CReqFileSetCategory& msg) = 0;
    virtual void OnMessage(const CQryFileGetFocus& msg) = 0;
    virtual void OnMessage(const CReqFileSetFocus& msg) = 0;
    virtual void OnMessage(const CQryFileGetDependency& msg) = 0;
    // Id 45, the first after the notices. The three notice ids shift the pattern: requests up to
    // 40 have even ids, those from 45 on have odd ones.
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
    // The 30 replies stand in the same order as their requests above, so a missing or misplaced
    // handler shows when the two runs are compared. VASK_FT_MESSAGES repeats this order.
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

// Applies X to every message class, in handler order.
#define VASK_FT_MESSAGES(X) X(CInvalidateFile) X(CInvalidateBank) X(CInvalidatePart) X(CQryContentVersion) \
    X(CReqFileConvert) X(CReqFileSetDependency) X(CReqFileSetCategory) X(CQryFileGetFocus) X(CReqFileSetFocus) \
    X(CQryFileGetDependency) X(CReqInvalidateEnable) X(CReqReset) X(CReqEraseCancel) X(CQryEraseStatus) \
    X(CReqEraseAll) X(CReqEraseBlock) X(CQryFileInfo) X(CQryFileIterate) X(CReqFileRename) X(CReqFileSwap) \
    X(CReqFileMove) X(CReqFileCopy) X(CReqFileDelete) X(CReqFileRead) X(CReqFileWrite) X(CReqFileClose) \
    X(CReqFileOpen) X(CReqFileCreate) X(CQryPartState) X(CReqEnd) X(CReqBegin) X(CQryBankList) X(CQryPartList) \
    X(CRpyContentVersion) X(CAckFileConvert) X(CAckFileSetDependency) X(CAckFileSetCategory) X(CRpyFileGetFocus) \
    X(CAckFileSetFocus) X(CRpyFileGetDependency) X(CAckInvalidateEnable) X(CAckReset) X(CAckEraseCancel) \
    X(CRpyEraseStatus) X(CAckEraseAll) X(CAckEraseBlock) X(CRpyFileInfo) X(CRpyFileIterate) X(CAckFileRename) \
    X(CAckFileSwap) X(CAckFileMove) X(CAckFileCopy) X(CAckFileDelete) X(CAckFileRead) X(CAckFileWrite) \
    X(CAckFileClose) X(CAckFileOpen) X(CAckFileCreate) X(CRpyPartState) X(CAckEnd) X(CAckBegin) X(CRpyBankList) \
    X(CRpyPartList)

// A handler base whose every handler does nothing; derive and override what is needed.
class CFileTransferIgnoring : public CFileTransferBase {
public:
    using CFileTransferBase::CFileTransferBase;
// Overrides one handler with an empty body. The override keyword makes the build fail if the list
// names a class without a handler in the base.
#define VASK_FT_IGNORE(T) \
    void OnMessage(const T&) override {}
    // Expands to all 63 overrides. A class missing from the list would keep its handler pure and
    // leave this class abstract.
    VASK_FT_MESSAGES(VASK_FT_IGNORE)
#undef VASK_FT_IGNORE
};

// Hands every message to one callable, for tools that treat all classes alike.
template <class TSink>
class TFileTransferForward : public CFileTransferBase {
public:
    // The sink is taken by value and moved in, so results that the caller wants to see afterwards
    // have to be reached through a reference or pointer held by the sink, and their target must
    // outlive this object.
    TFileTransferForward(Port::CPortBase* port, int32_t version, TSink sink)
        : CFileTransferBase(port, version), m_sink(std::move(sink))
    {
    }
// A value returned by the sink is discarded. OnMessage is not const, so a sink may change its own
// state between messages.
#define VASK_FT_FORWARD(T) \
    void OnMessage(const T& msg) override { m_sink(msg); }
    // The sink must accept each of the 63 classes, or the class does not compile. A generic lambda
    // taking const auto& does, and can tell the classes apart by their kId.
    VASK_FT_MESSAGES(VASK_FT_FORWARD)
#undef VASK_FT_FORWARD

private:
    TSink m_sink;
};

// The class name of a message id ("CQryPartList"), or null above 62.
const char* GetMessageName(uint32_t msgId);

}  // namespace Tumo::Protocol::FileTransfer
