#pragma once
// The decisions of the main window's close and shutdown, apart from the window: what a
// close does given the project's answer, the protocol manager's answer and the refusals
// so far. The frame is its host. GUI thread only.

#include <cstdint>

#include <wx/string.h>

class ICloseHost {
public:
    virtual ~ICloseHost() = default;
    virtual void ShowStatus(const wxString& text) = 0;
    // 0 when the project is closed (or nothing needed closing); 5 when the close waits for
    // a save-and-transfer; anything else refuses the close.
    virtual int CloseCurrentProject() = 0;
    virtual void SaveGeometry() = 0;
    virtual bool HasProtocolManager() const = 0;
    // The manager's farewell: 0 started (the closed notice follows), non-zero refused. A
    // refusal is told to the user only when it is one (canVeto): a forced close goes on.
    virtual int32_t CloseLink(bool canVeto) = 0;
    virtual void DestroyFrame() = 0;
    virtual void SaveRecentList() = 0;
};

class CCloseSequence {
public:
    // CloseProject's answer that defers the close.
    static constexpr int kCloseDeferred = 5;

    enum EOutcome {
        kVetoed,     // the close was refused and vetoed
        kWaiting,    // the farewell runs; the frame goes when the link has closed
        kDestroyed,  // the frame was destroyed
        kNothing,    // neither vetoed nor destroyed
    };

    // A window close; canVeto says whether the close event can be refused.
    EOutcome OnClose(ICloseHost& host, bool canVeto);
    // The instrument went away; answers true when that ended a pending shutdown (the frame
    // was destroyed).
    bool OnDisconnected(ICloseHost& host);
    // The link closed after a farewell.
    void OnLinkClosed(ICloseHost& host);
    // How long a farewell may take: an instrument that never answers it must not keep the
    // program open.
    static constexpr int kFarewellLimitMs = 10000;
    // The farewell took longer than that; answers true when that ended a pending shutdown
    // (the frame was destroyed).
    bool OnFarewellTimeout(ICloseHost& host);

    bool IsShutdownRequested() const { return m_shutdownRequested; }
    bool IsCloseDeferred() const { return m_closeDeferred; }
    // Forgets a deferred close; answers whether one was waiting.
    bool TakeCloseDeferred()
    {
        const bool deferred = m_closeDeferred;
        m_closeDeferred = false;
        return deferred;
    }
    // Closes refused because an instrument operation was running, for the whole process.
    static int GetQuitRefusals() { return s_quitRefusals; }
    static void ResetQuitRefusals() { s_quitRefusals = 0; }

private:
    static inline int s_quitRefusals = 0;
    bool m_shutdownRequested = false;
    bool m_closeDeferred = false;
};
