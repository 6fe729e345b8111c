#pragma once
// The host's instrument-control client: stroke-played notifications on and off, the
// instrument and note parameters, and a listener and an event target for results and
// strokes. Each acknowledgement completes only the request it answers. GUI thread only.

#include <array>
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

#include "kivo/port/TimeoutHandler.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/InstrCtrl.h"

namespace Kivo::Protocol::InstrCtrl {

using Tumo::Protocol::InstrCtrl::IsVersionSupported;

class CStrokeEvent;
wxDECLARE_EVENT(EVT_INSTRCTRL_STROKE, CStrokeEvent);

// A command-like event on wxBase: wxCommandEvent lives in the GUI library, so this
// derives from wxEvent and propagates as a command event does. Command id -1.
class CStrokeEvent : public wxEvent {
public:
    CStrokeEvent(int32_t kind, int32_t closed, int32_t word, int32_t third, int32_t fourth);
    wxEvent* Clone() const override { return new CStrokeEvent(*this); }

    int32_t GetKind() const { return m_kind; }
    int32_t GetClosed() const { return m_closed; }
    int32_t GetWord() const { return m_word; }
    int32_t GetThird() const { return m_third; }
    int32_t GetFourth() const { return m_fourth; }

private:
    int32_t m_kind;
    int32_t m_closed;
    int32_t m_word;
    int32_t m_third;
    int32_t m_fourth;
};

class IInstrCtrl {
public:
    virtual void OnResult(int32_t code, const wxString& text) = 0;
    virtual void OnStrokeEvent(const CStrokeEvent& event) = 0;
    virtual ~IInstrCtrl() = default;
};

// m_state values.
enum EInstrCtrlState : int32_t {
    kICIdle = 0,
    kICPortClosed = 1,
    kICTimedOut = 2,
    kICWaitStrokeEnable = 18,
    kICWaitInstrParam = 22,
};

// Names go out in Windows-1252 ("?" for a character it lacks) and come back from it.
void ToInstrumentName(const wxString& name, Tumo::Protocol::InstrCtrl::SName& out);
wxString FromInstrumentName(const Tumo::Protocol::InstrCtrl::SName& name);

class CInstrCtrl : public Tumo::Protocol::InstrCtrl::CInstrCtrlBase, public Kivo::Port::CTimeoutHandler {
public:
    CInstrCtrl(Tumo::Port::CPortUSBBase& port, int32_t version, IInstrCtrl* listener);
    CInstrCtrl(Tumo::Port::CPortUSBBase& port, int32_t version, wxEvtHandler* target);
    ~CInstrCtrl() override;

    void SetStrokeEnable(bool enable);
    void SetInstrParam(int32_t value);
    void SetNoteParam0(int32_t note, int32_t value);
    void SetNoteParam1(int32_t note, int32_t value);
    void SetNoteParamMap0(const int32_t* values);
    void SetNoteParamMap1(const int32_t* values);

    int32_t GetState() const { return m_state; }

    void OnPortOpen() override;
    void OnPortClose() override;
    void OnPortError(const Tumo::Port::SPortError& error) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckStrokeEnable& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetInstrParam& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CStroke& msg) override;
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqStrokeEnable&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetInstrParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetInstrParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CQryGetInstr&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CReqSetInstr&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetNoteParamMap&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetNoteParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetInstrParam&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CRpyGetInstr&) override {}
    void OnMessage(const Tumo::Protocol::InstrCtrl::CAckSetInstr&) override {}
    void OnTimeout() override;

private:
    void Post(const Tumo::Port::CMsgBase& msg, uint8_t* buffer, uint32_t size);
    void SetNoteParam(int32_t param, int32_t note, int32_t value);
    void SetNoteParamMap(int32_t param, const int32_t* values);

    Tumo::Port::CPortUSBBase& m_port;
    IInstrCtrl* m_listener = nullptr;  // not owned
    wxEvtHandler* m_target = nullptr;  // not owned
    int32_t m_state = kICPortClosed;
    // The request an acknowledgement may complete: 18, 22, or 0 when none waits.
    int32_t m_awaited = 0;
    std::array<uint8_t, 128> m_buffer{};
    std::array<uint8_t, 1024> m_mapBuffer{};
};

}  // namespace Kivo::Protocol::InstrCtrl
