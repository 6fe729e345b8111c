// The one-page editor's recording side: the record status and level events, the monitor box and
// the meter's threshold, the play button while a take is armed or running, the keys, and the
// hover help on the clock seam.
#include "src/tab/simple/TabSimple.h"

#include <functional>

#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "audio/MonitorEvents.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/UserPrompt.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/logic/RecordingRules.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Tooltip.h"
#include "widgets/VUMeter.h"
#include "widgets/logic/ModifierKeys.h"

namespace {

// The poll notices a new target at the next tick, so this interval comes on top of the tooltip
// delay before help can appear.
constexpr int kHoverPollMs = 150;
constexpr int kTooltipDelayMs = 250;
// Started by a key or mouse release. While it runs, OnHoverTimer reports a recent click to the
// hover rules and does not let the poll rest.
constexpr int kClickQuietMs = 250;
constexpr int kTooltipShowMs = 20000;
constexpr int kKeyMagnify = 'M';

// Processed at once, so that the request has reached the main frame when this returns.
void SendToFrame(wxWindow* page, const wxEventType& type, int id)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

// A timer that was never created counts as not running, so callers need no null check.
bool Running(const Kivo::ITimer* timer) { return timer && timer->IsRunning(); }

// Sees every event of the application: the pointer's moves and the activations wake the
// hover poll, which stops itself once the pointer rests and no help popup waits.
class CHoverWake : public wxEventFilter {
public:
    // wxWidgets keeps the bare pointer, so the filter must be taken off before the object dies;
    // the destructor does that. Copying is deleted because a copy would not be registered, yet its
    // destructor would try to remove it.
    explicit CHoverWake(std::function<void()> wake) : m_wake(std::move(wake)) { wxEvtHandler::AddFilter(this); }
    ~CHoverWake() override { wxEvtHandler::RemoveFilter(this); }
    CHoverWake(const CHoverWake&) = delete;
    CHoverWake& operator=(const CHoverWake&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // This runs for each pointer move over any window of the application, so the wake call has
        // to stay cheap. WakeHoverPoll does nothing when the poll is already running.
        if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW ||
            type == wxEVT_ACTIVATE || type == wxEVT_ACTIVATE_APP)
            m_wake();
        // Event_Skip lets the event carry on to its normal handlers; any other result would end
        // its processing here.
        return Event_Skip;
    }

private:
    std::function<void()> m_wake;
};

}  // namespace

// ---- Recording and the meter --------------------------------------------------------------

void CTabSimple::OnRecordStatus(int statusId, int value)
{
    using TabSimple::ERecordLamp;
    const TabSimple::SRecordStatusStep step = TabSimple::RecordStatusStep(statusId, value);
    // A negative state marks a status this page does not follow: lamp, handler and meter are all
    // left alone.
    if (step.handlerState < 0)
        return;
    if (m_btnRecord) {
        switch (step.lamp) {
        case ERecordLamp::kBlinking:
            m_btnRecord->StartBlinking();
            break;
        case ERecordLamp::kRecording:
            m_btnRecord->SetRecording();
            break;
        case ERecordLamp::kIdle:
            m_btnRecord->SetIdle();
            break;
        // Leaves the lamp as it was, unlike kIdle, which switches it off.
        case ERecordLamp::kNone:
            break;
        }
    }
    if (m_recordHandler)
        m_recordHandler->OnRecordStatus(step.handlerState, step.handlerValue);
    if (step.resetMeter && m_vuMeter)
        m_vuMeter->Reset();
}

void CTabSimple::OnRecordLevels(const NAudio::CRecordMonitorDataEvent& event)
{
    if (!m_vuMeter)
        return;
    // Set before the levels are added, so the meter reads them with the right number of channels.
    // Player events bring no channel count, and OnPlayerLevels leaves the meter's setting as it
    // is.
    m_vuMeter->SetChannelCount(event.GetChannels());
    m_vuMeter->AddLevels(event.GetRms0(), event.GetRms1(), event.GetPeak0(), event.GetPeak1());
    // Holding the maximum is switched on while a take is active and is not switched off in this
    // method.
    if (m_recordHandler && m_recordHandler->IsActive())
        m_vuMeter->SetHoldMax(true);
}

void CTabSimple::OnPlayerLevels(const NAudio::CPlayerMonitorDataEvent& event)
{
    if (!m_vuMeter)
        return;
    m_vuMeter->AddLevels(event.GetRms0(), event.GetRms1(), event.GetPeak0(), event.GetPeak1());
    if (m_recordHandler && m_recordHandler->IsActive())
        m_vuMeter->SetHoldMax(true);
}

void CTabSimple::OnBtnMonitor()
{
    if (!m_chkMonitor)
        return;
    // The box has already flipped when its event arrives, so its value is the new state, in
    // contrast to the page's toggle buttons, which are flipped by their handlers.
    const bool on = m_chkMonitor->GetValue();
    // From now on the box alone switches monitoring.
    m_monitorInitialised = true;
    // Stored before the command is sent, so that whoever handles it finds the new setting.
    // OnBtnRecord and InitMonitorOnce read it back by comparing with 1.
    Context().Host().SetRecordTrig(on ? 1 : 0);
    if (m_vuMeter)
        m_vuMeter->SetActive(on);
    ShowMeter(on);
    SendToFrame(this, wxEVT_MONITOR_COMMAND, TabSimple::MonitorCommandId(on));
}

void CTabSimple::OnSliderThreshold(int tenths)
{
    // Must come before the graph refresh, so that a redraw finds the new threshold.
    Context().Host().SetRecordThreshold(TabSimple::ThresholdFromTenths(tenths));
    if (Project::CProjectManager* manager = Context().Manager())
        manager->GetProject().RefreshGraph();
    // Id 2 reports a changed threshold; OnMonitorSwitched uses 0 and 1 of the same event type for
    // on and off.
    SendToFrame(this, wxEVT_MONITOR_COMMAND, 2);
}

void CTabSimple::OnBtnPlay()
{
    const bool active = m_recordHandler && m_recordHandler->IsActive();
    switch (TabSimple::PlayRequest(active, m_playing)) {
    case TabSimple::EPlayRequest::kStopRecording:
        // The handler is not tested again here. This relies on PlayRequest answering
        // kStopRecording only when active is true, which implies that the handler exists.
        m_recordHandler->RequestState(TabSimple::CRecordHandler::kIdle);
        break;
    case TabSimple::EPlayRequest::kStopAudio:
        SendToFrame(this, wxEVT_BUTTON, wxXmlResource::GetXRCID("ID_BUTTON_STOP_AUDIO"));
        break;
    case TabSimple::EPlayRequest::kPlayAudio:
        SendToFrame(this, wxEVT_BUTTON, wxXmlResource::GetXRCID("ID_BUTTON_PLAY_AUDIO"));
        break;
    }
}

void CTabSimple::InitMonitorOnce()
{
    // A click on the box sets the flag too, so a late first call does not overwrite what the user
    // has chosen.
    if (m_monitorInitialised)
        return;
    m_monitorInitialised = true;
    const bool on = Context().Host().GetRecordTrig() == 1;
    if (m_chkMonitor)
        m_chkMonitor->SetValue(on);
    if (m_vuMeter)
        m_vuMeter->SetActive(on);
    ShowMeter(on);
    SendToFrame(this, wxEVT_MONITOR_COMMAND, TabSimple::MonitorCommandId(on));
}

// ---- Keys -------------------------------------------------------------------------------------

int CTabSimple::OnKey(int keyCode, bool down)
{
    // A key press takes help away and a release starts the quiet time, just as OnChildMouse does
    // for mouse buttons.
    if (down)
        ResetTooltip();
    else if (m_clickTimer)
        m_clickTimer->StartOnce(kClickQuietMs);
    // Both press and release go to the graph handler, so it can end the magnifying when the key
    // comes up. The result is 1 only if it took the key, otherwise 0.
    if (keyCode == kKeyMagnify)
        return m_graphHandler && m_graphHandler->OnMagnifyKey(down, Widgets::CModifierKeys().GetFlags()) ? 1 : 0;
    // OnBtnCancel disables the button, so a second Escape during the same job fails this test and
    // goes on to the keyboard drag below.
    if (keyCode == WXK_ESCAPE && down && m_cancelForJob && m_btnCancel && m_btnCancel->IsShown() &&
        m_btnCancel->IsEnabled()) {
        // Escape presses the running job's cancel button.
        OnBtnCancel();
        return 1;
    }
    if (keyCode == WXK_ESCAPE && m_topPanel)
        m_topPanel->CancelKeyboardDrag();
    return 0;
}

// ---- Hover help -------------------------------------------------------------------------------

void CTabSimple::OnChildMouse(bool released)
{
    ResetTooltip();
    if (released && m_clickTimer)
        m_clickTimer->StartOnce(kClickQuietMs);
}

void CTabSimple::OnActivate(bool active)
{
    CWaveViewBase::OnActivate(active);
    // Set before WakeHoverPoll is called, because that method does nothing while this is false.
    m_hoverWanted = active;
    if (active) {
        if (!m_hoverWake)
            m_hoverWake = std::make_unique<CHoverWake>([this] { WakeHoverPoll(); });
        WakeHoverPoll();
        return;
    }
    // The filter goes first, so that no pointer move can wake the poll again while the timers are
    // being stopped.
    m_hoverWake.reset();
    if (m_hoverTimer)
        m_hoverTimer->Stop();
    if (m_tooltipTimer)
        m_tooltipTimer->Stop();
    m_tooltipArmed = false;
}

bool CTabSimple::IsHelpHeldBack() const
{
    const Kivo::IUserPrompt& prompt = Kivo::GetUserPrompt();
    bool allowing = false;
    for (const wxWindow* window : wxTopLevelWindows) {
        // One matching top-level window is enough, found by its resource id or by its window name;
        // later windows cannot clear the flag again.
        for (const char* name : {"ID_PANEL_MULTI_SAMPLE", "ID_PANEL_CONFIGURATION_DIALOG"})
            allowing = allowing || window->GetId() == wxXmlResource::GetXRCID(name) || window->GetName() == name;
    }
    return TabSimple::HelpSuppressed(prompt.IsModalDialogOpen(), allowing, prompt.IsAppActive());
}

int CTabSimple::ToolbarBottomIn(wxWindow* window) const
{
    if (!m_btnNew || !window)
        return 0;
    const wxSizer* row = m_btnNew->GetContainingSizer();
    const wxWindow* parent = m_btnNew->GetParent();
    if (!row || !parent)
        return 0;
    // In the parent's coordinates. A row at y 4 with height 30 ends at 34; with the parent's
    // client area at screen y 100 that is 134, and a window whose client area starts at 110 gets
    // 24. A missing button, window, sizer or parent gives 0.
    const int bottom = row->GetPosition().y + row->GetSize().y;
    return window->ScreenToClient(parent->ClientToScreen(wxPoint(0, bottom))).y;
}

void CTabSimple::WakeHoverPoll()
{
    if (m_hoverWanted && m_hoverTimer && !m_hoverTimer->IsRunning())
        m_hoverTimer->StartPeriodic(kHoverPollMs);
}

void CTabSimple::OnHoverTimer(bool mayRest)
{
    if (!m_tooltip)
        return;
    if (IsHelpHeldBack()) {
        if (m_tooltipTimer)
            m_tooltipTimer->Stop();
        m_tooltipArmed = false;
        m_tooltip->DismissAll();
        // An activation or the pointer's next move wakes the poll again.
        if (mayRest && m_hoverTimer)
            m_hoverTimer->Stop();
        return;
    }
    wxPoint pointer;
    const bool newTarget = m_tooltip->Update(pointer);
    // Compares with the position of the previous tick, so m_lastMousePos may be overwritten only
    // after this call.
    const TabSimple::SHoverPoll poll = TabSimple::HoverPoll(newTarget, Running(m_clickTimer.get()), m_tooltipArmed,
                                                            Running(m_tooltipTimer.get()), pointer != m_lastMousePos);
    m_tooltipArmed = poll.armed;
    if (poll.startTooltip && m_tooltipTimer)
        m_tooltipTimer->StartOnce(kTooltipDelayMs);
    const bool moved = pointer != m_lastMousePos;
    m_lastMousePos = pointer;
    // The pointer rests and no popup waits: nothing to follow until it moves again.
    if (mayRest && !moved && !newTarget && !m_tooltipArmed && !Running(m_tooltipTimer.get()) &&
        !Running(m_clickTimer.get()) && m_hoverTimer)
        m_hoverTimer->Stop();
}

void CTabSimple::OnTooltipTimer()
{
    if (!m_tooltip)
        return;
    if (IsHelpHeldBack()) {
        m_tooltipArmed = false;
        m_tooltip->DismissAll();
        return;
    }
    Kivo::IGuiHost& host = Context().Host();
    // The mouse button and the host's tooltip setting are read now, when the delay has run out,
    // not when the popup was armed, so a change in between counts.
    if (!TabSimple::ShowsHelpPopup(Tooltip::GetPointer().Read().m_leftDown, host.GetToolTipEnable(),
                                   m_tooltip->IsAlwaysShown()))
        return;
    wxWindow* anchor = host.GetMainView();
    if (!anchor)
        anchor = this;
    // The toolbar's bottom edge is measured in the same window that serves as anchor; the two
    // arguments must not refer to different windows.
    m_tooltip->ShowPopup(kTooltipShowMs, anchor, ToolbarBottomIn(anchor));
}
