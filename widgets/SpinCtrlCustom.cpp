/*
 * Draws the three segments of a value bar and turns clicks, wheel turns, drags, menu choices and
 * typed keys into changes of one value model or into posted requests. The side segments, the wheel
 * and a drag move the model and post an event but leave the label alone, while typed numbers and
 * keyboard steps also rewrite the label. The control owns the typing buffer; the middle segment
 * holds a pointer to it and paints it while it is active. Gaining the focus opens that buffer, and
 * losing it applies the typed text before the buffer is ended.
 */
#include "widgets/SpinCtrlCustom.h"

#include <algorithm>
#include <optional>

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
    // The order of the tests decides the look: side segments never reach the typing test, and an
    // active entry replaces the label and the hover fill completely.
    if (m_segment != kMiddle) {
        DrawSide(dc, w, h, colours);
        return;
    }
    if (IsTyping()) {
        DrawEntry(dc, w, h);
        return;
    }
    const int H = static_cast<int>(h - GetScale());
    dc.SetPen(wxPen(colours.m_face, 1, wxPENSTYLE_SOLID));
    if (IsFilled())
        dc.SetBrush(wxBrush(colours.m_face, wxBRUSHSTYLE_SOLID));
    else
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // One pixel wider than the segment, so that the right border falls outside it: with w = 60 the
    // outline runs from column 0 to column 60, and the last visible column is 59.
    const wxRect rect(0, 1, w + 1, H);
    dc.DrawRectangle(rect);
    DrawLabel(dc, rect, ValueColour(), m_label);
}

bool CButtonSegment2::IsFilled() const { return GetState() != kDisabled && (IsHover() || IsPressed()); }

wxColour CButtonSegment2::ValueColour() const
{
    // The colour set follows the button state, and the ground to read against follows IsFilled, so
    // this must use the same fill rule as Draw or the text is matched to the wrong ground.
    const SWidgetColours& colours = GetColourSets()[GetState()];
    if (GetState() == kDisabled) {
        // The enabled value's colour, dimmed on the ground: quieter, still legible.
        const SWidgetColours& normal = GetColourSets()[kNormal];
        return CTheme::Dimmed(normal.m_text, colours.m_background);
    }
    return CTheme::Readable(colours.m_text, IsFilled() ? colours.m_face : colours.m_background);
}

// Without an entry the middle segment is a plain label and is skipped by Tab as the side segments
// are.
bool CButtonSegment2::AcceptsFocusFromKeyboard() const { return m_segment == kMiddle && m_entry; }

void CButtonSegment2::DrawFocusRing(wxDC& dc, int width, int height)
{
    // The typed field draws its own frame.
    if (!IsTyping())
        CButton::DrawFocusRing(dc, width, height);
}

void CButtonSegment2::OnLeftUp()
{
    if (m_segment == kMiddle && m_entry)
        SetFocus();
}

// The typed text on the normal colour set's face, framed in the symbol colour as the
// focus ring, with the selection band and a steady caret; every colour pair reads at
// 4.5:1 or more.
void CButtonSegment2::DrawEntry(wxDC& dc, int w, int h)
{
    // The normal set is used whatever the state, so hovering or pressing does not recolour the
    // field while someone types.
    const SWidgetColours& set = GetColourSets()[kNormal];
    const auto legible = [](const wxColour& text, const wxColour& ground) { return Legible(text, ground, 4.5); };
    const wxColour ground = set.m_face;
    const wxColour text = legible(set.m_text, ground);
    const wxColour ring = legible(set.m_symbol, set.m_background);
    const int H = static_cast<int>(h - GetScale());
    dc.SetPen(wxPen(ring, 2, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ground, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(1, 2, w - 2, H - 2);

    const CTextEditModel& model = m_entry->GetModel();
    dc.SetFont(m_font);
    // Centred as the shown value is; positions inside the text come from the same font.
    const wxString value = model.GetValue();
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    wxCoord unused = 0;
    // The height comes from "0" and not from the value, so an empty field still gets a caret of
    // full height.
    dc.GetTextExtent(wxS("0"), &unused, &textHeight);
    dc.GetTextExtent(value, &textWidth, &unused);
    // Text that is too wide starts at 3 instead of running out on the left: with w = 60, a text of
    // 40 starts at 10, while one of 58 would start at 1 and is moved to 3.
    const int x0 = std::max(3, (w - textWidth) / 2);
    const int y0 = (h - textHeight) / 2;
    // Gives the x position before character n by measuring the whole prefix, not by adding up
    // single characters; n = 0 is the start of the text.
    const auto xAt = [&](int n) {
        wxCoord width = 0;
        wxCoord height = 0;
        if (n > 0)
            dc.GetTextExtent(value.Left(n), &width, &height);
        return x0 + width;
    };
    dc.SetTextForeground(text);
    if (model.HasSelection()) {
        // The anchor may lie on either side of the selection's end, depending on the direction of
        // selecting, so the two are ordered before the band is measured.
        const int a = xAt(std::min(model.GetAnchor(), model.GetEnd()));
        const int b = xAt(std::max(model.GetAnchor(), model.GetEnd()));
        // The symbol colour serves as the band only if Legible returns it unchanged against the
        // ground; otherwise the text colour is used, which has already been made legible there.
        const wxColour band = legible(set.m_symbol, ground) == set.m_symbol ? set.m_symbol : text;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(band, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(a, y0, b - a, textHeight);
        dc.DrawText(value, x0, y0);
        // The value is drawn a second time in full, clipped to the band, so the selected
        // characters land exactly on the first drawing and only their colour changes.
        wxDCClipper clip(dc, wxRect(a, y0, b - a, textHeight));
        dc.SetTextForeground(legible(ground, band));
        dc.DrawText(value, x0, y0);
    } else {
        dc.DrawText(value, x0, y0);
        const int x = xAt(model.GetCaret());
        dc.SetPen(wxPen(text, 1, wxPENSTYLE_SOLID));
        dc.DrawLine(x, y0, x, y0 + textHeight);
    }
}

void CButtonSegment2::DrawSide(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    const double c = GetScale();
    // The corner radius, which also sizes the square patch below. At scale 1 a segment of 40 x 24
    // gives W = 39, H = 23, d = 5 and a patch 7 wide; the patch starts at x = 34 on the left
    // segment and at 0 on the right one, where the line to wipe is at x = 6.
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
    // The minus is one line across the middle half of the width; the plus adds an upright one.
    // With W = 39 and H = 23 the minus runs from x = 11 to x = 31 at y = 12.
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

bool CSpinCtrlCustom::IsTypingIn(const wxObject* window)
{
    // A null pointer or another kind of window fails the cast and answers false. The parent is
    // checked too, since a segment placed elsewhere has no entry handled by this control.
    const auto* segment = dynamic_cast<const CButtonSegment2*>(window);
    return segment && segment->GetSegment() == CButtonSegment2::kMiddle &&
           dynamic_cast<const CSpinCtrlCustom*>(segment->GetParent()) && segment->HasFocus();
}

bool CSpinCtrlCustom::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    // Integer division leaves the remainder to the middle segment, so the three widths always add
    // up: 103 gives 20, 63 and 20.
    const int side = size.x / 5;
    const wxSize sideSize(side, size.y);
    const wxSize middleSize(size.x - 2 * side, size.y);
    // The segments are children of this panel, which destroys them; the members only point to
    // them.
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

    // Button, motion and focus events do not travel up to the parent, so they are bound on the
    // middle segment itself instead of standing in the event table. Bound handlers run before the
    // segment's own table, and need Skip to let the button see the event as well.
    m_middle->Bind(wxEVT_LEFT_DOWN, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_LEFT_DCLICK, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_LEFT_UP, &CSpinCtrlCustom::OnMiddleMouse, this);
    m_middle->Bind(wxEVT_RIGHT_DOWN, &CSpinCtrlCustom::OnRightDown, this);
    m_middle->Bind(wxEVT_MOTION, &CSpinCtrlCustom::OnMotion, this);
    m_middle->SetEntry(&m_entry);
    m_middle->Bind(wxEVT_SET_FOCUS, &CSpinCtrlCustom::OnSetFocus, this);
    m_middle->Bind(wxEVT_KILL_FOCUS, &CSpinCtrlCustom::OnKillFocus, this);
    m_middle->Bind(wxEVT_CHAR_HOOK, &CSpinCtrlCustom::OnCharHook, this);
    m_middle->Bind(wxEVT_CHAR, &CSpinCtrlCustom::OnChar, this);
    return true;
}

void CSpinCtrlCustom::Setup(int unitKind, double min, double max, double step, bool noReset, int markMode)
{
    m_model.Setup(unitKind, min, max, step, noReset, markMode);
}

void CSpinCtrlCustom::SetValue(double value)
{
    // The model comes first, because both the restarted entry and the label are read from it.
    m_model.SetValue(value);
    // A field being typed in shows the new value unless the user has typed over it.
    if (m_entry.IsActive() && !m_entry.IsDirty())
        m_entry.Begin(m_model);
    SetLabel(FormatValue());
}

void CSpinCtrlCustom::SetNoValue()
{
    // Same order as in SetValue, so an untouched entry is restarted from the no-value state.
    m_model.SetNoValue();
    if (m_entry.IsActive() && !m_entry.IsDirty())
        m_entry.Begin(m_model);
    SetLabel(FormatValue());
    Refresh();
}

void CSpinCtrlCustom::SetMenuItem(int index, const wxString& text, bool enabled)
{
    // The index is also the offset from kMenuFirst in OnRightDown, so 0 and 1 are the whole range.
    // The text is stored even for a disabled item, which is simply left out of the menu.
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
    // Minimum sizes are set along with the sizes, here and on the segments, because the sizer lays
    // out by the minimum and would otherwise go back to the old widths. The split must stay the
    // same as in Create.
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
    // Stored before the segments are checked, because the wheel, typing and key steps test this
    // flag and not the state of a segment.
    m_enabled = enable;
    if (!m_left || !m_right || !m_middle)
        return false;
    // Each call is made before the results are joined; a direct chain with && would leave the
    // later segments unchanged after the first false.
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

void CSpinCtrlCustom::Send(int kind, bool dragMove)
{
    // The queue takes ownership of the event. It carries the value as it is now, so several queued
    // events each keep their own value even if the model moves on before they are handled.
    auto* event = new CSpinCtrlCustomEvent(EVT_SPINCTRL_CUSTOM, GetId(), m_model.m_value, kind);
    event->m_dragMove = dragMove;
    event->SetEventObject(this);
    wxQueueEvent(GetEventHandler(), event);
}

void CSpinCtrlCustom::OnSetFocus(wxFocusEvent& event)
{
    // The window that lost the focus, which may be null. One inside this control or a top-level
    // window is not remembered, and LeaveField then falls back to the current tab.
    wxWindow* before = event.GetWindow();
    m_focusBefore = before && !IsDescendant(before) && !before->IsTopLevel() ? before : nullptr;
    m_entry.Begin(m_model);
    m_middle->Refresh();
    event.Skip();
}

void CSpinCtrlCustom::OnKillFocus(wxFocusEvent& event)
{
    // Leaving the field keeps what was typed, as Return does.
    ApplyTyped();
    m_entry.End();
    m_middle->Refresh();
    event.Skip();
}

void CSpinCtrlCustom::ApplyTyped()
{
    // Untouched text posts nothing, and text that is no number or a disabled control drops the
    // input. The entry is not reset here: each caller must restart or end it afterwards, or the
    // same text would be applied again when the focus leaves.
    if (!m_entry.IsDirty())
        return;
    const std::optional<double> typed = m_entry.Parse();
    if (!typed || !m_enabled)
        return;
    m_model.SetValue(*typed);
    SetLabel(FormatValue());
    Send(CSpinCtrlCustomEvent::kChanged);
}

// Keys that are not characters are taken here, before the frame's accelerators and key
// handlers see them; characters come as wxEVT_CHAR.
void CSpinCtrlCustom::OnCharHook(wxKeyEvent& event)
{
    SKeyPress key;
    key.m_keyCode = event.GetKeyCode();
    key.m_ctrl = event.ControlDown();
    key.m_shift = event.ShiftDown();
    const CSpinTextEntry::SResult result = m_entry.HandleKey(key);
    switch (result.m_action) {
    // Skipping lets the key go on and arrive as a character; every other result stops it here.
    case CSpinTextEntry::kPass:
        event.Skip();
        return;
    case CSpinTextEntry::kStep:
        if (m_enabled) {
            // Typed text counts as the starting point of the step, so typing 40 and stepping up by
            // 1 within the limits gives 41 and posts two events, one for each change.
            ApplyTyped();
            // The sign of m_steps is the direction and its size the count: -10 becomes Steps(10,
            // false).
            m_model.Steps(result.m_steps < 0 ? -result.m_steps : result.m_steps, result.m_steps > 0);
            SetLabel(FormatValue());
            Send(CSpinCtrlCustomEvent::kChanged);
        }
        m_entry.Begin(m_model);
        break;
    case CSpinTextEntry::kApply:
        ApplyTyped();
        LeaveField();
        break;
    case CSpinTextEntry::kRevert:
        // Ended before the focus moves, because moving it runs OnKillFocus, which would apply any
        // text that is still dirty.
        m_entry.End();
        LeaveField();
        break;
    default:
        break;
    }
    m_middle->Refresh();
}

void CSpinCtrlCustom::LeaveField()
{
    m_entry.End();
    // The weak reference turns null when the window is destroyed, and a hidden or disabled window
    // is passed over as well.
    if (wxWindow* before = m_focusBefore.get(); before && before->IsShownOnScreen() && before->IsEnabled())
        before->SetFocus();
    else
        Kivo::GetGuiHost().FocusCurrentTab();
    // Nothing took the focus: the field keeps it, typing again.
    if (m_middle->HasFocus())
        m_entry.Begin(m_model);
}

void CSpinCtrlCustom::OnChar(wxKeyEvent& event)
{
    // Ctrl and Alt combinations are not text and go on to other handlers.
    if (event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    const CSpinTextEntry::SResult result = m_entry.HandleChar(static_cast<int>(event.GetUnicodeKey()));
    if (result.m_action == CSpinTextEntry::kPass)
        event.Skip();
    else
        m_middle->Refresh();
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
    // One event is posted however many steps the turn made, and none when Wheel reports no step.
    if (m_enabled && m_model.Wheel(event.GetWheelRotation(), event.GetWheelDelta()) > 0)
        Send(CSpinCtrlCustomEvent::kChanged);
    event.Skip();
}

void CSpinCtrlCustom::OnMenu(wxCommandEvent& event)
{
    // Indexed by menu id minus kMenuReset, so the order must follow EMenuId: 1 gives kReset, 2
    // kFirstCommand and 3 kSecondCommand. The model is not touched; the receiver carries out the
    // command.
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
    // Show returns the chosen id, which is then sent through this control's own event table and so
    // reaches OnMenu before this handler returns.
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
    // With a reset allowed, a double click only asks for it and starts no drag; its first press
    // has already been handled as a click.
    if (type == wxEVT_LEFT_DCLICK && m_model.m_resetAllowed) {
        Send(CSpinCtrlCustomEvent::kReset);
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A double click stands for its second press: on a field without a reset it is a
        // click, and takes the focus as one.
        if (m_enabled && !m_middle->HasFocus()) {
            m_middle->SetFocus();
        } else if (m_enabled && !m_entry.IsActive()) {
            m_entry.Begin(m_model);
            m_middle->Refresh();
        }
        if (!m_drag.IsDragging())
            m_drag.Start(event.GetX(), event.GetY(), m_model.m_value);
    } else if (type == wxEVT_LEFT_UP) {
        // Read before End, while the drag still holds its state. A plain click has not moved and
        // so leaves the undo history alone.
        const bool moved = m_drag.IsDragging() && m_drag.HasMoved();
        m_drag.End();
        // The whole drag becomes one undo step, recorded once the queued moves have been
        // written: queued behind them on the same handler, so it runs after the last.
        if (moved)
            GetEventHandler()->CallAfter([] { Kivo::GetGuiHost().ResetUndo(); });
    }
    event.Skip();
}

void CSpinCtrlCustom::OnMotion(wxMouseEvent& event)
{
    if (event.Dragging()) {
        // A drag whose press started none begins at the current position, so the value does not
        // jump by the distance already covered.
        if (!m_drag.IsDragging()) {
            m_drag.Start(event.GetX(), event.GetY(), m_model.m_value);
        } else {
            // Pixels per step, scaled with the display and cut to a whole number: 5 at scale 1, 7
            // at scale 1.5.
            const int stepPixels = static_cast<int>(5 * Kivo::GetContentScale(this));
            m_drag.Move(event.GetX(), event.GetY(), stepPixels, m_model);
            // The receiver writes the move without an undo step: the skip must be asked for
            // where the write is made, since several moves may be queued before one is handled.
            Send(CSpinCtrlCustomEvent::kChanged, true);
        }
    }
    event.Skip();
}

}  // namespace Widgets
