/*
 * Loads the panel's layout, keeps pointers to its controls and carries values both ways: OnSync
 * copies project parameters into the controls, and the event handlers write user changes back to
 * the project. Controls may be absent or lack a native window, so most accesses test for that
 * first. ShowGroup records which groups are visible; OnSync skips the hidden ones and OnSize
 * leaves them out when it works out the keyboard's width. Resizing fits the keyboard, which can
 * resize the panel again, so a depth counter bounds the recursion.
 */
#include "src/panel/strips/TopPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/GuiHost.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"
#include "src/framework/NoteNames.h"
#include "widgets/Placeholder.h"

namespace {

// Indexed by group number in GetGroupBox, so the order has to follow the kGroup constants.
constexpr const char* kGroupBoxNames[4] = {"", "ID_SIZER_FOCUS", "ID_SIZER_INSTRUMENT", "ID_SIZER_PLAYER"};

// A placeholder of a toolkit class has no native window: the panel leaves it alone.
bool Live(const wxWindow* window)
{
    return window && window->GetHandle();
}

// The static box sizer of box within sizer's tree.
wxStaticBoxSizer* FindBoxSizer(wxSizer* sizer, const wxStaticBox* box)
{
    if (!sizer || !box)
        return nullptr;
    if (auto* boxSizer = dynamic_cast<wxStaticBoxSizer*>(sizer); boxSizer && boxSizer->GetStaticBox() == box)
        return boxSizer;
    // Searches depth first. Items that hold a window or a spacer have no sizer, and the null check
    // at the top ends the search for them.
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (wxStaticBoxSizer* found = FindBoxSizer(item->GetSizer(), box))
            return found;
    }
    return nullptr;
}

void ShowSizer(wxSizer* sizer, bool show)
{
    // Null is an ordinary input here: ShowGroup passes on whatever its lookup found.
    if (!sizer)
        return;
    for (wxSizerItem* item : sizer->GetChildren())
        item->Show(show);
    sizer->ShowItems(show);
    sizer->Layout();
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CTopPanel, Widgets::CPnlCustomBase);

// clang-format off
wxBEGIN_EVENT_TABLE(CTopPanel, Widgets::CPnlCustomBase)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_DOWNLOAD"), CTopPanel::OnDownload)
    EVT_CHECKBOX(XRCID("ID_CHECKBOX_AUTOFOCUS"), CTopPanel::OnAutoFocus)
    EVT_COMMAND_SCROLL_TOP(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_BOTTOM(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_LINEUP(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_LINEDOWN(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_PAGEUP(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_PAGEDOWN(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_THUMBTRACK(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_THUMBRELEASE(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_COMMAND_SCROLL_CHANGED(XRCID("ID_SLIDER_AUDIO_VOLUME"), CTopPanel::OnVolume)
    EVT_SIZE(CTopPanel::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

CTopPanel::CTopPanel(wxWindow* parent)
{
    Create(parent);
}

bool CTopPanel::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    // Gives OnSize a defined key width to compare with on its first run.
    Kbd::InitKeyMetrics(m_keySizes);
    // If the layout cannot be loaded and no native window came of it, a bare panel is created so
    // that the calls below have a window to work on.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_TOP_PANEL") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void CTopPanel::CreateControls()
{
    using Widgets::FindControl;
    m_keyboard = FindControl<CPnlKeyboard>(this, "ID_CPNLKEYBOARD", "CPnlKeyboard");
    m_playButton = FindControl<wxBitmapButton>(this, "ID_BUTTON_PLAY_AUDIO", "wxBitmapButton");
    m_stopButton = FindControl<wxBitmapButton>(this, "ID_BUTTON_STOP_AUDIO", "wxBitmapButton");
    // The layout's size is a bare bitmap's; the toolkit's button puts a frame around it and
    // would show only a sliver of the image.
    for (wxBitmapButton* button : {m_playButton, m_stopButton}) {
        if (!Live(button))
            continue;
        wxSize size = button->GetMinSize();
        // Raises each dimension separately and never shrinks one: a minimum of 16 by 16 and a best
        // size of 24 by 14 give 24 by 16.
        size.IncTo(button->GetBestSize());
        button->SetMinSize(size);
    }
    m_downloadBox = FindControl<wxCheckBox>(this, "ID_CHECKBOX_DOWNLOAD", "wxCheckBox");
    m_autoFocusBox = FindControl<wxCheckBox>(this, "ID_CHECKBOX_AUTOFOCUS", "wxCheckBox");
    m_volumeSlider = FindControl<wxSlider>(this, "ID_SLIDER_AUDIO_VOLUME", "wxSlider");
    m_sizeText = FindControl<wxStaticText>(this, "ID_TEXT_INSTRUMENT_SIZE", "wxStaticText");
    m_noteText = FindControl<wxStaticText>(this, "ID_STATIC_NOTE_FOCUS", "wxStaticText");
    m_zoneCountText = FindControl<wxStaticText>(this, "ID_STATIC_ZONE_COUNT", "wxStaticText");
    // All groups start as shown; from here on ShowGroup keeps the flags up to date.
    m_groups.fill(true);
}

Project::CProject* CTopPanel::Project() const
{
    return m_project ? m_project : Project::GetCurrentProject();
}

wxStaticBoxSizer* CTopPanel::GetGroupBox(int group) const
{
    if (group < kGroupFocus || group > kGroupPlayer)
        return nullptr;
    // A missing window or one of another type gives null, which FindBoxSizer answers with null, so
    // callers have to expect no sizer.
    const auto* box = dynamic_cast<wxStaticBox*>(FindWindow(wxXmlResource::GetXRCID(kGroupBoxNames[group])));
    return FindBoxSizer(GetSizer(), box);
}

void CTopPanel::ShowGroup(int group, bool show)
{
    if (group < kGroupKeyboard || group > kGroupPlayer)
        return;
    if (group == kGroupKeyboard) {
        ShowSizer(m_keyboard ? m_keyboard->GetContainingSizer() : nullptr, show);
    } else {
        ShowSizer(GetGroupBox(group), show);
        // The zone count is switched separately from the box's sizer, so that it follows the focus
        // group in either case.
        if (group == kGroupFocus && Live(m_zoneCountText))
            m_zoneCountText->Show(show);
    }
    // Stored before Layout, so that a size event raised by it would already find the new state in
    // OnSize.
    m_groups[size_t(group)] = show;
    Layout();
}

void CTopPanel::EnableKeyboard(bool enable)
{
    if (m_keyboard)
        m_keyboard->Enable(enable);
}

void CTopPanel::CancelKeyboardDrag()
{
    if (m_keyboard)
        m_keyboard->CancelDrag();
}

void CTopPanel::SetKeyboardOption(uint8_t option)
{
    // The option is reduced to on or off: any value other than 0 sets the flag.
    if (m_keyboard)
        m_keyboard->SetStyleFlag(option != 0);
}

bool CTopPanel::SetBackgroundColour(const wxColour& colour)
{
    if (m_keyboard)
        m_keyboard->SetBackgroundColour(colour);
    return Widgets::CPnlCustomBase::SetBackgroundColour(colour);
}

int32_t CTopPanel::GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin)
{
    return m_keyboard ? m_keyboard->GetHelpId(screenPoint, areaOrigin) : kNoArea;
}

void CTopPanel::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    using namespace Project;
    const bool valid = project.IsFocusValid();
    if (m_groups[kGroupFocus]) {
        // Without a valid focus the dashes are written on every sync, whatever info reports, so no
        // text of an earlier zone remains.
        if (!valid) {
            if (Live(m_noteText))
                m_noteText->SetLabel("-");
            if (Live(m_zoneCountText))
                m_zoneCountText->SetLabel("Zones:-");
        } else if (info.IsFocusChanged(1)) {
            const CZone* zone = project.GetFocusZone();
            if (zone && Live(m_noteText))
                m_noteText->SetLabel(NoteNameFromNumber(zone->GetInt(kZoneRootKey)));
            if (Live(m_zoneCountText))
                m_zoneCountText->SetLabel(wxString::Format("Zones:%d", project.GetEnabledZoneCount()));
        }
        // Setting a wxCheckBox or wxSlider from code sends no command event, so these updates do
        // not come back through the handlers as user changes.
        if (info.IsSystemChanged(kSystemAutoFocus) && Live(m_autoFocusBox))
            m_autoFocusBox->SetValue(project.GetSystemParam(kSystemAutoFocus).GetNumber() != 0.0);
    }
    if (m_groups[kGroupInstrument]) {
        if (info.IsSystemChanged(kSystemDownload) && Live(m_downloadBox))
            m_downloadBox->SetValue(project.GetSystemParam(kSystemDownload).GetNumber() != 0.0);
        if (info.IsSystemChanged(kSystemVsmpSize) && Live(m_sizeText))
            m_sizeText->SetLabel(FormatSize(uint32_t(project.GetSystemParam(kSystemVsmpSize).GetNumber()), false));
    }
    // The slider is the condition for the whole group: without it the play and stop buttons are
    // not updated either.
    if (m_groups[kGroupPlayer] && Live(m_volumeSlider)) {
        if (info.IsSystemChanged(kSystemVolume)) {
            // Rounded: a truncated single-precision product would show 0.53 as 52.
            const int position = Strip::VolumePosition(project.GetSystemParam(kSystemVolume).GetNumber(),
                                                       m_volumeSlider->GetMax());
            m_volumeSlider->SetValue(position);
            m_volumeSlider->SetToolTip(wxString::Format("Audio level: %d%%", position));
        }
        if (info.IsSystemChanged(kSystemPlayerOpen)) {
            // Playback needs both a valid focus and a player parameter other than 0. If either is
            // missing, slider and buttons are disabled and the buttons show the device hint.
            const bool enabled = valid && project.GetSystemParam(kSystemPlayerOpen).GetNumber() != 0.0;
            m_volumeSlider->Enable(enabled);
            for (wxBitmapButton* button : {m_playButton, m_stopButton}) {
                if (Live(button))
                    button->Enable(enabled);
            }
            if (Live(m_playButton))
                m_playButton->SetToolTip(enabled ? "Play selected sample" : "Please select audio device");
            if (Live(m_stopButton))
                m_stopButton->SetToolTip(enabled ? "Stop playback" : "Please select audio device");
        }
    }
}

void CTopPanel::OnVolume(wxScrollEvent&)
{
    Project::CProject* project = Project();
    if (!project || !Live(m_volumeSlider))
        return;
    // Converted to float before dividing, as an integer division would give 0 for each position
    // below the maximum. Position 53 of 100 becomes about 0.53. The slider's maximum must not be
    // 0.
    const float volume = float(m_volumeSlider->GetValue()) / float(m_volumeSlider->GetMax());
    project->SetSystemParam(Project::kSystemVolume, Project::CParamValue(Project::EParamType::kFloat, double(volume)));
}

void CTopPanel::OnAutoFocus(wxCommandEvent&)
{
    if (Project::CProject* project = Project())
        project->SetSystemParam(Project::kSystemAutoFocus, Project::CParamValue::Flag(m_autoFocusBox->GetValue()));
}

void CTopPanel::OnDownload(wxCommandEvent&)
{
    if (Project::CProject* project = Project())
        project->SetSystemParam(Project::kSystemDownload, Project::CParamValue::Flag(m_downloadBox->GetValue()));
}

void CTopPanel::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // There is nothing to fit while the panel is hidden or empty in one direction.
    if (!IsShownOnScreen() || size.x == 0 || size.y == 0)
        return;
    // Resizing the keyboard and laying out the parent can raise size events that lead back here.
    // The first pass raises the depth from 0 to 1, a nested one may still fit at depth 1 and
    // raises it to 2, and a third is turned away here, which ends the recursion.
    if (m_layoutDepth > 1 || !m_keyboard) {
        event.Skip();
        return;
    }
    std::array<Strip::SGroupBox, 3> boxes{};
    // Fixes which group goes into which slot of boxes; the loop fills the array in this order for
    // KeyboardWidth.
    const int order[3] = {kGroupPlayer, kGroupInstrument, kGroupFocus};
    for (size_t i = 0; i < 3; ++i) {
        wxStaticBoxSizer* box = GetGroupBox(order[i]);
        // A group takes part if it is switched on and its sizer was found.
        boxes[i].m_shown = m_groups[size_t(order[i])] && box;
        // What the box needs, not its current client width: that is 0 before the first
        // layout, and once the keyboard has taken the room it would stay 0, squeezing the
        // groups out for good.
        boxes[i].m_clientWidth = box ? box->GetMinSize().x : 0;
    }
    const int available = Strip::KeyboardWidth(size.x, boxes, Kivo::GetGuiScale());
    Kbd::SKeyMetrics metrics;
    Kbd::InitKeyMetrics(metrics);
    Kbd::SSize fitted;
    if (m_keyboard->FitToWidth(Kbd::SSize{available, size.y}, metrics, fitted)) {
        // Must be matched by the decrement at the end of this branch. An early return in between
        // would leave the count raised and eventually stop all fitting.
        ++m_layoutDepth;
        const wxSize keyboardSize(fitted.width, fitted.height);
        // Applied before the resize, so that a repaint or size event triggered by SetSize already
        // works with the new key sizes.
        m_keyboard->ApplyMetrics(metrics);
        m_keyboard->SetSize(wxRect(m_keyboard->GetPosition(), keyboardSize));
        // The sizers go by the minimum size; without it the next layout could give the keyboard
        // its old size again.
        m_keyboard->SetMinSize(keyboardSize);
        // The hints only: fitting the panel to them here would shrink it below the width it
        // was given, and the nested size event would fit the keyboard to that smaller width,
        // over and over, as the keyboard's height follows its width.
        if (GetSizer())
            SetMinClientSize(GetSizer()->GetMinSize());
        if (wxWindow* parent = GetParent()) {
            // The panel's minimum has just changed, so the parent and the sizer around it have to
            // share out their room anew.
            parent->Layout();
            if (wxSizer* outer = parent->GetContainingSizer())
                outer->Layout();
        }
        --m_layoutDepth;
    } else {
        // Already fitted to this width: the metrics in use.
        metrics = m_keyboard->GetGeometry().GetMetrics();
    }
    // Starts the timer when the white key width or the panel's size differs from the values last
    // stored. A repeated event with both unchanged starts nothing.
    if (metrics.whiteKeyWidth != m_keySizes.whiteKeyWidth || size != m_lastSize) {
        m_keySizes = metrics;
        m_lastSize = size;
        Kivo::GetGuiHost().StartRelayoutTimer();
    }
    // Passes the event on, so that the base class's own size handling still runs.
    event.Skip();
}
