#pragma once
// The process-wide progress reporter of long operations: status text, percentage, cancel
// button, error box and connection text on the progress panel, and application-state
// events sent synchronously to at most one listener. It is the protocol manager's progress
// and, installed in Kivo::TService<Kivo::IProgress>, the libraries' progress.
// GUI thread only; re-entrancy comes only from the yield in SetProgress and SetAppState.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/app/Progress.h"
#include "kivo/protocolmanager/Progress.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/ProgressPanel.h"

class wxEvtHandler;
class wxWindow;

namespace Progress {

class CProgress : public Kivo::ProtocolManager::IProgress, public Kivo::IProgress {
public:
    // Post on, no panel, no listener, state kIdle.
    CProgress();
    ~CProgress() override;
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Makes a new instance on the installed stack (ProgressStack.h) and makes it the
    // process-wide one; an earlier one stays alive, so pointers to it stay valid, as long as
    // the stack (the program's until its services go at exit).
    static CProgress* Create();
    // The process-wide instance; null before Create.
    static CProgress* Get();
    // Finds the child "ID_PROGRESS_BASE" of parent (a hidden placeholder CProgressPnl when
    // there is none) and makes it the instance's panel. Defined by globalprogress_ui.
    static void AttachPanel(wxWindow* parent);

    // Every instance that drives panel lets go of it (the panel is being destroyed).
    static void DetachPanel(IProgressPanel* panel);

    // The panel driven (not owned); null detaches.
    void SetPanel(IProgressPanel* panel) { m_panel = panel; }
    IProgressPanel* GetPanel() const { return m_panel; }

    // Posts the text, then shows it as the status text.
    void SetText(const wxString& text);
    // The connection text; no event.
    void SetConnectedText(const wxString& text);
    // Posts the percentage, sets the gauge, yields when the yield flag is on; answers true
    // once the user has cancelled.
    bool SetProgress(int32_t percent) override;
    // Clears the cancelled flag, then enables or disables the cancel button.
    void SetCancelEnabled(bool enable);
    // As a click on the cancel button.
    void RequestCancel();
    bool IsCancelled() const;
    void SetYield(bool yield);
    bool IsYield() const;
    // Shows or hides the panel and lays out its parent again.
    void Show(bool show);
    // The listener of application-state events: handler when enable is true, else none.
    void SetListener(bool enable, wxEvtHandler* handler);
    wxEvtHandler* GetListener() const { return m_listener; }
    // Stores the state and sends exactly one event (text kAppStateNoMessage: no text,
    // percent -1: no percentage); then shows the text and the percentage on the panel.
    void SetAppState(int state, const wxString& text, int percent);
    int GetAppState() const { return m_state; }
    void SetMouseCapture(bool capture);
    // True while a CYieldScope made from this object is alive.
    bool IsYieldScopeActive() const { return m_yieldScopes > 0; }

    // The protocol manager's progress.
    void SetStatusText(const wxString& text) override;
    // A modal error box through the prompt seam when both strings are non-empty.
    void ShowError(const wxString& message, const wxString& caption) override;
    void EnableCancel(bool enable) override;
    void Reserved4(int32_t value) override;
    void OnTargetPartition(int32_t partition, int32_t bank) override;
    // The record's percentage truncated toward zero, then as SetProgress.
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord& record) override;

private:
    friend class CYieldScope;

    void PostStateText(const wxString& text);
    void PostStatePercent(int percent);
    void Send(CEventAppState& event);
    void YieldIfOn();

    IProgressPanel* m_panel = nullptr;
    wxEvtHandler* m_listener = nullptr;
    int m_state = kIdle;
    bool m_post = true;
    int m_yieldScopes = 0;
};

// Turns the panel's yield flag on while it lives (off again when the last scope ends, also
// when left by an exception). Without an instance it does nothing.
class CYieldScope {
public:
    explicit CYieldScope(CProgress* progress = CProgress::Get());
    ~CYieldScope();
    CYieldScope(const CYieldScope&) = delete;
    CYieldScope& operator=(const CYieldScope&) = delete;

private:
    CProgress* m_progress;
};

}  // namespace Progress
