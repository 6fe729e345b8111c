/*
 * Declares one class per control message and the handler base for them. Each class fixes its
 * message id, 0 to 9, as the template argument and, where it has a body, holds it as public fields
 * that WriteBody and ReadBody convert to and from the wire. A concrete protocol derives from
 * CCtrlBase and implements all ten handlers, which Receive selects by message id.
 */
#pragma once
// The control protocol (id 7): which protocols the instrument speaks, version
// queries, reboot and boot, the serial number. Its 16- and 32-bit fields use the
// packed 7-bit forms on a system-exclusive port.

#include <cstdint>

#include "tumo/protocol/MsgTemplates.h"

namespace Tumo::Protocol::Ctrl {

constexpr int32_t kProtocolId = 7;
// Receive tests for equality with this value, so raising it drops frames that still carry 0.
constexpr int32_t kVersion = 0;

class CQryVersion final : public TEmptyMsg<0> {
public:
    using TEmptyMsg::TEmptyMsg;
};

class CRpyVersion final : public TMsg<1> {
public:
    using TMsg::TMsg;
    uint8_t m_a = 0;
    uint8_t m_b = 0;
    uint16_t m_c = 0;
    // Like m_e this is 32 bits wide in memory but one byte on the wire: 0 to 255 survive the trip,
    // or 0 to 127 on a system-exclusive port.
    int32_t m_d = 0;
    int32_t m_e = 1;
    uint16_t m_f = 0;
    uint16_t m_g = 0;
    uint32_t m_h = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CQryProtocol final : public TEmptyMsg<2> {
public:
    using TEmptyMsg::TEmptyMsg;
};

// The protocols the instrument speaks: presence and version by protocol id.
class CRpyProtocol final : public TMsg<3> {
public:
    using TMsg::TMsg;
    // Indexed by protocol id; entries that are false are left out of the body.
    bool m_present[Port::kProtocolSlots] = {};
    // Meaningful only where m_present is true. One byte is sent, so 256 would arrive as 0.
    int32_t m_version[Port::kProtocolSlots] = {};

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

// The value goes out masked to 7 bits on every port.
class CReqReboot final : public TMsg<4> {
public:
    using TMsg::TMsg;
    // A value of 200 is sent as 72, because only the low 7 bits are kept.
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CReqBoot final : public TMsg<5> {
public:
    using TMsg::TMsg;
    uint32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CQryVersionSpec final : public TMsg<6> {
public:
    using TMsg::TMsg;
    // Only the low byte is sent, and it is read back as an unsigned value.
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CRpyVersionSpec final : public TMsg<7> {
public:
    using TMsg::TMsg;
    // The defaults of these three fields go out as they are if the sender fills nothing in. The
    // kind travels as one byte, the other two as 16-bit fields.
    int32_t m_kind = 3;
    uint16_t m_first = 0xFFFF;
    uint16_t m_second = 0xFFFF;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CReqSetSerial final : public TMsg<8> {
public:
    using TMsg::TMsg;
    uint32_t m_serial = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

class CAckSetSerial final : public TMsg<9> {
public:
    using TMsg::TMsg;
    // Only the low byte is sent, so results have to fit in it to arrive unchanged.
    int32_t m_result = 0;

protected:
    void WriteBody(CBitStreamO& stream, bool sysEx) const override;
    void ReadBody(CBoundedReader& reader) override;
};

// Protocol base: version 0; frames of another version and unknown ids are dropped.
class CCtrlBase : public Port::CProtocolBase {
public:
    explicit CCtrlBase(Port::CPortBase* port) : CProtocolBase(port, kVersion) {}

    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    int32_t GetProtocolId() const override { return kProtocolId; }

    // Queries and requests come first, then the replies. Receive matches by id, so the order of
    // these declarations does not affect dispatch.
    virtual void OnReqSetSerial(const CReqSetSerial& msg) = 0;
    virtual void OnQryVersionSpec(const CQryVersionSpec& msg) = 0;
    virtual void OnReqBoot(const CReqBoot& msg) = 0;
    virtual void OnReqReboot(const CReqReboot& msg) = 0;
    virtual void OnQryProtocol(const CQryProtocol& msg) = 0;
    virtual void OnQryVersion(const CQryVersion& msg) = 0;
    virtual void OnAckSetSerial(const CAckSetSerial& msg) = 0;
    virtual void OnRpyVersionSpec(const CRpyVersionSpec& msg) = 0;
    virtual void OnRpyProtocol(const CRpyProtocol& msg) = 0;
    virtual void OnRpyVersion(const CRpyVersion& msg) = 0;
};

}  // namespace Tumo::Protocol::Ctrl
