// The one-page editor's handlers of the view's calls and of the sample section: thin doors
// that read the controls and hand every project edit to the page's engine.
#include <optional>

#include "audio/AStroke.h"
#include "audio/ThumbFile.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/codec/NameFit.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/RecordingRules.h"
#include "src/tab/simple/logic/SampleEditRules.h"
#include "widgets/Button.h"
#include "widgets/Combo.h"
#include "widgets/PopupMenu.h"
#include "widgets/Slider.h"
#include "widgets/SpinEvents.h"
#include "widgets/Toggles.h"

// ---- The view's calls -------------------------------------------------------------------

namespace {

// A request processed at once by the page, so that it travels up to the main frame.
void SendCommand(wxWindow* page, const wxEventType& type, int id)
{
    // The event can live on the stack because ProcessEvent returns only after it has been handled.
    // Going through GetEventHandler() lets handlers pushed onto the page see it first.
    wxCommandEvent event(type, id);
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// The record requests: 0 arm, 1 record now, 2 stop.
void CTabSimple::StartRecording()
{
    SendCommand(this, wxEVT_RECORD_COMMAND, 1);
}
void CTabSimple::StopRecording()
{
    SendCommand(this, wxEVT_RECORD_COMMAND, 2);
}
// The Tools menu's record command takes the record button's step.
void CTabSimple::ToggleRecord()
{
    OnBtnRecord();
}
void CTabSimple::OnMonitorSwitched(bool on)
{
    // The id is the reverse of the flag: switching on sends 0, switching off sends 1.
    SendCommand(this, wxEVT_MONITOR_COMMAND, on ? 0 : 1);
}
void CTabSimple::PrepareGenerate() {}
void CTabSimple::SetPlayState(int state)
{
    m_playState = state;
    // Any state other than 0 counts as playing. OnBtnPlay uses this flag to choose between
    // starting and stopping.
    m_playing = state != 0;
}
void CTabSimple::OnBtnRecord()
{
    if (!m_recordHandler)
        return;
    // The same host setting the monitor box writes: 1 when the box is ticked, 0 when it is not.
    const bool levelTrigger = Context().Host().GetRecordTrig() == 1;
    // The list is worked out once from the state before the first request, so a state change
    // caused by one request does not alter the ones after it.
    for (int wanted : TabSimple::RecordRequests(m_recordHandler->GetState(), levelTrigger))
        m_recordHandler->RequestState(wanted);
}

void CTabSimple::OnBtnFadeIn()
{
    // Checked before the button is touched, so without a focused project the toggle keeps its
    // look.
    if (!m_edits.FocusedProject())
        return;
    // The click has not changed the button's value, so the new state is the opposite of what it
    // shows and is set by hand. The fade-out and loop buttons work the same way.
    const bool on = !m_btnFadeIn->GetValue();
    m_btnFadeIn->SetValue(on);
    // An empty optional tells the engine that no audio file is loaded and the sample rate is
    // unknown.
    m_edits.SetFadeIn(on, m_thumbFile ? std::optional<double>(m_thumbFile->GetSampleRate()) : std::nullopt);
}

void CTabSimple::OnBtnFadeOut()
{
    if (!m_edits.FocusedProject())
        return;
    const bool on = !m_btnFadeOut->GetValue();
    m_btnFadeOut->SetValue(on);
    m_edits.SetFadeOut(on);
}

void CTabSimple::OnSpinSampleGain(double valueDb, int kind)
{
    m_edits.SetGain(valueDb, kind == Widgets::CSpinCtrlCustomEvent::kReset);
}

void CTabSimple::OnBtnLoopEnable()
{
    if (!m_edits.FocusedProject())
        return;
    const bool on = !m_btnLoopEnable->GetValue();
    m_btnLoopEnable->SetValue(on);
    m_edits.SetLoop(on);
}

void CTabSimple::OnSpinLoopXFade(double percent, int kind)
{
    if (!m_edits.FocusedProject())
        return;
    // A reset ignores the delivered number and gives 15 percent. Otherwise the fraction is cut
    // off, not rounded: 22.8 becomes 22.
    const int shown = kind == Widgets::CSpinCtrlCustomEvent::kReset ? 15 : int(percent);
    m_shownLoopXFade = shown;
    m_edits.SetLoopXFade(shown);
}

void CTabSimple::OnSpinDetune(double cents, int kind)
{
    m_edits.SetDetune(cents, kind == Widgets::CSpinCtrlCustomEvent::kReset);
}

void CTabSimple::OnBtnUnpitched()
{
    // The toggle follows when the change comes back.
    m_edits.SetUnpitched(!m_btnUnpitched->GetValue());
}

void CTabSimple::OnTextName(const wxString& text)
{
    Kivo::Codec::SampleNameParts parts;
    parts.mainName = text.ToStdWstring();
    Kivo::Codec::NameFitResult fitted;
    // The status is shown whatever it is, but the name is stored only if StoresFittedName accepts
    // it, and then as the fitted text, which may differ from what was typed.
    const int status = Kivo::Codec::FitName(2, parts, &fitted, nullptr);
    ShowNameStatus(status, m_txtInstrInfo);
    if (TabSimple::StoresFittedName(status))
        m_edits.SetInstrumentName(wxString(fitted.text));
}

void CTabSimple::OnSliderVolume(int value)
{
    // The position becomes a fraction of the slider's range: 25 on a range of 100 gives 0.25. The
    // test above keeps an empty range from dividing by zero.
    if (m_sliderVolume->GetRange() > 0)
        m_edits.SetVolume(float(value) / float(m_sliderVolume->GetRange()));
}

void CTabSimple::OnBtnKbdPlay() { m_edits.ToggleKeyboardPlay(); }

void CTabSimple::OnComboWavFile(int selection)
{
    const wxArrayString& items = m_comboWavFile->GetStrings();
    // A negative selection, which means no item is chosen, must be rejected before the conversion
    // to size_t would turn it into a huge index.
    if (selection >= 0 && size_t(selection) < items.size())
        m_edits.FocusMediaFile(items[size_t(selection)]);
}

void CTabSimple::FillAudioFileList(const Project::CProject& project)
{
    if (!m_comboWavFile)
        return;
    m_comboWavFile->Clear();
    // Stays -1 when no file has the id m_mediaId, and the box is then left without a selection. If
    // the third file matches, shown is 2, which relies on the box keeping the order of appending.
    int shown = -1;
    int row = 0;
    for (auto media = project.MediaFileBegin(); media != project.MediaFileEnd(); ++media, ++row) {
        m_comboWavFile->Append((*media)->GetFileName());
        if ((*media)->GetId() == m_mediaId)
            shown = row;
    }
    if (shown >= 0)
        m_comboWavFile->SetSelection(shown);
}

void CTabSimple::OnSpinRootKey(double key, int kind)
{
    // Grouped so that whatever the chosen branch edits counts as one change. The spin's two extra
    // commands share this event with ordinary values; a reset has no branch of its own and moves
    // the stroke to the delivered key.
    m_edits.InOneChange([&] {
        if (kind == Widgets::CSpinCtrlCustomEvent::kSecondCommand)
            m_edits.ClearZoneWarnings(int(key));
        else if (kind == Widgets::CSpinCtrlCustomEvent::kFirstCommand)
            ReanalyzeRootKey();
        else
            m_edits.MoveFocusedStrokeToKey(int(key));
    });
}

void CTabSimple::OnBtnCancel()
{
    // Disabled before the request goes out, so it cannot be pressed twice; OnKey also checks this
    // before it lets Escape cancel. The request does not wait for the job to end.
    m_btnCancel->Enable(false);
    if (Progress::CProgress* progress = Progress::CProgress::Get())
        progress->RequestCancel();
}

void CTabSimple::OnSpinFadeOut(double ms, int kind)
{
    m_edits.SetFadeOutTime(ms, kind == Widgets::CSpinCtrlCustomEvent::kReset,
                           m_thumbFile ? m_thumbFile->GetSampleRate() : 0.0);
}
void CTabSimple::ShowNameStatus(int fitStatus, wxWindow* control)
{
    if (!control)
        return;
    control->SetLabel(TabSimple::NameStatusText(fitStatus));
    // Statuses 0 and 1 hide the line, 2 and above show it. The parent is laid out again only when
    // visibility changes, not on each keystroke.
    const bool show = fitStatus > 1;
    if (control->IsShown() != show) {
        control->Show(show);
        if (wxWindow* parent = control->GetParent())
            parent->Layout();
    }
}

void CTabSimple::ReanalyzeRootKey()
{
    // Without a rendered stroke the engine gets pitch 0 and confidence 0 and decides what to do.
    // This also runs from the root key spin, so the message box can open inside that InOneChange.
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    const std::optional<TabSimple::CPageEdits::SMessage> result =
        m_edits.ReanalyzeRootKey(rendering ? rendering->GetEstimatedPitch() : 0.0,
                                 rendering ? rendering->GetPitchConfidence() : 0.0f);
    if (result)
        Kivo::GetUserPrompt().MessageBox(result->text, result->title, wxOK | wxCENTRE);
}
void CTabSimple::FocusSampleAt(int sampleIndex, bool add)
{
    m_edits.FocusSampleAt(sampleIndex, add);
}
void CTabSimple::ShowSampleMenu(int index)
{
    Project::CProject* project = m_edits.GetProject();
    const std::optional<int32_t> focused = m_edits.FocusForMenu(index);
    if (!project || !focused)
        return;
    const int32_t id = *focused;
    // Remembered before the menu opens, so that the index is in place when a menu command is
    // handled.
    m_menuStrokeIndex = index;
    const Project::CStroke* stroke = project->GetStroke(id);
    // An id with no stroke behind it counts as not enabled, which leaves Activate Sample
    // available.
    const bool enabled = stroke && stroke->GetParam(Project::kStrokeIsEnabled).GetNumber() != 0.0;
    std::vector<Widgets::SMenuEntry> entries;
    Widgets::SMenuEntry activate{kMenuActivateSample, wxS("Activate Sample")};
    activate.m_enabled = !enabled;
    entries.push_back(activate);
    entries.push_back({kMenuRemoveSample, project->HasMultipleSelected(Project::ESelection::kStrokes)
                                              ? wxString(wxS("Remove Selected Sample"))
                                              : wxString(wxS("Remove Sample"))});
    const int chosen = Widgets::GetPopupMenu().Show(*this, entries, ScreenToClient(wxGetMousePosition()));
    if (chosen != Widgets::IPopupMenu::kNoChoice) {
        // The choice is sent back to the page as an ordinary menu event, so it runs through the
        // same event table rows as any other menu command.
        wxCommandEvent menu(wxEVT_MENU, chosen);
        menu.SetEventObject(this);
        ProcessWindowEvent(menu);
    }
}
