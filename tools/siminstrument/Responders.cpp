/*
 * Plays the instrument's side of the control, user-interface, MIDIX and instrument-control
 * protocols. A handler fills in an answer and passes it to Reply, which writes it out and sends it
 * through the protocol it was built on. Display text and progress get no answer and are only
 * recorded. Notes and strokes start on the instrument's side and go out only while the host has
 * them enabled.
 */
#include "tools/siminstrument/Responders.h"

#include <algorithm>
#include <string>

#include "tumo/NameHash.h"

namespace SimInstrument {

namespace C = Tumo::Protocol::Ctrl;
namespace U = Tumo::Protocol::UI;
namespace M = Tumo::Protocol::MIDIX;
namespace I = Tumo::Protocol::InstrCtrl;

// The message must be built on a live protocol, because that is where it is sent; handlers pass
// *this for this reason. The buffer ends with the call, so a port that delivers later has to copy
// the bytes.
void Reply(const Tumo::Port::CMsgBase& msg)
{
    uint8_t buffer[1024];
    // The stream takes its size in bits: 1024 bytes are 8192 bits, the most a message sent this
    // way may fill.
    Tumo::CBitStreamO s(buffer, 8 * sizeof buffer);
    msg.Write(s);
    msg.GetProtocol().Send(s);
}

CCtrlResponder::CCtrlResponder(Tumo::Port::CPortBase& port, SIdentity& identity, IInstrumentActions& actions)
    : CCtrlBase(&port), m_identity(identity), m_actions(actions)
{
}

void CCtrlResponder::OnQryProtocol(const C::CQryProtocol&)
{
    C::CRpyProtocol reply(*this);
    for (const auto& p : m_identity.protocols) {
        // The id indexes the reply's arrays, so one out of range would write outside them.
        // ParseProtocols checks ids, but a list set directly in the identity has not passed
        // through it. If an id is listed twice, the later version wins.
        if (p.id < 0 || p.id >= Tumo::Port::kProtocolSlots)
            continue;
        reply.m_present[p.id] = true;
        reply.m_version[p.id] = p.version;
    }
    Reply(reply);
}

void CCtrlResponder::OnQryVersion(const C::CQryVersion&)
{
    C::CRpyVersion reply(*this);
    reply.m_c = m_identity.version;
    reply.m_f = m_identity.build;
    reply.m_g = m_identity.keyboardVariant;
    Reply(reply);
}

void CCtrlResponder::OnQryVersionSpec(const C::CQryVersionSpec&)
{
    C::CRpyVersionSpec reply(*this);
    reply.m_kind = 0;
    reply.m_first = m_identity.version;
    reply.m_second = m_identity.build;
    Reply(reply);
}

void CCtrlResponder::OnReqSetSerial(const C::CReqSetSerial& msg)
{
    // The number is kept as plain decimal text, without prefix or padding: 42 replaces "SIM-0001"
    // with "42".
    m_identity.serial = std::to_string(msg.m_serial);
    C::CAckSetSerial ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

CUIResponder::CUIResponder(Tumo::Port::CPortBase& port, const SIdentity& identity)
    : CUIBase(&port), m_identity(identity)
{
}

void CUIResponder::OnMessage(const U::CReqBegin&)
{
    ++m_record.begins;
    U::CAckBegin ack(*this);
    ack.m_status = 0;
    Reply(ack);
}

void CUIResponder::OnMessage(const U::CReqEnd&)
{
    ++m_record.ends;
    U::CAckEnd ack(*this);
    ack.m_status = 0;
    Reply(ack);
}

void CUIResponder::OnMessage(const U::CQryInfo&)
{
    ++m_record.infos;
    U::CRpyInfo reply(*this);
    reply.m_status = 0;
    // The reply has room for kMaxDisplays entries; displays beyond that are left out of both the
    // count and the copy.
    reply.m_count = static_cast<uint32_t>(std::min<size_t>(m_identity.displays.size(), U::kMaxDisplays));
    for (uint32_t i = 0; i < reply.m_count; ++i)
        reply.m_displays[i] = m_identity.displays[i];
    Reply(reply);
}

void CUIResponder::OnMessage(const U::CReqText& msg)
{
    ++m_record.texts;
    // The text is taken by its length, not up to a zero byte, and converted from Windows-1252.
    m_record.lastText = wxString(Tumo::Windows1252ToWide(std::string(msg.m_text, msg.GetTextLength())));
    m_record.lastTextDisplay = msg.m_display;
}

void CUIResponder::OnMessage(const U::CReqProgress& msg)
{
    ++m_record.progresses;
    m_record.lastProgress = msg.m_value;
    m_record.lastProgressDisplay = msg.m_display;
    m_record.lastProgressStyle = msg.m_style;
}

// Returns false and sends nothing until the host has enabled upstream notes. True means the note
// was passed to the port, not that the host has handled it.
bool CMIDIXResponder::SendNoteOn(uint32_t note, uint32_t value)
{
    if (!m_enabled)
        return false;
    M::CNoteOn msg(*this);
    msg.m_note = note;
    msg.m_third = value;
    Reply(msg);
    return true;
}

bool CMIDIXResponder::SendNoteOff(uint32_t note, uint32_t value)
{
    if (!m_enabled)
        return false;
    M::CNoteOff msg(*this);
    msg.m_note = note;
    msg.m_third = value;
    Reply(msg);
    return true;
}

void CMIDIXResponder::OnMessage(const M::CReqUpstreamEnable& msg)
{
    // This flag gates both SendNoteOn and SendNoteOff. Switching off is acknowledged just like
    // switching on.
    m_enabled = msg.m_enable;
    M::CAckUpstreamEnable ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

// Notes from the host are acknowledged without being stored, whatever the state of the upstream
// switch.
void CMIDIXResponder::OnMessage(const M::CReqNoteOn&)
{
    M::CAckNoteOn ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

void CMIDIXResponder::OnMessage(const M::CReqNoteOff&)
{
    M::CAckNoteOff ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

// Follows the same rule as the notes: false, with nothing sent, while the host has strokes
// switched off.
bool CInstrCtrlResponder::SendStroke(int32_t kind, int32_t third, uint32_t word, int32_t fourth)
{
    if (!m_strokes)
        return false;
    I::CStroke msg(*this);
    msg.m_kind = kind;
    msg.m_third = third;
    msg.m_word = word;
    msg.m_fourth = fourth;
    Reply(msg);
    return true;
}

void CInstrCtrlResponder::OnMessage(const I::CReqStrokeEnable& msg)
{
    m_strokes = msg.m_enable;
    I::CAckStrokeEnable ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

void CInstrCtrlResponder::OnMessage(const I::CReqSetInstrParam& msg)
{
    m_instrParam = msg.m_value;
    I::CAckSetInstrParam ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

void CInstrCtrlResponder::OnMessage(const I::CQryGetInstrParam&)
{
    I::CRpyGetInstrParam reply(*this);
    reply.m_result = 0;
    reply.m_value = m_instrParam;
    Reply(reply);
}

void CInstrCtrlResponder::OnMessage(const I::CReqSetNoteParam& msg)
{
    I::CAckSetNoteParam ack(*this);
    // The table has two rows, one per parameter, with kNotes values each. Both indexes are checked
    // before use: parameter 2 or note kNotes is refused with result 1 and nothing is stored.
    const bool known = msg.m_param >= 0 && msg.m_param < 2 && msg.m_note >= 0 && msg.m_note < I::kNotes;
    if (known)
        m_noteParams[msg.m_param][msg.m_note] = msg.m_value;
    ack.m_result = known ? 0 : 1;
    Reply(ack);
}

void CInstrCtrlResponder::OnMessage(const I::CQryGetNoteParam& msg)
{
    I::CRpyGetNoteParam reply(*this);
    const bool known = msg.m_param >= 0 && msg.m_param < 2 && msg.m_note >= 0 && msg.m_note < I::kNotes;
    reply.m_result = known ? 0 : 1;
    // A refused query also carries the value 0, which can be a stored value too, so only the
    // result tells them apart.
    reply.m_value = known ? m_noteParams[msg.m_param][msg.m_note] : 0;
    Reply(reply);
}

void CInstrCtrlResponder::OnMessage(const I::CReqSetNoteParamMap& msg)
{
    I::CAckSetNoteParamMap ack(*this);
    const bool known = msg.m_first >= 0 && msg.m_first < 2;
    // Here m_first selects the row. The copy replaces the whole row, including values set note by
    // note, and takes its length from the message, so m_values must not be longer than a row.
    if (known)
        std::copy(std::begin(msg.m_values), std::end(msg.m_values), m_noteParams[msg.m_first]);
    ack.m_result = known ? 0 : 1;
    Reply(ack);
}

void CInstrCtrlResponder::OnMessage(const I::CQryGetNoteParamMap& msg)
{
    I::CRpyGetNoteParamMap reply(*this);
    const bool known = msg.m_param >= 0 && msg.m_param < 2;
    // In this reply m_first carries the result, 0 or 1, and not the row as in the set request.
    // When it is 1, no values are copied in.
    reply.m_first = known ? 0 : 1;
    if (known)
        std::copy(std::begin(m_noteParams[msg.m_param]), std::end(m_noteParams[msg.m_param]), reply.m_values);
    Reply(reply);
}

void CInstrCtrlResponder::OnMessage(const I::CReqSetInstr& msg)
{
    // Kept as received, with no check, and handed back by the query below.
    m_name = msg.m_name;
    I::CAckSetInstr ack(*this);
    ack.m_result = 0;
    Reply(ack);
}

void CInstrCtrlResponder::OnMessage(const I::CQryGetInstr&)
{
    I::CRpyGetInstr reply(*this);
    reply.m_result = 0;
    reply.m_name = m_name;
    Reply(reply);
}

}  // namespace SimInstrument
