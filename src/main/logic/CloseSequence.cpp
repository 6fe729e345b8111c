#include "src/main/logic/CloseSequence.h"

CCloseSequence::EOutcome CCloseSequence::OnClose(ICloseHost& host, bool canVeto)
{
    host.ShowStatus("Closing project...");
    const int closed = host.CloseCurrentProject();
    if (closed != 0) {
        if (closed == kCloseDeferred)
            m_closeDeferred = true;
        if (canVeto)
            return kVetoed;
    }
    host.ShowStatus("Shutting down..");
    host.SaveGeometry();
    if (m_shutdownRequested)
        return kNothing;
    EOutcome outcome = kDestroyed;
    if (!host.HasProtocolManager()) {
        // Nothing to wait for: the window closes now.
        host.DestroyFrame();
    } else {
        host.ShowStatus("Shutting down..");
        if (s_quitRefusals >= 2) {
            host.DestroyFrame();
            m_shutdownRequested = false;
        } else if (host.CloseLink(canVeto) != 0) {
            m_shutdownRequested = false;
            if (canVeto) {
                ++s_quitRefusals;
                host.ShowStatus("Quit cancelled.");
                return kVetoed;
            }
            // A close that cannot be refused still closes.
            host.DestroyFrame();
        } else {
            m_shutdownRequested = true;
            outcome = kWaiting;
        }
    }
    host.SaveRecentList();
    return outcome;
}

bool CCloseSequence::OnDisconnected(ICloseHost& host)
{
    if (!m_shutdownRequested)
        return false;
    // The farewell can no longer end with a closed notice.
    m_shutdownRequested = false;
    host.DestroyFrame();
    return true;
}

// Waiting longer for the closed notice keeps the program open for nothing.
bool CCloseSequence::OnFarewellTimeout(ICloseHost& host) { return OnDisconnected(host); }

void CCloseSequence::OnLinkClosed(ICloseHost& host)
{
    m_shutdownRequested = false;
    host.DestroyFrame();
}
