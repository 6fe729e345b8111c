#pragma once
// The host's user-interface client: begin, end and info requests (one at a time, each
// with a reply timer) and unacknowledged text and progress requests. Every request that
// waits ends with exactly one call of its listener, success or failure, and leaves the
// client idle. GUI thread only.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/port/TimeoutHandler.h"
#include "tumo/port/PortUSBBase.h"
#include "tumo/protocol/UI.h"

namespace Kivo::Protocol::UI {

using Tumo::Protocol::UI::SDisplay;

class IUIFinish {
public:
    virtual void OnBeginFinished(int32_t failed) = 0;
    virtual void OnEndFinished(int32_t failed) = 0;
    virtual void OnInfoFinished(int32_t failed, uint32_t count, const SDisplay* displays) = 0;
    virtual ~IUIFinish() = default;
};

// Client states.
enum EUIState : int32_t {
    kUIIdle = 1,
    kUIWaitInfo = 2,
    kUIWaitBegin = 3,
    kUIWaitEnd = 4,
};

// Results of the operations.
enum EUIResult : uint32_t {
    kUISent = 0,
    kUIBusy = 2,
    kUINoDisplay = 3,
};

class CUIProtocol : public Tumo::Protocol::UI::CUIBase, public Kivo::Port::CTimeoutHandler {
public:
    static constexpr uint32_t kBufferSize = 4096;

    CUIProtocol(Tumo::Port::CPortUSBBase& port, IUIFinish* listener);
    ~CUIProtocol() override;

    uint32_t Begin();
    uint32_t End();
    uint32_t QueryInfo();
    uint32_t Progress(int32_t value);
    uint32_t ProgressAt(int32_t value, int32_t display);
    // Windows-1252, cut to 32 bytes; a text Windows-1252 cannot represent goes out empty.
    uint32_t Text(const wxString& text);
    uint32_t TextAt(const wxString& text, int32_t display);
    // Sends a written frame and starts the reply timer; the port's send result.
    int32_t SendAndWait(Tumo::CBitStreamO& stream);

    int32_t GetState() const { return m_state; }
    uint32_t GetDisplayCount() const { return m_displayCount; }
    const SDisplay* GetDisplays() const { return m_displays; }

    void OnPortError(const Tumo::Port::SPortError& error) override;
    void OnMessage(const Tumo::Protocol::UI::CRpyInfo& msg) override;
    void OnMessage(const Tumo::Protocol::UI::CAckEnd& msg) override;
    void OnMessage(const Tumo::Protocol::UI::CAckBegin& msg) override;
    void OnMessage(const Tumo::Protocol::UI::CReqProgress&) override {}
    void OnMessage(const Tumo::Protocol::UI::CReqText&) override {}
    void OnMessage(const Tumo::Protocol::UI::CQryInfo&) override {}
    void OnMessage(const Tumo::Protocol::UI::CReqEnd&) override {}
    void OnMessage(const Tumo::Protocol::UI::CReqBegin&) override {}
    void OnTimeout() override;

private:
    Tumo::CBitStreamO Stream();
    uint32_t Request(const Tumo::Port::CMsgBase& msg, EUIState waitState);
    uint32_t SendProgress(int32_t value, int32_t display);
    uint32_t SendText(const wxString& text, int32_t display);
    // Ends the awaited request as failed and returns to idle.
    void FailWaiting();

    Tumo::Port::CPortUSBBase& m_port;
    IUIFinish* m_listener;  // not owned
    std::vector<uint8_t> m_buffer;
    int32_t m_state = kUIIdle;
    uint32_t m_displayCount = 0;
    SDisplay m_displays[Tumo::Protocol::UI::kMaxDisplays];
};

}  // namespace Kivo::Protocol::UI
