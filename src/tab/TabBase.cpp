/*
 * Keeps a page's rendering of the focused stroke in step with the project and carries values
 * between its controls and the zone or instrument parameters. A change notification enters through
 * OnSync, which records it and then has the stroke fetched again if the change or the page's
 * render settings call for it. Parameter traffic runs both ways through one pair of helpers that
 * switch on the control's class: updates show a project value in a control, applies write a
 * control's value to the project. Derived pages steer this by overriding the lookup and settings
 * virtuals, since the lookups here find no control.
 */
#include "src/tab/TabBase.h"

#include <cmath>

#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/tab/logic/PageEdits.h"
#include "src/tab/logic/StrokeRefresh.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/Theme.h"

CTabBase::CTabBase(int tabId, const wxString& title) : m_tabId(tabId), m_title(title) {}

bool CTabBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // OnPaint's wxAutoBufferedPaintDC expects this style, which leaves the whole background to the
    // paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    Bind(wxEVT_PAINT, &CTabBase::OnPaint, this);
    // The title is centred, so a new size moves it and the whole page needs repainting, not just
    // the uncovered strip. Skip lets the default size handling run as well.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
    return true;
}

void CTabBase::SetActive(bool active)
{
    // The flag changes before the hook runs, so an OnActivate override already sees the new state
    // in IsActive.
    m_active = active;
    OnActivate(active);
}

void CTabBase::OnActivate(bool) {}

void CTabBase::Relayout()
{
    // The sizer holding the page first, so the page has its new size before it lays out.
    if (wxSizer* containing = GetContainingSizer())
        containing->Layout();
    Layout();
}

void CTabBase::RegisterCommands(ShellLogic::CCommandTable&) {}

void CTabBase::OnViewReady() {}

void CTabBase::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    m_lastSync.emplace(info);
    ++m_syncCount;
    RefreshStroke(project, info);
}

void CTabBase::RefreshStroke(Project::CProject& project, const Project::CSyncInfo& info)
{
    // The early returns leave the held rendering as it was; they do not clear it.
    if (!project.IsFocusValid())
        return;
    NAudio::SRenderSettings settings;
    GetStrokeRenderOptions(settings);
    if (!TabLogic::NeedsStrokeRefresh(info, settings))
        return;
    const Project::CStroke* stroke = project.GetFocusStroke();
    if (!stroke)
        return;
    GetStrokeRenderOptions(settings);
    // The shared rendering is the one players and graphs use; other settings must not
    // disturb it, so they get a copy of their own.
    m_stroke = TabLogic::IsDefaultRenderSettings(settings) ? NAudio::GetAudioStroke(project, *stroke)
                                                           : NAudio::GetAudioStrokeCopy(project, *stroke);
    if (m_stroke)
        m_stroke->SetRenderSettings(settings);
}

void CTabBase::OnProjectOpen(Project::CProject&) {}

void CTabBase::OnProjectClose(Project::CProject&)
{
    // This releases only the page's own reference: a shared rendering lives on while others hold
    // it.
    m_stroke.reset();
}

void CTabBase::GetStrokeRenderOptions(NAudio::SRenderSettings& settings)
{
    // The record is reset first, so nothing the caller left in it survives. An override can call
    // this and then change only the fields that differ.
    settings = NAudio::SRenderSettings();
    settings.rateMode = 0;
    settings.keepDc = 1;
}

wxWindow* CTabBase::GetZoneParamControl(int32_t) { return nullptr; }

wxWindow* CTabBase::GetInstrumentParamControl(int32_t) { return nullptr; }

bool CTabBase::GetControlValue(wxWindow* control, Project::CParamValue& value)
{
    // A null control fails each cast, so it ends in false with the value untouched, just like a
    // control of another class.
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        value = Project::CParamValue::Flag(box->GetValue());
        return true;
    }
    if (auto* freq = dynamic_cast<Widgets::CSpinCtrlFreq*>(control)) {
        value = Project::CParamValue::Real(freq->GetValue());
        return true;
    }
    if (auto* db = dynamic_cast<Widgets::CSpinCtrldB*>(control)) {
        value = Project::CParamValue::Real(db->GetValue());
        return true;
    }
    if (auto* real = dynamic_cast<Widgets::CSpinCtrlDouble*>(control)) {
        value = Project::CParamValue::Real(real->GetValue());
        return true;
    }
    return false;
}

void CTabBase::SetControlValue(wxWindow* control, const Project::CParamValue& value)
{
    const double number = value.GetNumber();
    // Any number but zero checks the box: 0.0 clears it, 0.5 and 1.0 check it.
    // wxCheckBox::SetValue sends no event, so showing a value does not write it back.
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(number != 0.0 || std::isnan(number));
    else if (auto* freq = dynamic_cast<Widgets::CSpinCtrlFreq*>(control))
        freq->SetValue(number);
    else if (auto* db = dynamic_cast<Widgets::CSpinCtrldB*>(control))
        db->SetValue(number);
    else if (auto* real = dynamic_cast<Widgets::CSpinCtrlDouble*>(control))
        real->SetValue(number);
}

void CTabBase::UpdateZoneParamControl(Project::CProject& project, int32_t param)
{
    if (!project.IsFocusValid())
        return;
    wxWindow* control = GetZoneParamControl(param);
    if (const Project::CZone* zone = project.GetFocusZone())
        SetControlValue(control, zone->GetParam(param));
}

void CTabBase::UpdateInstrumentParamControl(Project::CProject& project, int32_t param)
{
    // No focus is needed here because the value comes from the project itself, not from a zone.
    SetControlValue(GetInstrumentParamControl(param), project.GetInstrumentParamValue(param));
}

void CTabBase::ApplyZoneParamControl(int32_t param, Project::CProject& project)
{
    Project::CParamValue value;
    // A parameter without a readable control on this page stops here, and the project stays
    // unchanged. The write goes through SetSelectedZones, while the update form reads the focused
    // zone alone.
    if (project.IsFocusValid() && GetControlValue(GetZoneParamControl(param), value))
        TabLogic::SetSelectedZones(&project, param, value);
}

void CTabBase::ApplyInstrumentParamControl(int32_t param, Project::CProject& project)
{
    Project::CParamValue value;
    if (project.IsFocusValid() && GetControlValue(GetInstrumentParamControl(param), value))
        TabLogic::SetInstrumentValue(&project, param, value);
}

void CTabBase::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(Widgets::CTheme::GetColour(2)));
    dc.Clear();
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get()) {
        if (wxFont* font = theme->GetFont(0))
            dc.SetFont(*font);
    }
    dc.SetTextForeground(Widgets::CTheme::GetColour(51));
    const wxSize text = dc.GetTextExtent(m_title);
    const wxSize area = GetClientSize();
    // Half the spare space goes on each side: a title 100 wide in an area of 400 starts at 150. In
    // an area of 80 it starts at -10 and is cut equally at both ends.
    dc.DrawText(m_title, (area.x - text.x) / 2, (area.y - text.y) / 2);
}
