/*
 * Defines the note messages, their acknowledgements and the abstract receiver of a small protocol.
 * Two templates hold the two common bodies, a single result word and three note words, and the
 * final classes only give them ids and distinct types. An incoming frame goes through
 * CMIDIXBase::Receive, which builds the class for its id and passes it to the OnMessage overload
 * of the derived class.
 */
#pragma once
// The MIDI extension protocol (id 13, version 0): note events between host and
// instrument; the host enables upstream notes and receives note on and note off.

#include <cstdint>

#include "tumo/protocol/MsgTemplates.h"

namespace Tumo::Protocol::MIDIX {

constexpr int32_t kProtocolId = 13;
constexpr int32_t kVersion = 0;

// A four-byte result, 1 until read.
template <int32_t Id>
class TAck : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    // Sent as a whole 32-bit word, so no value is cut on the way.
    uint32_t m_result = 1;

protected:
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU32(m_result); }
    void ReadBody(CBoundedReader& r) override { m_result = r.ReadU32(); }
};

// A note message: first word, note number, third word.
template <int32_t Id>
class TNote : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;
    uint32_t m_first = 0;
    uint32_t m_note = 0;
    uint32_t m_third = 0;

protected:
    void WriteBody(CBitStreamO& s, bool) const override
    {
        // Three words, 12 bytes in all; ReadBody has to take them in this same order.
        s.WriteU32(m_first);
        s.WriteU32(m_note);
        s.WriteU32(m_third);
    }
    void ReadBody(CBoundedReader& r) override
    {
        m_first = r.ReadU32();
        m_note = r.ReadU32();
        m_third = r.ReadU32();
    }
};

class CReqUpstreamEnable final : public TMsg<0> {
public:
    using TMsg::TMsg;
    bool m_enable = false;

protected:
    void WriteBody(CBitStreamO& s, bool) const override { s.WriteU8(m_enable ? 1 : 0); }
    // Any nonzero byte reads as true, although WriteBody sends only 0 or 1.
    void ReadBody(CBoundedReader& r) override { m_enable = r.ReadU8() != 0; }
};

class CAckUpstreamEnable final : public TAck<1> {
public:
    using TAck::TAck;
};

// Has the same body as CReqNoteOn; only the id and the type tell the two apart.
class CNoteOn final : public TNote<2> {
public:
    using TNote::TNote;
};

class CReqNoteOn final : public TNote<3> {
public:
    using TNote::TNote;
};

class CAckNoteOn final : public TAck<4> {
public:
    using TAck::TAck;
};

class CNoteOff final : public TNote<5> {
public:
    using TNote::TNote;
};

class CReqNoteOff final : public TNote<6> {
public:
    using TNote::TNote;
};

class CAckNoteOff final : public TAck<7> {
public:
    using TAck::TAck;
};

class CMIDIXBase : public Port::CProtocolBase {
public:
    // There is a single version, so it is fixed here and not left to the caller.
    explicit CMIDIXBase(Port::CPortBase* port) : CProtocolBase(port, kVersion) {}

    // Frames of any version but 0, and ids above 7, are dropped.
    void Receive(CBitStreamI& stream, const Port::SMsgHeader& header) override;
    int32_t GetProtocolId() const override { return kProtocolId; }

    // The message is a local object of DeliverMessage and is gone when the handler returns, so a
    // handler must copy what it wants to keep.
    virtual void OnMessage(const CReqNoteOff& msg) = 0;
    virtual void OnMessage(const CReqNoteOn& msg) = 0;
    virtual void OnMessage(const CReqUpstreamEnable& msg) = 0;
    virtual void OnMessage(const CAckNoteOff& msg) = 0;
    virtual void OnMessage(const CAckNoteOn& msg) = 0;
    virtual void OnMessage(const CAckUpstreamEnable& msg) = 0;
    virtual void OnMessage(const CNoteOn& msg) = 0;
    virtual void OnMessage(const CNoteOff& msg) = 0;
};

}  // namespace Tumo::Protocol::MIDIX
