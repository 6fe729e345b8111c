/*
 * Finds the item under the pointer, loads its help text and shows it in a balloon. Update does the
 * first two steps: Refine turns the window into an item id and records the anchor and rectangle,
 * and GetHelpText supplies the text, which is split into title and body. ShowPopup and PlacePopup
 * work from that stored state, so they describe the item of the last successful Update. Popups
 * enter and leave m_open through RegisterPopup and UnregisterPopup; the service closes them but
 * does not delete them.
 */
#include "widgets/Tooltip.h"

#include <algorithm>
#include <wx/cshelp.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/GuiHost.h"
#include "kivo/app/Services.h"
#include "widgets/TooltipPopup.h"
#include "widgets/logic/ButtonRules.h"
#include "widgets/logic/HelpTexts.h"
#include "widgets/logic/ModifierKeys.h"

namespace Tooltip {

SPointerState CWxPointer::Read()
{
    // One query for the position and the buttons.
    const wxMouseState mouse = wxGetMouseState();
    return SPointerState{mouse.GetPosition(), mouse.LeftIsDown()};
}

wxWindow* CWxPointer::WindowAt(const wxPoint& screen) { return wxFindWindowAtPoint(screen); }

IPointer& GetPointer()
{
    static CWxPointer standIn;
    return Kivo::TService<IPointer>::GetOr(standIn);
}

CTooltip::CTooltip()
    : m_keyboardId(wxXmlResource::GetXRCID(wxS("ID_CPNLKEYBOARD"))),
      m_meterId(wxXmlResource::GetXRCID(wxS("ID_VUMETER_V")))
{
    BuildHelpTexts();
    // Starting from the present position means that a resting pointer loads nothing until it first
    // moves.
    m_lastPointer = GetPointer().Read().m_screen;
    m_helpProvider = new wxSimpleHelpProvider;
    // Set returns the provider it replaces and leaves its deletion to the caller.
    delete wxHelpProvider::Set(m_helpProvider);
}

CTooltip::~CTooltip()
{
    // The provider goes with the service that installed it; the toolkit would otherwise
    // keep it after the program's own clean-up has looked for its provider.
    if (wxHelpProvider::Get() == m_helpProvider)
        delete wxHelpProvider::Set(nullptr);
    DismissAll();
    // Popups that would not go: they must never reach this service again.
    for (IToolTipPopup* popup : std::vector<IToolTipPopup*>(m_open))
        if (auto* own = dynamic_cast<CTooltipPopup*>(popup))
            own->ForgetHandler();
}

void CTooltip::BuildHelpTexts()
{
    for (const Widgets::SHelpEntry& entry : Widgets::HelpTextEntries()) {
        // An entry with an area id is stored under that number; an area id of 0 means the entry is
        // known by its layout name.
        const int32_t id = entry.m_areaId != 0 ? entry.m_areaId : wxXmlResource::GetXRCID(entry.m_layoutName);
        std::map<int32_t, wxString>& map = entry.m_map == Widgets::EHelpMap::kArmed       ? m_armedTexts
                                           : entry.m_map == Widgets::EHelpMap::kRecording ? m_recordingTexts
                                                                                          : m_defaultTexts;
        map[id] = entry.m_text;
    }
}

void CTooltip::SetSources(IHelpText* keyboard, IHelpText* plot, const IRecordingState* recording)
{
    m_keyboard = keyboard;
    m_plot = plot;
    m_recording = recording;
}

int CTooltip::RecordingState() const { return m_recording ? m_recording->GetRecordingState() : 0; }

wxString CTooltip::GetHelpText(int32_t id) const
{
    const int state = RecordingState();
    // States other than 1 and 2 go straight to the default map. An id found in neither map gives
    // an empty text, for which ShowPopup shows nothing.
    const std::map<int32_t, wxString>* first = state == 1 ? &m_armedTexts : state == 2 ? &m_recordingTexts : nullptr;
    if (first) {
        const auto found = first->find(id);
        if (found != first->end())
            return found->second;
    }
    const auto found = m_defaultTexts.find(id);
    return found != m_defaultTexts.end() ? found->second : wxString();
}

void CTooltip::AskSource(IHelpText* source, const wxPoint& pointer, int32_t& id)
{
    if (!source) {
        id = kNoArea;
        return;
    }
    wxPoint origin;
    id = source->GetHelpId(pointer, origin);
    // The source answers an offset from the window's corner. For a window at (100, 200) and an
    // origin of (30, 10), the anchor and the rectangle move to (130, 210), while the rectangle
    // keeps the window's size.
    m_anchor += origin;
    m_itemRect.SetPosition(m_itemRect.GetPosition() + origin);
}

namespace {

// One query of the window system for both.
wxRect ScreenRectOf(const wxWindow& window) { return wxRect(window.GetScreenPosition(), window.GetSize()); }

}  // namespace

int32_t CTooltip::Refine(wxWindow* window, const wxPoint& pointer)
{
    // A part of a composite button stands for the whole button.
    const bool part = window->GetId() >= Widgets::kFirstPartId && window->GetId() <= Widgets::kLastPartId;
    if (part) {
        window = window->GetParent();
        if (!window)
            return 0;
    }
    int32_t id = window->GetId();
    // Both must be set before AskSource, which only shifts them.
    m_itemRect = ScreenRectOf(*window);
    m_anchor = m_itemRect.GetPosition();
    // The parent's id is final for a part; it is not passed on to the keyboard, plot or meter
    // cases.
    if (part)
        return id;
    if (id == 0) {
        AskSource(m_plot, pointer, id);
    } else if (id == m_keyboardId) {
        AskSource(m_keyboard, pointer, id);
    } else if (id == m_meterId) {
        // For the meter the balloon follows the pointer, and the item's rectangle is that of the
        // parent window.
        m_anchor = pointer;
        if (wxWindow* parent = window->GetParent())
            m_itemRect = ScreenRectOf(*parent);
    }
    return id;
}

bool CTooltip::Update(wxPoint& pointer)
{
    const SPointerState state = GetPointer().Read();
    pointer = state.m_screen;
    const bool changed = state.m_screen != m_lastPointer || m_popupsChanged;
    // Cleared before DismissAll, so that a popup closed there sets it again and the next call
    // looks afresh even if the pointer has not moved.
    m_popupsChanged = false;
    if (state.m_leftDown)
        DismissAll();
    // These exits come before m_lastPointer is updated, so a move made with the button down still
    // counts as a change once it is released.
    if (!changed || state.m_leftDown || Widgets::CModifierKeys().IsControl(false))
        return false;
    // Looked up only when it matters: the page polls a resting pointer most of the time.
    wxWindow* window = GetPointer().WindowAt(state.m_screen);
    if (!window)
        return false;
    m_lastPointer = state.m_screen;
    const int32_t id = Refine(window, state.m_screen);
    if (id == m_currentId)
        return false;
    m_currentId = id;
    const wxString text = GetHelpText(id);
    // Only the first line feed separates title and body; later ones stay in the body. A text
    // without one is all title.
    const int feed = text.Find('\n');
    m_title = feed == wxNOT_FOUND ? text : text.Left(feed);
    m_body = feed == wxNOT_FOUND ? wxString() : text.Mid(feed + 1);
    m_warning = Widgets::IsImportWarning(id);
    m_alwaysShown = m_warning;
    DismissAll();
    return true;
}

SPopupContent CTooltip::PlacePopup(int timeoutMs, wxWindow* window, int yLimit) const
{
    SPopupContent content;
    content.m_title = m_title;
    content.m_message = wxS("\n") + m_body;
    content.m_icon = m_warning ? kWarningIcon : kItemIcon;
    content.m_timeoutMs = timeoutMs;
    const wxPoint pointer = GetPointer().Read().m_screen;
    // The balloon follows the pointer across but the item's anchor down, so it keeps its height
    // while the pointer moves along the item.
    const int x = window->ScreenToClient(wxPoint(pointer.x, 0)).x;
    int y = window->ScreenToClient(wxPoint(0, m_anchor.y)).y;
    // With yLimit 100, scale 1 and an item 20 high, an anchor at y = 40 puts the tip under the
    // item at 40 + 20 + 5 = 65. An anchor at 150 puts it above, at 145; y equal to yLimit also
    // counts as above.
    const bool below = y < yLimit;
    if (below)
        y += m_itemRect.height;
    const int gap = static_cast<int>(5 * Kivo::GetGuiScale());
    y += below ? gap : -gap;
    const wxWindow* view = Kivo::GetGuiHost().GetMainView();
    const int half = (view ? view->GetClientSize().x : window->GetClientSize().x) / 2;
    // The tip takes the corner on the pointer's side, so the balloon extends toward the wider half
    // of the view.
    if (x < half)
        content.m_tip = below ? ETipKind::kTopLeft : ETipKind::kBottomLeft;
    else
        content.m_tip = below ? ETipKind::kTopRight : ETipKind::kBottomRight;
    content.m_point = wxPoint(x, y);
    return content;
}

void CTooltip::ShowPopup(int timeoutMs, wxWindow* window, int yLimit)
{
    if (m_body.empty() || !window)
        return;
    // No pointer is kept here: the popup receives the service as its handler and destroys itself
    // when dismissed.
    new CTooltipPopup(this, window, PlacePopup(timeoutMs, window, yLimit));
}

void CTooltip::DismissAll()
{
    // Each popup unregisters while it goes, which changes the list.
    const std::vector<IToolTipPopup*> open = m_open;
    // Closing one popup may take others with it, so each pointer from the copy is looked up in the
    // live list before it is used.
    for (IToolTipPopup* popup : open)
        if (std::find(m_open.begin(), m_open.end(), popup) != m_open.end())
            popup->Dismiss();
}

void CTooltip::RegisterPopup(IToolTipPopup* popup) { m_open.push_back(popup); }

void CTooltip::UnregisterPopup(IToolTipPopup* popup)
{
    const auto found = std::find(m_open.begin(), m_open.end(), popup);
    // An unknown popup, or one removed already, changes nothing and does not trigger a new
    // evaluation in Update.
    if (found == m_open.end())
        return;
    m_open.erase(found);
    m_popupsChanged = true;
}

}  // namespace Tooltip
