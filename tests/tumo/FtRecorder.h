#pragma once
// A file-transfer protocol object that keeps the last message of each class and the
// ids in arrival order; with the capture port of Recorders.h. Shared by the tests and
// the fuzz target.

#include "tests/tumo/Recorders.h"
#include "tumo/protocol/FileTransfer.h"

namespace TumoTest {

namespace FT = Tumo::Protocol::FileTransfer;

template <class TList>
struct TFtRecorderBase;
template <class... T>
struct TFtRecorderBase<FT::TMessageList<T...>> {
    using Type = TRecorder<T...>;
};

class CFtRecorder : public FT::CFileTransferBase, public TFtRecorderBase<FT::TAllMessages>::Type {
public:
    using CFileTransferBase::CFileTransferBase;
#define VASK_FT_KEEP(T) \
    void OnMessage(const FT::T& m) override { Keep(m); }
    VASK_FT_KEEP(CInvalidateFile) VASK_FT_KEEP(CInvalidateBank) VASK_FT_KEEP(CInvalidatePart)
    VASK_FT_KEEP(CQryContentVersion) VASK_FT_KEEP(CReqFileConvert) VASK_FT_KEEP(CReqFileSetDependency)
    VASK_FT_KEEP(CReqFileSetCategory) VASK_FT_KEEP(CQryFileGetFocus) VASK_FT_KEEP(CReqFileSetFocus)
    VASK_FT_KEEP(CQryFileGetDependency) VASK_FT_KEEP(CReqInvalidateEnable) VASK_FT_KEEP(CReqReset)
    VASK_FT_KEEP(CReqEraseCancel) VASK_FT_KEEP(CQryEraseStatus) VASK_FT_KEEP(CReqEraseAll)
    VASK_FT_KEEP(CReqEraseBlock) VASK_FT_KEEP(CQryFileInfo) VASK_FT_KEEP(CQryFileIterate)
    VASK_FT_KEEP(CReqFileRename) VASK_FT_KEEP(CReqFileSwap) VASK_FT_KEEP(CReqFileMove) VASK_FT_KEEP(CReqFileCopy)
    VASK_FT_KEEP(CReqFileDelete) VASK_FT_KEEP(CReqFileRead) VASK_FT_KEEP(CReqFileWrite) VASK_FT_KEEP(CReqFileClose)
    VASK_FT_KEEP(CReqFileOpen) VASK_FT_KEEP(CReqFileCreate) VASK_FT_KEEP(CQryPartState) VASK_FT_KEEP(CReqEnd)
    VASK_FT_KEEP(CReqBegin) VASK_FT_KEEP(CQryBankList) VASK_FT_KEEP(CQryPartList) VASK_FT_KEEP(CRpyContentVersion)
    VASK_FT_KEEP(CAckFileConvert) VASK_FT_KEEP(CAckFileSetDependency) VASK_FT_KEEP(CAckFileSetCategory)
    VASK_FT_KEEP(CRpyFileGetFocus) VASK_FT_KEEP(CAckFileSetFocus) VASK_FT_KEEP(CRpyFileGetDependency)
    VASK_FT_KEEP(CAckInvalidateEnable) VASK_FT_KEEP(CAckReset) VASK_FT_KEEP(CAckEraseCancel)
    VASK_FT_KEEP(CRpyEraseStatus) VASK_FT_KEEP(CAckEraseAll) VASK_FT_KEEP(CAckEraseBlock) VASK_FT_KEEP(CRpyFileInfo)
    VASK_FT_KEEP(CRpyFileIterate) VASK_FT_KEEP(CAckFileRename) VASK_FT_KEEP(CAckFileSwap) VASK_FT_KEEP(CAckFileMove)
    VASK_FT_KEEP(CAckFileCopy) VASK_FT_KEEP(CAckFileDelete) VASK_FT_KEEP(CAckFileRead) VASK_FT_KEEP(CAckFileWrite)
    VASK_FT_KEEP(CAckFileClose) VASK_FT_KEEP(CAckFileOpen) VASK_FT_KEEP(CAckFileCreate) VASK_FT_KEEP(CRpyPartState)
    VASK_FT_KEEP(CAckEnd) VASK_FT_KEEP(CAckBegin) VASK_FT_KEEP(CRpyBankList) VASK_FT_KEEP(CRpyPartList)
#undef VASK_FT_KEEP
};

// A capture port with one file-transfer recorder registered at the given version.
struct SFtLink {
    explicit SFtLink(int32_t version = 10) : ft(&port, version) { port.RegisterProtocol(ft); }
    CCapturePort port;
    CFtRecorder ft;
};

}  // namespace TumoTest
