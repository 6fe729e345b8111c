/*
 * Shows progress in a panel of the main frame and records whether the user has cancelled. Create
 * loads the layout and binds the controls; the setters then write to those controls, skipping the
 * ones without a native window. A cancel arrives from the button's own event or, in capture mode,
 * from the panel's hit test, and both end in RequestCancel. The cancelled flag stays set until
 * EnableCancel clears it, so an operation polls it while it runs.
 */
#include "src/framework/globalprogress/ui/ProgressPnl.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "src/framework/globalprogress/Progress.h"
#include "widgets/Placeholder.h"

namespace {

// A placeholder of a toolkit class has no native window: calls on it would assert, so the
// panel leaves it alone.
bool IsLive(const wxWindow* control)
{
    return control && control->GetHandle();
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CProgressPnl, Widgets::CPnlCustomBase);

// clang-format off
wxBEGIN_EVENT_TABLE(CProgressPnl, Widgets::CPnlCustomBase)
    EVT_BUTTON(XRCID("ID_BUTTON_GLOBALPROGRESS_CANCEL"), CProgressPnl::OnCancel)
    EVT_LEFT_DOWN(CProgressPnl::OnLeftDown)
    EVT_MOTION(CProgressPnl::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(CProgressPnl::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

CProgressPnl::~CProgressPnl()
{
    if (HasCapture())
        ReleaseMouse();
    // The progress instances only borrow the panel, so each one that points here must let go
    // before the memory is freed.
    Progress::CProgress::DetachPanel(this);
}

bool CProgressPnl::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    // Create starts from a clean state, so no control pointer, cancel or yield setting survives
    // from before. The id, position, size and style arguments are ignored.
    m_cancelButton = nullptr;
    m_statusText = nullptr;
    m_connectedText = nullptr;
    m_gauge = nullptr;
    m_captureMode = false;
    m_cancelled = false;
    m_yield = false;
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void CProgressPnl::CreateControls(wxWindow* parent)
{
    // Without the layout a plain panel is created, unless a native window already exists, so that
    // the steps below have a real window to work on.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_DIALOG_PROGRESS") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_statusText = Widgets::FindControl<wxStaticText>(this, "wxID_TEXT_GLOBAL", "wxStaticText");
    m_gauge = Widgets::FindControl<wxGauge>(this, "ID_GAUGE_GLOBAL", "wxGauge");
    m_cancelButton = Widgets::FindControl<wxButton>(this, "ID_BUTTON_GLOBALPROGRESS_CANCEL", "wxButton");
    m_connectedText = Widgets::FindControl<wxStaticText>(this, "wxID_STATIC_CONNECTED", "wxStaticText");
    if (IsLive(m_connectedText)) {
        // A layout width of 100 becomes 140. The minimum size is set as well, because the Layout
        // call below could otherwise let a sizer take the extra width away.
        const wxSize size = m_connectedText->GetSize();
        const wxSize wider(size.x + kConnectedExtraWidth, size.y);
        m_connectedText->SetSize(wider);
        m_connectedText->SetMinSize(wider);
        m_connectedText->SetLabel("Connected: ----");
    }
    Layout();
}

void CProgressPnl::EnableCancel(bool enable)
{
    // The flag is cleared for enable false too, so a caller that needs to know of a cancel must
    // read it before this call.
    m_cancelled = false;
    if (IsLive(m_cancelButton))
        m_cancelButton->Enable(enable);
}

void CProgressPnl::SetText(const wxString& text)
{
    if (IsLive(m_statusText))
        m_statusText->SetLabel(text);
}

void CProgressPnl::SetConnectedText(const wxString& text)
{
    if (IsLive(m_connectedText))
        m_connectedText->SetLabel(text);
}

void CProgressPnl::SetGauge(int percent)
{
    // The toolkit asserts on a value outside the range.
    if (IsLive(m_gauge))
        m_gauge->SetValue(std::clamp(percent, 0, m_gauge->GetRange()));
}

bool CProgressPnl::SetProgress(int percent)
{
    SetGauge(percent);
    if (!m_yield || !wxTheApp)
        return m_cancelled;
    // The yield may destroy the frame and with it this panel.
    const wxWeakRef<CProgressPnl> self(this);
    // With true, a yield inside a running yield returns quietly instead of asserting. A cancel
    // click handled here is seen by the return below, which reads the flag only afterwards; a
    // destroyed panel answers false.
    wxTheApp->Yield(true);
    return self && self->m_cancelled;
}

void CProgressPnl::RequestCancel()
{
    m_cancelled = true;
    if (IsLive(m_cancelButton))
        m_cancelButton->Disable();
}

void CProgressPnl::SetMouseCapture(bool capture)
{
    // The mode is stored even when the grab is skipped, and the mouse handlers go by this flag,
    // not by the actual capture.
    m_captureMode = capture;
    if (capture) {
        // A hidden panel (a placeholder, or the panel while an editor page shows the state)
        // has no native window to grab with: the toolkit would assert and keep the window
        // in its capture stack.
        if (!HasCapture() && IsShownOnScreen())
            CaptureMouse();
    } else if (HasCapture()) {
        ReleaseMouse();
    }
}

void CProgressPnl::ShowPanel(bool show)
{
    Show(show);
    if (GetParent())
        GetParent()->Layout();
}

bool CProgressPnl::IsInsideCancel(const wxPoint& point) const
{
    if (!m_cancelButton)
        return false;
    const wxPoint pos = m_cancelButton->GetPosition();
    const wxSize size = m_cancelButton->GetSize();
    // Both borders count as inside: a button at x 10 with width 80 accepts 10 to 90.
    return point.x >= pos.x && point.x <= pos.x + size.x && point.y >= pos.y && point.y <= pos.y + size.y;
}

void CProgressPnl::OnCancel(wxCommandEvent&)
{
    RequestCancel();
}

void CProgressPnl::OnLeftDown(wxMouseEvent& event)
{
    // While the panel holds the capture, clicks go to it and not to the button, hence the hit
    // test. RequestCancel disables the button, so a second click does nothing.
    if (m_captureMode && IsLive(m_cancelButton) && m_cancelButton->IsEnabled() && IsInsideCancel(event.GetPosition()))
        RequestCancel();
    event.Skip();
}

void CProgressPnl::OnMotion(wxMouseEvent& event)
{
    if (m_captureMode && IsLive(m_cancelButton) && m_cancelButton->IsEnabled())
        SetCursor(IsInsideCancel(event.GetPosition()) ? *wxSTANDARD_CURSOR : *wxHOURGLASS_CURSOR);
    event.Skip();
}

// wxWidgets asserts when a window that captured the mouse has no handler for losing it, so this
// must stay although it does nothing.
void CProgressPnl::OnCaptureLost(wxMouseCaptureLostEvent&) {}

void Progress::CProgress::AttachPanel(wxWindow* parent)
{
    CProgress* instance = Get();
    if (!instance || !parent)
        return;
    instance->SetPanel(Widgets::FindControl<CProgressPnl>(parent, "ID_PROGRESS_BASE", "CProgressPnl"));
}
