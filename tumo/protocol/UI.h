#pragma once
// The user-interface protocol (id 6, version 1): the host takes over the
// instrument's display (begin, end), asks which displays there are (info), and
// shows a text or a progress value on one of them.

#include <cstdint>

#include "tumo/protocol/MsgTemplates.h"

namespace Tumo::Protocol::UI {

constexpr int32_t kProtocolId = 6;
constexpr int32_t kVersion = 1;
constexpr uint32_t kMaxDisplays = 8;
constexpr uint32_t kMaxText = 32;

// An acknowledgement: a 32-bit status, 1 until read.
template <int32_t Id>
class TAck : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    uint32_t m_status = 1;

protected:
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU32(m_status); }
    void ReadBody(CBoundedReader& r) override { m_status = r.ReadU32(); }
};

class CReqBegin final : public TEmptyMsg<0> {
public:
    using TEmptyMsg::TEmptyMsg;
};

class CAckBegin final : public TAck<1> {
public:
    using TAck::TAck;
};

class CReqEnd final : public TEmptyMsg<2> {
public:
    using TEmptyMsg::TEmptyMsg;
};

class CAckEnd final : public TAck<3> {
public:
    using TAck::TAck;
};

class CQryInfo final : public TEmptyMsg<4> {
public:
    using TEmptyMsg::TEmptyMsg;
};

struct SDisplay {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};

// Keeps at most 8 displays; further entries are left unread.
class CRpyInfo final : public TMsg<5> {
public:
    using TMsg::TMsg;
    uint32_t m_status = 1;
    uint32_t m_count = 0;
    SDisplay m_displays[kMaxDisplays];

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

// A text of at most 32 bytes (8-bit characters), kept with a terminator.
class CReqText final : public TMsg<6> {
public:
    using TMsg::TMsg;
    int32_t m_display = 0;
    int32_t m_second = 0;
    int32_t m_third = 0;
    char m_text[kMaxText + 1] = {};

    // Copies at most 32 bytes.
    void SetText(const char* bytes, uint32_t length);
    uint32_t GetTextLength() const;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CReqProgress final : public TMsg<7> {
public:
    using TMsg::TMsg;
    int32_t m_display = 0;
    int32_t m_style = 0;
    int32_t m_third = 0;
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CUIBase : public Port::CProtocolBase {
public:
    explicit CUIBase(Port::CPortBase* port) : CProtocolBase(port, kVersion) {}

    // Frames of any version but 1, and unknown ids, are dropped.
    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    int32_t GetProtocolId() const override { return kProtocolId; }

    virtual void OnMessage(const CReqProgress& msg) = 0;
    virtual void OnMessage(const CReqText& msg) = 0;
    virtual void OnMessage(const CQryInfo& msg) = 0;
    virtual void OnMessage(const CReqEnd& msg) = 0;
    virtual void OnMessage(const CReqBegin& msg) = 0;
    virtual void OnMessage(const CRpyInfo& msg) = 0;
    virtual void OnMessage(const CAckEnd& msg) = 0;
    virtual void OnMessage(const CAckBegin& msg) = 0;
};

}  // namespace Tumo::Protocol::UI
