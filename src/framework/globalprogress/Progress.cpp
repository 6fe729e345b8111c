/*
 * Passes the progress of a long operation to two receivers: an event listener and a panel, either
 * of which may be absent. Create and Get work on a shared stack of progress objects, and the
 * remaining calls act on one object. Text and percentage changes are sent to the listener first
 * and then shown on the panel. A gauge update may also let the application handle pending events,
 * so the panel can vanish in the middle of a call.
 */
#include "src/framework/globalprogress/Progress.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/app.h>
#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "src/framework/globalprogress/ProgressStack.h"

namespace Progress {

CProgress::CProgress() = default;
CProgress::~CProgress() = default;

CProgress* CProgress::Create()
{
    return CProgressStack::Get().Push();
}

CProgress* CProgress::Get()
{
    return CProgressStack::Get().Top();
}

void CProgress::DetachPanel(IProgressPanel* panel)
{
    CProgressStack::Get().DetachPanel(panel);
}

void CProgress::Send(CEventAppState& event)
{
    // The listener runs before this returns, so callers can pass an event that lives on their
    // stack.
    if (m_post && m_listener)
        m_listener->ProcessEvent(event);
}

void CProgress::PostStateText(const wxString& text)
{
    // The event repeats the state last given to SetAppState.
    CEventAppState event(m_state, text);
    Send(event);
}

void CProgress::PostStatePercent(int percent)
{
    CEventAppState event(m_state, percent);
    Send(event);
}

void CProgress::YieldIfOn()
{
    // The console base of the application object: this target links no wxCore.
    wxAppConsole* app = wxAppConsole::GetInstance();
    // Passing true makes a yield inside another yield return quietly instead of raising an error.
    if (m_panel && m_panel->IsYield() && app)
        app->Yield(true);
}

void CProgress::SetText(const wxString& text)
{
    PostStateText(text);
    if (m_panel)
        m_panel->SetText(text);
}

void CProgress::SetConnectedText(const wxString& text)
{
    if (m_panel)
        m_panel->SetConnectedText(text);
}

bool CProgress::SetProgress(int32_t percent)
{
    PostStatePercent(percent);
    // Without a panel nobody can cancel, so the answer is false.
    if (!m_panel)
        return false;
    m_panel->SetGauge(percent);
    YieldIfOn();
    // The panel may have been destroyed (and detached) during the yield.
    return m_panel && m_panel->IsCancelled();
}

void CProgress::SetCancelEnabled(bool enable)
{
    if (m_panel)
        m_panel->EnableCancel(enable);
}

void CProgress::RequestCancel()
{
    if (m_panel)
        m_panel->RequestCancel();
}

bool CProgress::IsCancelled() const
{
    return m_panel && m_panel->IsCancelled();
}

void CProgress::SetYield(bool yield)
{
    if (m_panel)
        m_panel->SetYield(yield);
}

bool CProgress::IsYield() const
{
    return m_panel && m_panel->IsYield();
}

void CProgress::Show(bool show)
{
    if (m_panel)
        m_panel->ShowPanel(show);
}

void CProgress::SetListener(bool enable, wxEvtHandler* handler)
{
    m_listener = enable ? handler : nullptr;
}

void CProgress::SetAppState(int state, const wxString& text, int percent)
{
    m_state = state;
    // The marker text leaves the event without text and the panel's text as it was.
    const bool hasText = text != kAppStateNoMessage;
    CEventAppState event(state);
    if (hasText)
        event.SetText(text);
    event.SetPercent(percent);
    Send(event);
    // The single event above carries the state, text and percentage together. Until the flag is
    // set again, further events from this object are dropped, including those caused by handlers
    // that run during the yield.
    m_post = false;
    if (m_panel && hasText)
        m_panel->SetText(text);
    // A percentage of -1 means none was given, so the gauge is not touched and no yield takes
    // place.
    if (m_panel && percent != -1) {
        m_panel->SetGauge(percent);
        YieldIfOn();
    }
    m_post = true;
}

void CProgress::SetMouseCapture(bool capture)
{
    if (m_panel)
        m_panel->SetMouseCapture(capture);
}

void CProgress::SetStatusText(const wxString& text)
{
    SetText(text);
}

void CProgress::ShowError(const wxString& message, const wxString& caption)
{
    if (message.empty() || caption.empty())
        return;
    Kivo::GetUserPrompt().MessageBox(message, caption, wxOK | wxCENTRE | wxICON_ERROR);
}

void CProgress::EnableCancel(bool enable)
{
    SetCancelEnabled(enable);
}

void CProgress::Reserved4(int32_t) {}

void CProgress::OnTargetPartition(int32_t, int32_t) {}

bool CProgress::SetPercent(const Kivo::ProtocolManager::SProgressRecord& record)
{
    const double percent = record.m_percent;
    // Infinities and NaN count as 0, as neither can be converted to an integer.
    if (!std::isfinite(percent))
        return SetProgress(0);
    // Truncated toward zero; kept inside int32_t so that the conversion is defined.
    return SetProgress(int32_t(std::trunc(std::clamp(percent, double(INT32_MIN), double(INT32_MAX)))));
}

CYieldScope::CYieldScope(CProgress* progress) : m_progress(progress)
{
    if (!m_progress)
        return;
    // Scopes on one object may nest, so they are counted and yielding stays on until the last one
    // ends. The progress object must outlive them.
    ++m_progress->m_yieldScopes;
    m_progress->SetYield(true);
}

CYieldScope::~CYieldScope()
{
    if (!m_progress)
        return;
    // The last scope switches yielding off and does not restore an earlier setting.
    if (--m_progress->m_yieldScopes == 0)
        m_progress->SetYield(false);
}

}  // namespace Progress
