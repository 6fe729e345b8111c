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
    VASK_FT_MESSAGES(VASK_FT_KEEP)
#undef VASK_FT_KEEP
};

// A capture port with one file-transfer recorder registered at the given version.
struct SFtLink {
    explicit SFtLink(int32_t version = 10) : ft(&port, version) { port.RegisterProtocol(ft); }
    CCapturePort port;
    CFtRecorder ft;
};

}  // namespace TumoTest
