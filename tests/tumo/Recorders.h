/*
 * Stands in for both ends of the port framework, in memory. What a protocol sends ends as a byte
 * vector in the port's m_sent, while bytes given to Feed enter the port as one transfer, and the
 * recorder handler that gets the decoded message stores a copy and its id. SLink ties one port to
 * four recorders, and ProtocolFor and LastOf pick the recorder from the message type at compile
 * time, so one test template can cover messages of different protocols. Nothing is cleared between
 * messages: m_sent and m_ids keep growing, and a newer message replaces the stored one of its
 * class.
 */
#pragma once
// Test doubles for the port framework: a USB-framed port that keeps what is sent,
// and one recording protocol per protocol base that keeps the last message of each
// class and the ids in the order they arrived. Shared by the tests and the fuzz target.

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/Ctrl.h"
#include "tumo/protocol/InstrCtrl.h"
#include "tumo/protocol/MIDIX.h"
#include "tumo/protocol/UI.h"

namespace TumoTest {

using Bytes = std::vector<uint8_t>;

class CCapturePort : public Tumo::Port::CPortUSBBase {
public:
    // Both ways of sending end in Keep, so m_sent does not tell a synchronous send from the other
    // kind, nor which protocol sent the frame.
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO& s) override { return Keep(s); }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO& s) override { return Keep(s); }
    std::string GetPortErrorText(const Tumo::Port::SPortError& e) const override
    {
        return "port code " + std::to_string(e.code);
    }
    // Feeds bytes as one received transfer.
    int32_t Feed(const Bytes& bytes)
    {
        // The stream length is in bits, so 3 bytes are passed as 24. The stream is given a pointer
        // into the caller's vector, which has to stay unchanged until Receive returns.
        Tumo::CBitStreamI s(bytes.data(), static_cast<uint32_t>(8 * bytes.size()));
        return Receive(s);
    }
    std::vector<Bytes> m_sent;

private:
    int32_t Keep(Tumo::CBitStreamO& s)
    {
        // GetPosition counts bits: a stream at bit 40 is kept as 5 bytes. The bytes are copied, so
        // the entry stays valid after the sender's buffer is gone.
        m_sent.emplace_back(s.GetData(), s.GetData() + s.GetPosition() / 8);
        // The result is the number of frames kept so far (1 for the first send, 2 for the second),
        // so it is positive and not a byte count.
        return static_cast<int32_t>(m_sent.size());
    }
};

// Keeps the last message of each class in a tuple of optionals.
template <class... TMsgs>
class TRecorder {
public:
    // True when T is exactly one of the listed classes. ProtocolFor and LastOf use it to choose a
    // recorder without creating any object.
    template <class T>
    static constexpr bool kHas = (std::is_same_v<T, TMsgs> || ...);
    // Empty until the first message of class T arrives. The lookup is by type, so T must occur
    // exactly once in TMsgs; an unlisted or repeated class does not compile.
    template <class T>
    const std::optional<T>& Last() const
    {
        return std::get<std::optional<T>>(m_last);
    }
    // One entry per handled message, repeats included, so two messages of one class give two ids
    // although Last holds just the second.
    std::vector<int32_t> m_ids;

protected:
    // T is deduced from the handler's parameter and selects both the id and the tuple slot, which
    // is why the handlers below can all have the same body.
    template <class T>
    void Keep(const T& msg)
    {
        m_ids.push_back(T::kId);
        std::get<std::optional<T>>(m_last) = msg;
    }

private:
    std::tuple<std::optional<TMsgs>...> m_last;
};

namespace C = Tumo::Protocol::Ctrl;
// This protocol base has a separately named handler per message, where the other three overload
// OnMessage. A class handled here must also be in the TRecorder list, or its Keep call does not
// compile.
class CCtrlRecorder : public C::CCtrlBase,
                      public TRecorder<C::CQryVersion, C::CRpyVersion, C::CQryProtocol, C::CRpyProtocol,
                                       C::CReqReboot, C::CReqBoot, C::CQryVersionSpec, C::CRpyVersionSpec,
                                       C::CReqSetSerial, C::CAckSetSerial> {
public:
    using CCtrlBase::CCtrlBase;
    void OnReqSetSerial(const C::CReqSetSerial& m) override { Keep(m); }
    void OnQryVersionSpec(const C::CQryVersionSpec& m) override { Keep(m); }
    void OnReqBoot(const C::CReqBoot& m) override { Keep(m); }
    void OnReqReboot(const C::CReqReboot& m) override { Keep(m); }
    void OnQryProtocol(const C::CQryProtocol& m) override { Keep(m); }
    void OnQryVersion(const C::CQryVersion& m) override { Keep(m); }
    void OnAckSetSerial(const C::CAckSetSerial& m) override { Keep(m); }
    void OnRpyVersionSpec(const C::CRpyVersionSpec& m) override { Keep(m); }
    void OnRpyProtocol(const C::CRpyProtocol& m) override { Keep(m); }
    void OnRpyVersion(const C::CRpyVersion& m) override { Keep(m); }
};

namespace U = Tumo::Protocol::UI;
class CUIRecorder : public U::CUIBase,
                    public TRecorder<U::CReqBegin, U::CAckBegin, U::CReqEnd, U::CAckEnd, U::CQryInfo, U::CRpyInfo,
                                     U::CReqText, U::CReqProgress> {
public:
    using CUIBase::CUIBase;
    void OnMessage(const U::CReqProgress& m) override { Keep(m); }
    void OnMessage(const U::CReqText& m) override { Keep(m); }
    void OnMessage(const U::CQryInfo& m) override { Keep(m); }
    void OnMessage(const U::CReqEnd& m) override { Keep(m); }
    void OnMessage(const U::CReqBegin& m) override { Keep(m); }
    void OnMessage(const U::CRpyInfo& m) override { Keep(m); }
    void OnMessage(const U::CAckEnd& m) override { Keep(m); }
    void OnMessage(const U::CAckBegin& m) override { Keep(m); }
};

namespace I = Tumo::Protocol::InstrCtrl;
// The inherited constructor takes a protocol version after the port, which SLink passes on from
// its own argument.
class CInstrCtrlRecorder
    : public I::CInstrCtrlBase,
      public TRecorder<I::CReqSetInstr, I::CAckSetInstr, I::CQryGetInstr, I::CRpyGetInstr, I::CReqSetInstrParam,
                       I::CAckSetInstrParam, I::CQryGetInstrParam, I::CRpyGetInstrParam, I::CReqSetNoteParam,
                       I::CAckSetNoteParam, I::CQryGetNoteParam, I::CRpyGetNoteParam, I::CReqSetNoteParamMap,
                       I::CAckSetNoteParamMap, I::CQryGetNoteParamMap, I::CRpyGetNoteParamMap, I::CReqStrokeEnable,
                       I::CAckStrokeEnable, I::CStroke> {
public:
    using CInstrCtrlBase::CInstrCtrlBase;
    void OnMessage(const I::CReqStrokeEnable& m) override { Keep(m); }
    void OnMessage(const I::CQryGetNoteParamMap& m) override { Keep(m); }
    void OnMessage(const I::CReqSetNoteParamMap& m) override { Keep(m); }
    void OnMessage(const I::CQryGetNoteParam& m) override { Keep(m); }
    void OnMessage(const I::CReqSetNoteParam& m) override { Keep(m); }
    void OnMessage(const I::CQryGetInstrParam& m) override { Keep(m); }
    void OnMessage(const I::CReqSetInstrParam& m) override { Keep(m); }
    void OnMessage(const I::CQryGetInstr& m) override { Keep(m); }
    void OnMessage(const I::CReqSetInstr& m) override { Keep(m); }
    void OnMessage(const I::CAckStrokeEnable& m) override { Keep(m); }
    void OnMessage(const I::CRpyGetNoteParamMap& m) override { Keep(m); }
    void OnMessage(const I::CAckSetNoteParamMap& m) override { Keep(m); }
    void OnMessage(const I::CRpyGetNoteParam& m) override { Keep(m); }
    void OnMessage(const I::CAckSetNoteParam& m) override { Keep(m); }
    void OnMessage(const I::CRpyGetInstrParam& m) override { Keep(m); }
    void OnMessage(const I::CAckSetInstrParam& m) override { Keep(m); }
    void OnMessage(const I::CRpyGetInstr& m) override { Keep(m); }
    void OnMessage(const I::CAckSetInstr& m) override { Keep(m); }
    void OnMessage(const I::CStroke& m) override { Keep(m); }
};

namespace M = Tumo::Protocol::MIDIX;
class CMIDIXRecorder : public M::CMIDIXBase,
                       public TRecorder<M::CReqUpstreamEnable, M::CAckUpstreamEnable, M::CNoteOn, M::CReqNoteOn,
                                        M::CAckNoteOn, M::CNoteOff, M::CReqNoteOff, M::CAckNoteOff> {
public:
    using CMIDIXBase::CMIDIXBase;
    void OnMessage(const M::CReqNoteOff& m) override { Keep(m); }
    void OnMessage(const M::CReqNoteOn& m) override { Keep(m); }
    void OnMessage(const M::CReqUpstreamEnable& m) override { Keep(m); }
    void OnMessage(const M::CAckNoteOff& m) override { Keep(m); }
    void OnMessage(const M::CAckNoteOn& m) override { Keep(m); }
    void OnMessage(const M::CAckUpstreamEnable& m) override { Keep(m); }
    void OnMessage(const M::CNoteOn& m) override { Keep(m); }
    void OnMessage(const M::CNoteOff& m) override { Keep(m); }
};

// Every frame id a recorder has seen, over all four protocols.
inline size_t HandledCount(const CCtrlRecorder& c, const CUIRecorder& u, const CInstrCtrlRecorder& i,
                           const CMIDIXRecorder& m)
{
    // Sums the lengths of the id lists, so it counts messages and not distinct classes: the same
    // message received twice adds 2.
    return c.m_ids.size() + u.m_ids.size() + i.m_ids.size() + m.m_ids.size();
}

// Hex digits, spaces allowed between bytes.
inline Bytes FromHex(const std::string& hex)
{
    // Spaces are dropped before pairing, so "0A 1B" and "0a1b" give the same two bytes.
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits.push_back(c);
    Bytes out;
    // Takes two digits at a time and stops when fewer than two are left: "ABC" gives the single
    // byte AB, and an empty string gives no bytes. A pair that does not start as a number makes
    // std::stoul throw.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace TumoTest

namespace TumoTest {

// One USB-framed port with a recorder of each protocol registered.
struct SLink {
    explicit SLink(int32_t instrCtrlVersion = 3) : ic(&port, instrCtrlVersion)
    {
        // Registration waits for the constructor body, when the port and all four recorders have
        // been built.
        port.RegisterProtocol(ctrl);
        port.RegisterProtocol(ui);
        port.RegisterProtocol(ic);
        port.RegisterProtocol(midix);
    }
    size_t Handled() const { return HandledCount(ctrl, ui, ic, midix); }

    // Must stay the first member. The recorders take its address while they are constructed, and
    // members are destroyed in reverse order, so the port also outlives them.
    CCapturePort port;
    CCtrlRecorder ctrl{&port};
    CUIRecorder ui{&port};
    CInstrCtrlRecorder ic;
    CMIDIXRecorder midix{&port};
};

// A type found in none of the first three lists falls through to midix here without a compile
// error.
template <class T>
Tumo::Port::CProtocolBase& ProtocolFor(SLink& l)
{
    if constexpr (CCtrlRecorder::kHas<T>)
        return l.ctrl;
    else if constexpr (CUIRecorder::kHas<T>)
        return l.ui;
    else if constexpr (CInstrCtrlRecorder::kHas<T>)
        return l.ic;
    else
        return l.midix;
}

// The branches must be if constexpr: Last<T> does not compile on a recorder that lacks T, and
// discarded branches are not instantiated. For the same reason a type unknown to all four
// recorders is rejected in the last branch.
template <class T>
const std::optional<T>& LastOf(const SLink& l)
{
    if constexpr (CCtrlRecorder::kHas<T>)
        return l.ctrl.Last<T>();
    else if constexpr (CUIRecorder::kHas<T>)
        return l.ui.Last<T>();
    else if constexpr (CInstrCtrlRecorder::kHas<T>)
        return l.ic.Last<T>();
    else
        return l.midix.Last<T>();
}

// The frame a message writes.
inline Bytes WriteFrame(const Tumo::Port::CMsgBase& msg, uint32_t* written = nullptr)
{
    // Room for 2048 bytes, handed to the stream as 16384 bits. The vector is cut to the written
    // length afterwards.
    Bytes buffer(2048);
    Tumo::CBitStreamO s(buffer.data(), static_cast<uint32_t>(8 * buffer.size()));
    // The return value of Write goes to the caller unchanged, while the frame length comes from
    // the stream position, so a test can compare the two.
    const uint32_t n = msg.Write(s);
    if (written)
        *written = n;
    buffer.resize(s.GetPosition() / 8);
    return buffer;
}

}  // namespace TumoTest
