/*
 * Defines the message classes of one protocol and the abstract receiver that handles them. Each
 * class fixes its id as a template argument and holds its body as public fields with defaults;
 * WriteBody and ReadBody move those fields in one agreed order, since the body carries no tags.
 * Each request or query has an even id from 0 to 16 and its answer has the next odd one, while the
 * stroke notification stands apart at 256. A concrete endpoint derives from CInstrCtrlBase and
 * implements one OnMessage overload per message class.
 */
#pragma once
// The instrument-control protocol (id 10, versions 2 and 3): an instrument name,
// instrument and per-note parameters, and stroke-played notifications. Version 3
// adds a fourth byte to the stroke notification.

#include <cstdint>

#include "tumo/protocol/MsgTemplates.h"

namespace Tumo::Protocol::InstrCtrl {

constexpr int32_t kProtocolId = 10;
// Counts characters without the terminator; buffers add one element for it.
constexpr uint32_t kMaxName = 64;
// Part of the wire layout: the note map messages send exactly this many values without a count, so
// both ends must agree on it.
constexpr int kNotes = 128;

// True for the versions this side speaks: 2 and 3.
bool IsVersionSupported(int32_t version);

// A name of at most 64 8-bit characters, kept with a terminator.
struct SName {
    // Zeroed from the start, so a new name is an empty string. The extra element leaves room for
    // the terminator after a full 64 characters.
    char text[kMaxName + 1] = {};
    void Set(const char* bytes, uint32_t length);
    uint32_t Length() const;
};

// A one-byte result, 3 until read.
template <int32_t Id>
class TResultAck : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    // Held as 32 bits but sent as one byte, so only 0 to 255 survive the trip. A sender that never
    // sets it sends 3.
    int32_t m_result = 3;

protected:
    // The cast keeps the low eight bits: 256 goes out as 0, and -1 arrives as 255.
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU8(static_cast<uint8_t>(m_result)); }
    void ReadBody(CBoundedReader& r) override { m_result = static_cast<int32_t>(r.ReadU8()); }
};

// A one-byte result (3) and a signed value (0).
template <int32_t Id>
class TResultValue : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    int32_t m_result = 3;
    // Travels as a full signed 32-bit value, so negative values survive, unlike in m_result.
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override
    {
        // Result first, then value; ReadBody must follow the same order, or it would take bytes of
        // one field for the other.
        s.WriteU8(static_cast<uint8_t>(m_result));
        s.WriteS32(m_value);
    }
    void ReadBody(CBoundedReader& r) override
    {
        m_result = static_cast<int32_t>(r.ReadU8());
        m_value = r.ReadS32();
    }
};

// A one-byte parameter number with its default.
template <int32_t Id, int32_t DefaultParam>
class TParamQuery : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    // The template argument sets the start value: 1 for the instrument parameter query, 2 for the
    // note map query.
    int32_t m_param = DefaultParam;

protected:
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU8(static_cast<uint8_t>(m_param)); }
    void ReadBody(CBoundedReader& r) override { m_param = static_cast<int32_t>(r.ReadU8()); }
};

// The base is the concrete TMsg<0>, so the short name TMsg is enough to inherit its constructor.
// The templates above must spell out TMsg<Id>, because their base depends on Id.
class CReqSetInstr final : public TMsg<0> {
public:
    using TMsg::TMsg;
    SName m_name;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

// Adds nothing to the template's fields; the separate type gives the acknowledgement its own
// OnMessage overload.
class CAckSetInstr final : public TResultAck<1> {
public:
    using TResultAck::TResultAck;
};

// Has no body, so the message id alone carries the question.
class CQryGetInstr final : public TEmptyMsg<2> {
public:
    using TEmptyMsg::TEmptyMsg;
};

class CRpyGetInstr final : public TMsg<3> {
public:
    using TMsg::TMsg;
    int32_t m_result = 3;
    SName m_name;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CReqSetInstrParam final : public TMsg<4> {
public:
    using TMsg::TMsg;
    // Starts at 1, the same default as in CQryGetInstrParam.
    int32_t m_param = 1;
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CAckSetInstrParam final : public TResultAck<5> {
public:
    using TResultAck::TResultAck;
};

class CQryGetInstrParam final : public TParamQuery<6, 1> {
public:
    using TParamQuery::TParamQuery;
};

// The body holds only the result and the value, not the parameter that was asked for.
class CRpyGetInstrParam final : public TResultValue<7> {
public:
    using TResultValue::TResultValue;
};

class CReqSetNoteParam final : public TMsg<8> {
public:
    using TMsg::TMsg;
    int32_t m_note = 0;
    // Starts at 2, as in the other per-note messages that carry a parameter number.
    int32_t m_param = 2;
    int32_t m_value = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CAckSetNoteParam final : public TResultAck<9> {
public:
    using TResultAck::TResultAck;
};

class CQryGetNoteParam final : public TMsg<10> {
public:
    using TMsg::TMsg;
    int32_t m_note = 0;
    int32_t m_param = 2;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

class CRpyGetNoteParam final : public TResultValue<11> {
public:
    using TResultValue::TResultValue;
};

// A byte (parameter number or result) followed by one value per note 0..127.
template <int32_t Id, int32_t DefaultFirst>
class TNoteMap : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    int32_t m_first = DefaultFirst;
    // Stored inside the message object, 512 bytes in all, so building a map message needs no
    // allocation for the values.
    int32_t m_values[kNotes] = {};

protected:
    void WriteBody(CBitStreamO& s, bool) const override
    {
        s.WriteU8(static_cast<uint8_t>(m_first));
        // With the leading byte the body is always 1 + 128 * 4 = 513 bytes.
        for (int32_t v : m_values)
            s.WriteS32(v);
    }
    void ReadBody(CBoundedReader& r) override
    {
        m_first = static_cast<int32_t>(r.ReadU8());
        // The loop variable is a reference, so each value read lands in the array itself.
        for (int32_t& v : m_values)
            v = r.ReadS32();
    }
};

// m_first is the parameter number.
class CReqSetNoteParamMap final : public TNoteMap<12, 2> {
public:
    using TNoteMap::TNoteMap;
};

class CAckSetNoteParamMap final : public TResultAck<13> {
public:
    using TResultAck::TResultAck;
};

class CQryGetNoteParamMap final : public TParamQuery<14, 2> {
public:
    using TParamQuery::TParamQuery;
};

// m_first is the result.
class CRpyGetNoteParamMap final : public TNoteMap<15, 3> {
public:
    using TNoteMap::TNoteMap;
};

class CReqStrokeEnable final : public TMsg<16> {
public:
    using TMsg::TMsg;
    bool m_enable = false;

protected:
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU8(m_enable ? 1 : 0); }
    // Any nonzero byte counts as on: a received 5 becomes true and would be written again as 1.
    void ReadBody(CBoundedReader& r) override { m_enable = r.ReadU8() != 0; }
};

class CAckStrokeEnable final : public TResultAck<17> {
public:
    using TResultAck::TResultAck;
};

// The stroke-played notification. The fourth byte travels only when the protocol
// object's own version is 3 or more (the received header's version does not decide).
class CStroke final : public TMsg<256> {
public:
    using TMsg::TMsg;
    int32_t m_kind = 0;
    int32_t m_second = 0;
    int32_t m_third = 0;
    uint32_t m_word = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    int32_t m_value3 = 0;
    // Starts at 0; a version 2 body has no byte for it.
    int32_t m_fourth = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override;
    void ReadBody(CBoundedReader& r) override;
};

// One base serves both directions, so a derived class must implement the handlers for requests as
// well as those for answers, even if some stay empty.
class CInstrCtrlBase : public Port::CProtocolBase {
public:
    // Two versions are in use, so the caller passes the one to speak; it also settles whether
    // strokes carry their fourth byte.
    CInstrCtrlBase(Port::CPortBase* port, int32_t version) : CProtocolBase(port, version) {}

    // Frames of a version other than 2 or 3, and unknown ids, are dropped.
    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    int32_t GetProtocolId() const override { return kProtocolId; }

    // The overloads differ only in the message type, so a new message class needs its own overload
    // here as well as a case in the dispatch.
    virtual void OnMessage(const CReqStrokeEnable& msg) = 0;
    virtual void OnMessage(const CQryGetNoteParamMap& msg) = 0;
    virtual void OnMessage(const CReqSetNoteParamMap& msg) = 0;
    virtual void OnMessage(const CQryGetNoteParam& msg) = 0;
    virtual void OnMessage(const CReqSetNoteParam& msg) = 0;
    virtual void OnMessage(const CQryGetInstrParam& msg) = 0;
    virtual void OnMessage(const CReqSetInstrParam& msg) = 0;
    virtual void OnMessage(const CQryGetInstr& msg) = 0;
    virtual void OnMessage(const CReqSetInstr& msg) = 0;
    virtual void OnMessage(const CAckStrokeEnable& msg) = 0;
    virtual void OnMessage(const CRpyGetNoteParamMap& msg) = 0;
    virtual void OnMessage(const CAckSetNoteParamMap& msg) = 0;
    virtual void OnMessage(const CRpyGetNoteParam& msg) = 0;
    virtual void OnMessage(const CAckSetNoteParam& msg) = 0;
    virtual void OnMessage(const CRpyGetInstrParam& msg) = 0;
    virtual void OnMessage(const CAckSetInstrParam& msg) = 0;
    virtual void OnMessage(const CRpyGetInstr& msg) = 0;
    virtual void OnMessage(const CAckSetInstr& msg) = 0;
    virtual void OnMessage(const CStroke& msg) = 0;
};

}  // namespace Tumo::Protocol::InstrCtrl
