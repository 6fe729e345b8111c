#include "widgets/ButtonPanels.h"

#include <wx/sizer.h>

#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/Text.h"
#include "widgets/Theme.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CButtonSegment3, CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CButtonToolbar, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CButtonSegment3, CPnlCustomBase)
    EVT_BUTTON(kFirstPartId, CButtonSegment3::OnSegmentClick)
    EVT_BUTTON(kFirstPartId + 1, CButtonSegment3::OnSegmentClick)
    EVT_BUTTON(kFirstPartId + 2, CButtonSegment3::OnSegmentClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CButtonToolbar, CPnlCustomBase)
    EVT_MOUSE_EVENTS(CButtonToolbar::OnMouse)
wxEND_EVENT_TABLE()

CButtonSegment3::CButtonSegment3(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CButtonSegment3::Create(parent, id, pos, size, style);
}

bool CButtonSegment3::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const wxSize segmentSize(size.x / 3, size.y);
    for (int i = 0; i < 3; ++i) {
        m_segments[i] = new CButtonSegment(this, kFirstPartId + i, wxDefaultPosition, segmentSize, wxBORDER_NONE);
        m_segments[i]->SetSegmentPosition(i);
        sizer->Add(m_segments[i], 0, 0, 0);
    }
    sizer->Layout();
    SetSizer(sizer);
    UpdateSegments();
    return true;
}

bool CButtonSegment3::Enable(bool enable)
{
    bool all = true;
    for (CButtonSegment* segment : m_segments)
        if (segment && !segment->Enable(enable))
            all = false;
    return all && m_segments[0] != nullptr;
}

void CButtonSegment3::SetSelection(int index)
{
    m_selection = index;
    UpdateSegments();
}

void CButtonSegment3::SetLabel(int segment, const wxString& text)
{
    if (CButtonSegment* button = GetSegment(segment))
        button->SetLabel(text);
}

CButtonSegment* CButtonSegment3::GetSegment(int index) const
{
    return index >= 0 && index < 3 ? m_segments[index] : nullptr;
}

void CButtonSegment3::UpdateSegments()
{
    for (int i = 0; i < 3; ++i) {
        CButtonSegment* segment = m_segments[i];
        if (!segment)
            continue;
        const bool selected = i == m_selection;
        if (segment->IsSelected() != selected) {
            segment->SetSelected(selected);
            segment->Refresh();
        }
    }
}

void CButtonSegment3::OnSegmentClick(wxCommandEvent& event)
{
    m_selection = SegmentForId(event.GetId());
    UpdateSegments();
    auto* click = new wxCommandEvent(wxEVT_BUTTON, GetId());
    click->SetEventObject(this);
    GetEventHandler()->QueueEvent(click);
}

bool CButtonToolbar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    SetSizer(new wxBoxSizer(wxVERTICAL));
    return true;
}

void CButtonToolbar::Setup(const wxBitmap& normal, const wxBitmap& hover, const wxString& label,
                           const wxColour& textColour, const wxFont& font)
{
    m_normal = normal;
    m_hover = hover;
    m_textColour = textColour;
    m_background = GetBackgroundColour();
    m_icon = new CButtonBitmap(this, kFirstPartId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_icon->SetBitmaps(m_normal, m_hover, m_textColour);
    m_icon->SetBackgroundColour(m_background);
    m_label = new CText(this, kFirstPartId + 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_label->SetLabel(label, m_textColour, font);
    m_label->SetBackgroundColour(m_background);

    m_icon->Bind(wxEVT_ENTER_WINDOW, &CButtonToolbar::OnIconMouse, this);
    m_icon->Bind(wxEVT_LEAVE_WINDOW, &CButtonToolbar::OnIconMouse, this);
    m_label->Bind(wxEVT_LEFT_DOWN, &CButtonToolbar::OnTextMouse, this);
    m_label->Bind(wxEVT_LEFT_UP, &CButtonToolbar::OnTextMouse, this);
    m_label->Bind(wxEVT_ENTER_WINDOW, &CButtonToolbar::OnTextMouse, this);
    m_label->Bind(wxEVT_LEAVE_WINDOW, &CButtonToolbar::OnTextMouse, this);
    m_icon->Bind(wxEVT_BUTTON, &CButtonToolbar::OnPartClick, this);
    m_label->Bind(wxEVT_BUTTON, &CButtonToolbar::OnPartClick, this);

    wxSizer* sizer = GetSizer();
    if (!sizer) {
        sizer = new wxBoxSizer(wxVERTICAL);
        SetSizer(sizer);
    }
    sizer->Add(m_icon, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    sizer->AddSpacer(5);
    sizer->Add(m_label, 0, 0, 0);
    sizer->Layout();
}

void CButtonToolbar::SetBitmaps(const wxBitmap& normal, const wxBitmap& hover)
{
    m_normal = normal;
    m_hover = hover;
    if (m_icon)
        m_icon->SetImages(m_normal, m_hover);
}

void CButtonToolbar::SetHighlighted(bool on)
{
    m_flags.m_highlighted = on;
    UpdateLook();
}

void CButtonToolbar::SetHoverTracking(bool on)
{
    m_flags.m_hoverTracking = on;
    UpdateLook();
}

bool CButtonToolbar::Enable(bool enable)
{
    if (enable) {
        if (m_label)
            m_label->SetForegroundColour(m_textColour);
        if (m_icon)
            m_icon->Enable(true);
        m_flags.m_active = true;
    } else {
        if (m_icon) {
            m_icon->SetForceHover(false);
            m_icon->Enable(false);
        }
        if (m_label)
            m_label->SetForegroundColour(CTheme::GetColour(51));
        m_flags.m_active = false;
    }
    if (GetSizer())
        GetSizer()->Layout();
    return true;
}

void CButtonToolbar::UpdateLook()
{
    const EToolbarLook look = ToolbarLook(m_flags);
    if (look == EToolbarLook::kUnchanged)
        return;
    const bool highlight = look == EToolbarLook::kHighlight;
    if (m_icon)
        m_icon->SetForceHover(highlight);
    if (m_label)
        m_label->SetForegroundColour(highlight ? CTheme::Lighten(m_textColour, 1.05) : m_textColour);
    if (GetHandle())
        Refresh();
}

void CButtonToolbar::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        m_flags.m_panelHover = true;
        m_flags.m_pressed = false;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_flags.m_panelHover = false;
        m_flags.m_pressed = false;
    } else if (type == wxEVT_LEFT_DOWN) {
        m_flags.m_pressed = true;
    } else if (type == wxEVT_LEFT_UP) {
        if (m_flags.m_pressed)
            SendClick();
        m_flags.m_pressed = false;
    }
    UpdateLook();
}

void CButtonToolbar::OnIconMouse(wxMouseEvent& event)
{
    event.Skip();
    if (event.GetEventType() == wxEVT_ENTER_WINDOW) {
        m_flags.m_iconHover = true;
    } else {
        m_flags.m_iconHover = false;
        m_flags.m_pressed = false;
    }
    UpdateLook();
}

void CButtonToolbar::OnTextMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        m_flags.m_pressed = true;
    } else if (type == wxEVT_LEFT_UP) {
        m_flags.m_pressed = false;
    } else if (type == wxEVT_ENTER_WINDOW) {
        m_flags.m_labelHover = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_flags.m_labelHover = false;
        m_flags.m_pressed = false;
    }
    UpdateLook();
}

void CButtonToolbar::OnPartClick(wxCommandEvent& event)
{
    // The part's own click stops here.
    if (m_flags.m_active)
        SendClick();
}

void CButtonToolbar::SendClick()
{
    if (!m_flags.m_active)
        return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

}  // namespace Widgets
