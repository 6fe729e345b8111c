#include "widgets/SpinCtrlCustom.h"

#include <wx/dc.h>
#include <wx/sizer.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/ui/ContentScale.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpinEvents.h"
#include "widgets/Theme.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CButtonSegment2, CButton);

CButtonSegment2::CButtonSegment2(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CButton(parent, id, pos, size, style)
{
}

void CButtonSegment2::Draw(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    if (m_segment != kMiddle) {
        DrawSide(dc, w, h, colours);
        return;
    }
    const int H = static_cast<int>(h - GetScale());
    dc.SetPen(wxPen(colours.m_face, 1, wxPENSTYLE_SOLID));
    const bool filled = IsHover() || IsPressed();
    if (filled)
        dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    else
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxRect rect(0, 1, w + 1, H);
    dc.DrawRectangle(rect);
    DrawLabel(dc, rect, CTheme::Readable(colours.m_text, filled ? colours.m_face : colours.m_background), m_label);
}

void CButtonSegment2::DrawSide(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    const double c = GetScale();
    const double d = 5 * c;
    const int W = static_cast<int>(w - c);
    const int H = static_cast<int>(h - c);
    const int square = static_cast<int>(d + 2);
    dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colours.m_frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, W, H, d);
    // Square the inner corners, then wipe the inner border with the face colour.
    const int inner = m_segment == kLeft ? static_cast<int>(W - d) : square - 1;
    dc.DrawRectangle(m_segment == kLeft ? inner : 0, 1, square, H);
    dc.SetPen(wxPen(colours.m_face, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(inner, 2, inner, H - 1);
    dc.SetPen(wxPen(colours.m_symbol, 2, wxPENSTYLE_SOLID));
    if (m_segment == kLeft) {
        dc.DrawLine(W / 4 + 2, H / 2 + 1, 3 * W / 4 + 2, H / 2 + 1);
    } else {
        dc.DrawLine(W / 2 + 1, H / 4 + 1, W / 2 + 1, 3 * H / 4 + 1);
        dc.DrawLine(W / 4 + 1, H / 2 + 1, 3 * W / 4 + 1, H / 2 + 1);
    }
}

wxIMPLEMENT_DYNAMIC_CLASS(CSpinCtrlCustom, CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CSpinCtrlCustom, CPnlCustomBase)
    EVT_BUTTON(kSegmentLeftId, CSpinCtrlCustom::OnLeft)
    EVT_BUTTON(kSegmentRightId, CSpinCtrlCustom::OnRight)
    EVT_MOUSEWHEEL(CSpinCtrlCustom::OnWheel)
    EVT_MENU(kMenuReset, CSpinCtrlCustom::OnMenu)
    EVT_MENU(kMenuFirst, CSpinCtrlCustom::OnMenu)
    EVT_MENU(kMenuSecond, CSpinCtrlCustom::OnMenu)
wxEND_EVENT_TABLE()

bool CSpinCtrlCustom::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    const int side = size.x / 5;
    const wxSize sideSize(side, size.y);
    const wxSize middleSize(size.x - 2 * side, size.y);
    auto segment = [this](int childId, int position, const wxSize& segmentSize) {
        auto* button = new CButtonSegment2(this, childId, wxDefaultPosition, segmentSize, wxBORDER_NONE);
        button->SetSegment(position);
        button->SetAutoRepeat(true);
        return button;
    };
    m_left = segment(kSegmentLeftId, CButtonSegment2::kLeft, sideSize);
    m_right = segment(kSegmentRightId, CButtonSegment2::kRight, sideSize);
    m_middle = segment(kSegmentMiddleId, CButtonSegment2::kMiddle, middleSize);
    m_middle->SetLabel(wxString());

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_left, 0);
    sizer->Add(m_middle, 0);
    sizer->Add(m_right, 0);
    SetSizer(sizer);
    Layout();

    m_middle->Bind(wxEVT_LEFT_DOWN, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_LEFT_DCLICK, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_LEFT_UP, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_RIGHT_DOWN, &CSpinCtrlCustom::OnRightDown, this);
    m_middle->Bind(wxEVT_MOTION, &CSpinCtrlCustom::OnMotion, this);
    return true;
}

void CSpinCtrlCustom::Setup(int unitKind, double min, double max, double step, bool noReset, int markMode)
{
    m_model.Setup(unitKind, min, max, step, noReset, markMode);
}

void CSpinCtrlCustom::SetValue(double value)
{
    m_model.SetValue(value);
    SetLabel(FormatValue());
}

void CSpinCtrlCustom::SetNoValue()
{
    m_model.SetNoValue();
    SetLabel(FormatValue());
    Refresh();
}

void CSpinCtrlCustom::SetMenuItem(int index, const wxString& text, bool enabled)
{
    if (index < 0 || index > 1)
        return;
    m_menuItemEnabled[index] = enabled;
    m_menuItemText[index] = text;
}

void CSpinCtrlCustom::SetValueFont(const wxFont& font)
{
    if (m_middle)
        m_middle->SetFont(font);
}

void CSpinCtrlCustom::SetControlSize(const wxSize& size)
{
    SetSize(size);
    SetMinSize(size);
    if (!m_left || !m_right || !m_middle)
        return;
    const wxSize sideSize(size.x / 5, size.y);
    const wxSize middleSize(size.x - 2 * (size.x / 5), size.y);
    for (CButtonSegment2* side : {m_left, m_right}) {
        side->SetSize(sideSize);
        side->SetMinSize(sideSize);
    }
    m_middle->SetSize(middleSize);
    m_middle->SetMinSize(middleSize);
    Layout();
}

bool CSpinCtrlCustom::Enable(bool enable)
{
    m_enabled = enable;
    if (!m_left || !m_right || !m_middle)
        return false;
    const bool left = m_left->Enable(enable);
    const bool right = m_right->Enable(enable);
    const bool middle = m_middle->Enable(enable);
    return left && right && middle;
}

bool CSpinCtrlCustom::SetBackgroundColour(const wxColour& colour)
{
    for (CButtonSegment2* segment : {m_left, m_right, m_middle}) {
        if (segment)
            segment->SetBackgroundColour(colour);
    }
    return CPnlCustomBase::SetBackgroundColour(colour);
}

void CSpinCtrlCustom::SetLabel(const wxString& label)
{
    if (m_middle)
        m_middle->SetLabel(label);
}

void CSpinCtrlCustom::Send(int kind)
{
    auto* event = new CSpinCtrlCustomEvent(EVT_SPINCTRL_CUSTOM, GetId(), m_model.m_value, kind);
    event->SetEventObject(this);
    wxQueueEvent(GetEventHandler(), event);
}

void CSpinCtrlCustom::OnLeft(wxCommandEvent&)
{
    // Sent also when the value stays (a limit, or no usable step).
    Decrement();
    Send(CSpinCtrlCustomEvent::kChanged);
}

void CSpinCtrlCustom::OnRight(wxCommandEvent&)
{
    Increment();
    Send(CSpinCtrlCustomEvent::kChanged);
}

void CSpinCtrlCustom::OnWheel(wxMouseEvent& event)
{
    if (m_enabled && m_model.Wheel(event.GetWheelRotation(), event.GetWheelDelta()) > 0)
        Send(CSpinCtrlCustomEvent::kChanged);
    event.Skip();
}

void CSpinCtrlCustom::OnMenu(wxCommandEvent& event)
{
    static const int kinds[] = {CSpinCtrlCustomEvent::kReset, CSpinCtrlCustomEvent::kFirstCommand,
                                CSpinCtrlCustomEvent::kSecondCommand};
    Send(kinds[event.GetId() - kMenuReset]);
}

void CSpinCtrlCustom::OnRightDown(wxMouseEvent& event)
{
    std::vector<SMenuEntry> entries;
    if (m_model.m_resetAllowed)
        entries.push_back({kMenuReset, wxS("Reset")});
    for (int i = 0; i < 2; ++i) {
        if (m_menuItemEnabled[i])
            entries.push_back({kMenuFirst + i, m_menuItemText[i]});
    }
    if (entries.empty())
        return;
    const int chosen = GetPopupMenu().Show(*m_middle, entries, event.GetPosition());
    if (chosen != IPopupMenu::kNoChoice) {
        wxCommandEvent menu(wxEVT_MENU, chosen);
        menu.SetEventObject(this);
        ProcessWindowEvent(menu);
    }
    event.Skip();
}

void CSpinCtrlCustom::OnMiddleMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DCLICK) {
        if (!m_model.m_resetAllowed)
            return;
        Send(CSpinCtrlCustomEvent::kReset);
    } else if (type == wxEVT_LEFT_DOWN) {
        if (!m_drag.IsDragging())
            m_drag.Start(event.GetX(), event.GetY(), m_model.m_value);
    } else if (type == wxEVT_LEFT_UP) {
        const bool moved = m_drag.IsDragging() && m_drag.HasMoved();
        m_drag.End();
        // The whole drag becomes one undo step.
        if (moved)
            Kivo::GetGuiHost().ResetUndo();
    }
    event.Skip();
}

void CSpinCtrlCustom::OnMotion(wxMouseEvent& event)
{
    if (event.Dragging()) {
        if (!m_drag.IsDragging()) {
            m_drag.Start(event.GetX(), event.GetY(), m_model.m_value);
        } else {
            const int stepPixels = static_cast<int>(5 * Kivo::GetContentScale(this));
            m_drag.Move(event.GetX(), event.GetY(), stepPixels, m_model);
            Kivo::GetGuiHost().SkipNextUndo();
            Send(CSpinCtrlCustomEvent::kChanged);
        }
    }
    event.Skip();
}

}  // namespace Widgets
