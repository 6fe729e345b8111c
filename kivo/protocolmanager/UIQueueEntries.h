#pragma once
// Queue steps for the instrument's display and for switching the instrument's stroke and
// upstream-note events. They fill only their text when they fail.

#include <cstdint>

#include <wx/string.h>

#include "kivo/protocolmanager/Queue.h"

namespace Kivo::UIManager {
class ICommand;
}
namespace Kivo::Protocol::InstrCtrl {
class CInstrCtrl;
}
namespace Kivo::Protocol::MIDIX {
class CMIDIX;
}

namespace Kivo::ProtocolManager {

// A display step; without a UI manager it fails with "UIManager is null" and calls nothing.
class CUIReqBase : public CQueueEntry {
public:
    explicit CUIReqBase(Kivo::UIManager::ICommand* uiManager) : m_uiManager(uiManager) {}
    bool IsDone() override { return false; }

protected:
    // True, with the failure text, when there is no UI manager.
    bool IsMissing();
    // 0 for a sent request; otherwise 1 with the failure text.
    int32_t Check(int32_t answer, const char* failure);

    Kivo::UIManager::ICommand* m_uiManager;  // not owned; may be null
};

class CUIReqInfo : public CUIReqBase {
public:
    using CUIReqBase::CUIReqBase;
    int32_t Execute() override;
};

class CUIReqBegin : public CUIReqBase {
public:
    using CUIReqBase::CUIReqBase;
    int32_t Execute() override;
};

class CUIReqEnd : public CUIReqBase {
public:
    using CUIReqBase::CUIReqBase;
    int32_t Execute() override;
};

class CUIReqText : public CUIReqBase {
public:
    CUIReqText(Kivo::UIManager::ICommand* uiManager, const wxString& text) : CUIReqBase(uiManager), m_value(text) {}
    int32_t Execute() override;
    bool IsDone() override { return true; }

private:
    wxString m_value;
};

class CUIReqProgress : public CUIReqBase {
public:
    CUIReqProgress(Kivo::UIManager::ICommand* uiManager, int32_t value) : CUIReqBase(uiManager), m_value(value) {}
    int32_t Execute() override;
    bool IsDone() override { return true; }

private:
    int32_t m_value;
};

// Releases the display without waiting for the instrument.
class CUIShutdownNoAck : public CUIReqBase {
public:
    using CUIReqBase::CUIReqBase;
    int32_t Execute() override;
    bool IsDone() override { return true; }
};

// Waits for the acknowledgement or the client's reply time-out.
class CInstrCtrlEnable : public CQueueEntry {
public:
    CInstrCtrlEnable(Kivo::Protocol::InstrCtrl::CInstrCtrl* client, bool enable) : m_client(client), m_enable(enable) {}
    int32_t Execute() override;
    bool IsDone() override { return false; }

private:
    Kivo::Protocol::InstrCtrl::CInstrCtrl* m_client;  // not owned
    bool m_enable;
};

// Waits for the client's result.
class CMIDIXEnable : public CQueueEntry {
public:
    CMIDIXEnable(Kivo::Protocol::MIDIX::CMIDIX* client, bool enable) : m_client(client), m_enable(enable) {}
    int32_t Execute() override;
    bool IsDone() override { return false; }

private:
    Kivo::Protocol::MIDIX::CMIDIX* m_client;  // not owned
    bool m_enable;
};

}  // namespace Kivo::ProtocolManager
