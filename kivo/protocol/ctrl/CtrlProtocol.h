#pragma once
// The host's control-protocol client: one protocol-list query at a time, a reply
// timer, and a listener told how the query ended. GUI thread only.

#include <cstdint>
#include <vector>

#include "kivo/port/TimeoutHandler.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/Ctrl.h"

namespace Kivo::Protocol::Ctrl {

class ICtrlProtocol {
public:
    virtual ~ICtrlProtocol() = default;
    // 0: a reply arrived and its table can be read; 1: no reply within the time-out.
    // The client may be destroyed inside this call.
    virtual void OnFinished(int32_t result) = 0;
};

class CCtrlProtocol : public Tumo::Protocol::Ctrl::CCtrlBase, public Kivo::Port::CTimeoutHandler {
public:
    static constexpr uint32_t kBufferSize = 16384;

    // Registers with the port; an open port answers with OnPortOpen at once.
    CCtrlProtocol(Tumo::Port::CPortUSBBase& port, ICtrlProtocol* listener);
    ~CCtrlProtocol() override;

    // 2 while a query is outstanding (also after its time-out, until the port reopens);
    // else sends the query, starts the reply timer and answers 0.
    int32_t QueryProtocols();
    bool HasProtocol(int id) const;
    // -1 before any reply.
    int32_t GetProtocolVersion(int id) const;

    void OnPortOpen() override;
    void OnPortClose() override;
    void OnRpyProtocol(const Tumo::Protocol::Ctrl::CRpyProtocol& msg) override;
    void OnTimeout() override;

    void OnReqSetSerial(const Tumo::Protocol::Ctrl::CReqSetSerial&) override {}
    void OnQryVersionSpec(const Tumo::Protocol::Ctrl::CQryVersionSpec&) override {}
    void OnReqBoot(const Tumo::Protocol::Ctrl::CReqBoot&) override {}
    void OnReqReboot(const Tumo::Protocol::Ctrl::CReqReboot&) override {}
    void OnQryProtocol(const Tumo::Protocol::Ctrl::CQryProtocol&) override {}
    void OnQryVersion(const Tumo::Protocol::Ctrl::CQryVersion&) override {}
    void OnAckSetSerial(const Tumo::Protocol::Ctrl::CAckSetSerial&) override {}
    void OnRpyVersionSpec(const Tumo::Protocol::Ctrl::CRpyVersionSpec&) override {}
    void OnRpyVersion(const Tumo::Protocol::Ctrl::CRpyVersion&) override {}

private:
    void DropReply();

    Tumo::Port::CPortUSBBase& m_port;
    ICtrlProtocol* m_listener;  // not owned
    std::vector<uint8_t> m_buffer;
    bool m_outstanding = false;
    bool m_timedOut = false;  // the outstanding query timed out: a late reply is ignored
    bool m_hasReply = false;
    bool m_present[Tumo::Port::kProtocolSlots] = {};
    int32_t m_versions[Tumo::Port::kProtocolSlots] = {};
};

}  // namespace Kivo::Protocol::Ctrl
