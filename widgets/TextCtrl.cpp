/*
 * Draws and drives a one-line text field whose text, caret and selection live in m_model. Key
 * presses pass through OnCharHook and OnChar into ApplyKey, which hands them to the model and
 * posts wxEVT_TEXT when the text changed; mouse handlers turn x positions into caret and selection
 * positions. Focus, key, mouse and paint code share one caret timer, which stops itself once the
 * field is no longer focused.
 */
#include "widgets/TextCtrl.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/ui/WxClipboard.h"
#include "widgets/Theme.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CTextCtrl, CWidgetBase);

wxBEGIN_EVENT_TABLE(CTextCtrl, CWidgetBase)
    EVT_CHAR_HOOK(CTextCtrl::OnCharHook)
    EVT_CHAR(CTextCtrl::OnChar)
    EVT_TIMER(wxID_ANY, CTextCtrl::OnCaretTimer)
    EVT_SET_FOCUS(CTextCtrl::OnSetFocus)
    EVT_KILL_FOCUS(CTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

CTextCtrl::CTextCtrl() { Init(); }

CTextCtrl::CTextCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
    Init();
}

// The timer's callback captures this, so the timer goes before the members it uses.
CTextCtrl::~CTextCtrl() { m_caretTimer.reset(); }

// Each constructor must call this: the handlers use m_caretTimer without a null test.
void CTextCtrl::Init()
{
    UpdateMeasure();
    // Blinks only while focused: an unfocused field draws no caret.
    m_caretTimer = Kivo::GetClock().CreateTimer([this] { ToggleCaret(); });
}

void CTextCtrl::UpdateMeasure()
{
    // The widget font in a memory context: the window need not exist yet.
    const wxFont font = m_font;
    // Gives the running width after each character: three characters of 7 pixels give 7, 14, 21,
    // and an empty text gives an empty list. The font is captured by value, so a later font change
    // needs a new function.
    m_model.SetMeasure([font](const wxString& text) {
        wxArrayInt widths;
        if (!text.empty()) {
            wxMemoryDC dc;
            dc.SetFont(font);
            dc.GetPartialTextExtents(text, widths);
        }
        return std::vector<int>(widths.begin(), widths.end());
    });
}

bool CTextCtrl::SetFont(const wxFont& font)
{
    const bool changed = CWidgetBase::SetFont(font);
    UpdateMeasure();
    return changed;
}

void CTextCtrl::SetValue(const wxString& text)
{
    // Posts no wxEVT_TEXT, so a write by the owner is not taken for typing.
    m_model.SetValue(text);
    Refresh();
}

void CTextCtrl::MoveCaretToEnd()
{
    m_model.MoveCaretToEnd();
    Refresh();
}

void CTextCtrl::SetCaret(int index)
{
    m_model.SetCaret(index);
    Refresh();
}

void CTextCtrl::Copy() { m_model.Copy(Kivo::GetClipboard()); }

bool CTextCtrl::Cut() { return m_model.Cut(Kivo::GetClipboard()); }

void CTextCtrl::Paste()
{
    m_model.Paste(Kivo::GetClipboard(), [this] { PostText(); });
    RestartCaretBlink();
}

// A disabled field counts as unfocused even while the toolkit still reports the focus on it.
bool CTextCtrl::IsFocused() const { return IsEnabled() && FindFocus() == this; }

void CTextCtrl::PostText()
{
    auto* event = new wxCommandEvent(wxEVT_TEXT, GetId());
    event->SetEventObject(this);
    // The event carries the text as it is now; by the time a handler runs, the model may already
    // hold a newer one.
    event->SetString(m_model.GetValue());
    wxQueueEvent(GetEventHandler(), event);
}

bool CTextCtrl::ApplyKey(const SKeyPress& key)
{
    const CTextEditModel::SKeyResult result =
        m_model.HandleKey(key, Kivo::GetClipboard(), [this] { PostText(); });
    if (result.m_focusPage)
        Kivo::GetGuiHost().FocusCurrentTab();
    // Comes after the focus may have moved to the page: RestartCaretBlink then finds the field
    // unfocused and leaves the timer stopped.
    RestartCaretBlink();
    if (result.m_textChanged)
        PostText();
    return result.m_used;
}

SKeyPress CTextCtrl::KeyPress(const wxKeyEvent& event, bool withCharacter)
{
    SKeyPress key;
    key.m_keyCode = event.GetKeyCode();
    key.m_uniChar = withCharacter ? static_cast<int>(event.GetUnicodeKey()) : 0;
    key.m_ctrl = event.ControlDown();
    key.m_shift = event.ShiftDown();
    return key;
}

// The editing keys are taken here, before the frame's accelerators (Ctrl+A selects the
// zones there) and key handlers see them; characters, and the keys that end the editing, come
// as wxEVT_CHAR.
void CTextCtrl::OnCharHook(wxKeyEvent& event)
{
    // Passed without its character, so a plain letter is not inserted at this stage. A key used
    // here is not skipped and brings no wxEVT_CHAR, which keeps it from being applied twice.
    const SKeyPress key = KeyPress(event, false);
    if (CTextEditModel::IsFocusKey(key.m_keyCode) || !ApplyKey(key))
        event.Skip();
}

void CTextCtrl::OnChar(wxKeyEvent& event)
{
    // A key the field does not use (Tab) goes on to the toolkit's navigation.
    if (!ApplyKey(KeyPress(event, true)))
        event.Skip();
}

void CTextCtrl::ToggleCaret()
{
    if (!IsFocused()) {
        // The focus went without a kill-focus event (the field was disabled).
        m_caretTimer->Stop();
        m_caretVisible = true;
        return;
    }
    m_caretVisible = !m_caretVisible;
    Refresh();
}

void CTextCtrl::RestartCaretBlink()
{
    m_caretVisible = true;
    // Stopping first starts a full interval anew, so the caret stays solid while keys keep coming.
    m_caretTimer->Stop();
    if (IsFocused())
        m_caretTimer->StartPeriodic(kBlinkMs);
    Refresh();
}

void CTextCtrl::SetFocus()
{
    CWidgetBase::SetFocus();
    RestartCaretBlink();
}

void CTextCtrl::OnSetFocus(wxFocusEvent& event)
{
    // Started whether or not the toolkit reports the focus yet; the first tick checks it.
    m_caretVisible = true;
    m_caretTimer->Stop();
    m_caretTimer->StartPeriodic(kBlinkMs);
    Refresh();
    event.Skip();
}

void CTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    m_caretTimer->Stop();
    m_caretVisible = true;
    // A drag or a double click in progress keeps its selection: the event stops here.
    if (m_dragging || m_doubleClicked)
        return;
    m_model.ClearSelection();
    Refresh();
    event.Skip();
}

void CTextCtrl::OnMouse(wxMouseEvent& event)
{
    // OnLeftUp gets no position and reads m_mouse, so the point is stored before the base class
    // handles the event.
    m_mouse = event.GetPosition();
    CWidgetBase::OnMouse(event);
}

void CTextCtrl::OnLeftUp()
{
    SetFocus();
    // A plain click drops the selection and places the caret; the release that ends a drag or
    // double click keeps what was selected. The flags are cleared afterwards, ready for the next
    // press.
    if (!m_dragging && !m_doubleClicked) {
        m_model.ClearSelection();
        m_model.SetCaret(m_model.XToPosition(m_mouse.x));
    }
    m_dragging = false;
    m_doubleClicked = false;
    RestartCaretBlink();
}

void CTextCtrl::OnLeftDClick()
{
    // Without this flag the following button release would clear the selection again.
    m_doubleClicked = true;
    m_model.SelectAll();
    Refresh();
}

void CTextCtrl::OnDrag(const wxPoint& pressPoint, const wxPoint& pos)
{
    const int a = m_model.XToPosition(pressPoint.x - 5);
    const int b = m_model.XToPosition(pos.x - 5);
    // Until both points fall on different positions m_dragging stays unset, so a slightly shaky
    // click still places the caret. Positions 3 and 5 select from 3 to 5 with the caret at 5;
    // dragging the other way makes 5 the anchor and 3 the end.
    if (a == b)
        return;
    m_dragging = true;
    // A mouse move that changes nothing causes no repaint and does not restart the blink.
    if (m_model.HasSelection() && m_model.GetAnchor() == a && m_model.GetEnd() == b)
        return;
    m_model.SetSelection(a, b);
    m_model.SetCaret(b);
    RestartCaretBlink();
}

void CTextCtrl::Draw(wxDC& dc, int w, int h, const SWidgetColours& colours)
{
    const bool focused = IsFocused();
    // The toolkit may give the focus without telling the field: drawn focused, it blinks.
    if (focused && !m_caretTimer->IsRunning())
        m_caretTimer->StartPeriodic(kBlinkMs);
    const EWidgetState state = GetState();
    const bool highlighted = state == kHover || state == kPressed || focused;
    // Hovered, pressed and focused fields share the normal colours and differ from the resting
    // look by a frame in the symbol colour.
    const SWidgetColours& set = highlighted ? GetColourSets()[kNormal] : colours;
    const wxColour frame = highlighted ? set.m_symbol : set.m_frame;

    dc.SetBrush(wxBrush(set.m_face, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(frame, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(1, 1, w - 2, h - 2, GetCornerRadius());

    dc.SetFont(m_font);
    dc.SetTextForeground(set.m_text);
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    dc.GetTextExtent(m_model.GetValue(), &textWidth, &textHeight);
    // Centres the text inside the frame: height 24 and text height 16 give 1 + (22 - 16) / 2 = 4.
    const int textY = 1 + ((h - 2) - textHeight) / 2;

    if (m_model.HasSelection()) {
        dc.SetPen(wxPen(set.m_background, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(set.m_background, wxBRUSHSTYLE_SOLID));
        // The anchor lies right of the end after a leftward drag: anchor x 40 and end x 12 give
        // left 12 and width 28.
        const int left = std::min(m_model.GetAnchorX(), m_model.GetEndX());
        const int right = std::max(m_model.GetAnchorX(), m_model.GetEndX());
        dc.DrawRectangle(left, 3, right - left, h - 6);
        dc.SetBrush(wxBrush(set.m_face, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(frame, 1, wxPENSTYLE_SOLID));
    }
    dc.DrawText(m_model.GetValue(), CTextEditModel::kTextMargin, textY);
    if (m_model.HasSelection()) {
        // The selected part again, in a colour that reads on the selection's ground.
        const int left = std::min(m_model.GetAnchorX(), m_model.GetEndX());
        const int right = std::max(m_model.GetAnchorX(), m_model.GetEndX());
        // Limits the second drawing to the selected part, until the clipper goes out of scope.
        wxDCClipper clip(dc, wxRect(left, 3, right - left, h - 6));
        dc.SetTextForeground(CTheme::Readable(set.m_text, set.m_background));
        dc.DrawText(m_model.GetValue(), CTextEditModel::kTextMargin, textY);
    }

    // A selection takes the caret's place; otherwise the line shows in the visible half of the
    // blink.
    if (!m_model.HasSelection() && focused && m_caretVisible) {
        dc.SetPen(wxPen(set.m_text, 1, wxPENSTYLE_SOLID));
        const int x = m_model.GetCaretX() + 1;
        dc.DrawLine(x, 3, x, h - 4);
    }
}

}  // namespace Widgets
