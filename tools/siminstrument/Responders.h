/*
 * Declares four protocol handlers that CSimInstrument registers on its port: the port hands them
 * the host's messages, and what they send goes back through the port's Send to the host. The
 * control handler is created for every instrument, the other three when the identity's protocol
 * list offers them. Their state lives as long as the instrument, so a reboot, which only closes
 * and reopens the host link, resets none of it.
 */
#pragma once
// The instrument side of the control, user-interface, MIDI extension and
// instrument-control protocols: each answers the host's requests on the
// instrument's port and keeps what the tests look at.

#include <string>
#include <vector>

#include <wx/string.h>

#include "tools/siminstrument/Identity.h"
#include "tumo/protocol/Ctrl.h"
#include "tumo/protocol/InstrCtrl.h"
#include "tumo/protocol/MIDIX.h"
#include "tumo/protocol/UI.h"

namespace SimInstrument {

// What the simulated instrument is asked to do besides answering.
class IInstrumentActions {
public:
    virtual ~IInstrumentActions() = default;
    // Reboot or boot: the instrument goes away and comes back.
    virtual void Replug() = 0;
};

class CCtrlResponder : public Tumo::Protocol::Ctrl::CCtrlBase {
public:
    // The identity and the actions are kept as references, so both must outlive the responder.
    // CSimInstrument passes its own member and itself, and owns the responder.
    CCtrlResponder(Tumo::Port::CPortBase& port, SIdentity& identity, IInstrumentActions& actions);

    void OnQryProtocol(const Tumo::Protocol::Ctrl::CQryProtocol&) override;
    void OnQryVersion(const Tumo::Protocol::Ctrl::CQryVersion&) override;
    void OnQryVersionSpec(const Tumo::Protocol::Ctrl::CQryVersionSpec&) override;
    // Both requests end in the same replug, which runs inside the handling of the request, so the
    // host link is told of the close before ReceiveFromHost returns. No acknowledgement is sent
    // here.
    void OnReqReboot(const Tumo::Protocol::Ctrl::CReqReboot&) override { m_actions.Replug(); }
    void OnReqBoot(const Tumo::Protocol::Ctrl::CReqBoot&) override { m_actions.Replug(); }
    void OnReqSetSerial(const Tumo::Protocol::Ctrl::CReqSetSerial& msg) override;
    // The base covers both directions of the protocol. These messages are the instrument's own
    // answers, so one that comes in is ignored.
    void OnAckSetSerial(const Tumo::Protocol::Ctrl::CAckSetSerial&) override {}
    void OnRpyVersionSpec(const Tumo::Protocol::Ctrl::CRpyVersionSpec&) override {}
    void OnRpyProtocol(const Tumo::Protocol::Ctrl::CRpyProtocol&) override {}
    void OnRpyVersion(const Tumo::Protocol::Ctrl::CRpyVersion&) override {}

private:
    // Not const, unlike the user-interface responder's: it is the object the USB queries copy, so
    // a serial number changed here shows in the string descriptors of the next query opened.
    SIdentity& m_identity;
    IInstrumentActions& m_actions;
};

// What the host did with the display.
struct SUIRecord {
    int begins = 0;
    int ends = 0;
    int infos = 0;
    int texts = 0;
    int progresses = 0;
    wxString lastText;
    // The -1 starting values differ from 0, so a test can tell an untouched record from one where
    // the host sent 0.
    int32_t lastTextDisplay = -1;
    int32_t lastProgress = -1;
    int32_t lastProgressDisplay = -1;
    int32_t lastProgressStyle = -1;
};

class CUIResponder : public Tumo::Protocol::UI::CUIBase {
public:
    CUIResponder(Tumo::Port::CPortBase& port, const SIdentity& identity);

    // Refers to the live record, which later messages go on changing; a test that compares before
    // and after needs a copy.
    const SUIRecord& GetRecord() const { return m_record; }

    void OnMessage(const Tumo::Protocol::UI::CReqProgress& msg) override;
    void OnMessage(const Tumo::Protocol::UI::CReqText& msg) override;
    void OnMessage(const Tumo::Protocol::UI::CQryInfo&) override;
    void OnMessage(const Tumo::Protocol::UI::CReqEnd&) override;
    void OnMessage(const Tumo::Protocol::UI::CReqBegin&) override;
    void OnMessage(const Tumo::Protocol::UI::CRpyInfo&) override {}
    void OnMessage(const Tumo::Protocol::UI::CAckEnd&) override {}
    void OnMessage(const Tumo::Protocol::UI::CAckBegin&) override {}

private:
    const SIdentity& m_identity;
    SUIRecord m_record;
};

class CMIDIXResponder : public Tumo::Protocol::MIDIX::CMIDIXBase {
public:
    explicit CMIDIXResponder(Tumo::Port::CPortBase& port) : CMIDIXBase(&port) {}

    bool IsUpstreamEnabled() const { return m_enabled; }
    // Test hooks: false (nothing sent) while upstream notes are off.
    bool SendNoteOn(uint32_t note, uint32_t value);
    bool SendNoteOff(uint32_t note, uint32_t value);

    void OnMessage(const Tumo::Protocol::MIDIX::CReqUpstreamEnable& msg) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CReqNoteOff&) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CReqNoteOn&) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CAckNoteOff&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CAckNoteOn&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CAckUpstreamEnable&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CNoteOn&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CNoteOff&) override {}

private:
    // Starts off, so a test has to let the host enable upstream notes before the send hooks do
    // anything.
    bool m_enabled = false;
};

class CInstrCtrlResponder : public Tumo::Protocol::InstrCtrl::CInstrCtrlBase {
public:
    // The version comes from the identity's protocol entry, which CSimInstrument has put through
    // IsVersionSupported before it creates the responder.
    CInstrCtrlResponder(Tumo::Port::CPortBase& port, int32_t version) : CInstrCtrlBase(&port, version) {}

    bool IsStrokeEnabled() const { return m_strokes; }
    const Tumo::Protocol::InstrCtrl::SName& GetName() const { return m_name; }
    int32_t GetInstrParam() const { return m_instrParam; }
    // Test hook: false (nothing sent) while stroke notifications are off.
    bool SendStroke(int32_t kind, int32_t third, uint32_t word, int32_t fourth);

    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqStrokeEnable& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetNoteParamMap& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetNoteParamMap& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetNoteParam& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetNoteParam& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetInstrParam& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetInstrParam& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetInstr& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetInstr& msg) override;
    // Ignored as in the other responders: acknowledgements, replies and strokes flow from the
    // instrument to the host.
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckStrokeEnable&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetInstrParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetInstrParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetInstr&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetInstr&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CStroke&) override {}

private:
    bool m_strokes = false;
    int32_t m_instrParam = 0;
    // Valid indexes are 0 and 1, then 0 to kNotes - 1; the entries start at zero.
    int32_t m_noteParams[2][Tumo::Protocol::InstrCtrl::kNotes] = {};
    Tumo::Protocol::InstrCtrl::SName m_name;
};

// Writes a message into a frame buffer and sends it on the message's protocol.
void Reply(const Tumo::Port::CMsgBase& msg);

}  // namespace SimInstrument
