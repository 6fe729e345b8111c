#pragma once
// The host's MIDI extension client: enables or disables upstream notes and turns the
// instrument's notes into events, for an event target (first, synchronously) and a
// listener. An enable request ends with one result for the listener: the
// acknowledgement's, or 8 on time-out. GUI thread only.

#include <array>
#include <cstdint>

#include <wx/event.h>

#include "kivo/port/TimeoutHandler.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/MIDIX.h"

namespace Kivo::Protocol::MIDIX {

class CMIDIXEvent;
wxDECLARE_EVENT(EVT_MIDIX, CMIDIXEvent);

// Event kinds.
enum EMIDIXKind : int32_t {
    kMIDIXNoteOn = 0,
    kMIDIXNoteOff = 1,
    kMIDIXPortClosed = 2,
    kMIDIXAcknowledged = 3,
    kMIDIXTimedOut = 4,
};

// The listener's result for an enable request that got no acknowledgement in time.
constexpr int32_t kMIDIXTimeoutResult = 8;

// A command-like event on wxBase: wxCommandEvent lives in the GUI library, so this
// derives from wxEvent and propagates as a command event does. Command id -1.
class CMIDIXEvent : public wxEvent {
public:
    CMIDIXEvent(int32_t kind, int32_t note, int32_t value);
    wxEvent* Clone() const override { return new CMIDIXEvent(*this); }

    int32_t GetKind() const { return m_kind; }
    int32_t GetNote() const { return m_note; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_kind;
    int32_t m_note;
    int32_t m_value;
};

class IMIDIX {
public:
    virtual void OnResult(int32_t code) = 0;
    virtual void OnEvent(const CMIDIXEvent& event) = 0;
    virtual ~IMIDIX() = default;
};

class CMIDIX : public Tumo::Protocol::MIDIX::CMIDIXBase, public Kivo::Port::CTimeoutHandler {
public:
    CMIDIX(Tumo::Port::CPortUSBBase& port, IMIDIX* listener);
    CMIDIX(Tumo::Port::CPortUSBBase& port, wxEvtHandler* target);
    ~CMIDIX() override;

    // Sends whatever the state; each call restarts the reply timer.
    void EnableUpstream(bool enable);

    void OnPortClose() override;
    void OnMessage(const Tumo::Protocol::MIDIX::CAckUpstreamEnable& msg) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CNoteOn& msg) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CNoteOff& msg) override;
    void OnMessage(const Tumo::Protocol::MIDIX::CReqNoteOff&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CReqNoteOn&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CReqUpstreamEnable&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CAckNoteOff&) override {}
    void OnMessage(const Tumo::Protocol::MIDIX::CAckNoteOn&) override {}
    void OnTimeout() override;

private:
    // Target first (ProcessEvent), then the listener's OnEvent.
    void Deliver(CMIDIXEvent& event);

    Tumo::Port::CPortUSBBase& m_port;
    wxEvtHandler* m_target = nullptr;  // not owned
    IMIDIX* m_listener = nullptr;      // not owned
    bool m_outstanding = false;        // an enable request waits for its acknowledgement
    std::array<uint8_t, 128> m_buffer{};
};

}  // namespace Kivo::Protocol::MIDIX
