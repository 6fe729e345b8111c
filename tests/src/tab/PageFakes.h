#pragma once
// Small helpers of the editor pages' tests: a control of a page by layout name, a user's
// change of a spin control or check box as the control itself reports it, and a progress
// panel that keeps what the global progress object shows.

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ProgressPanel.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/SpinEvents.h"

namespace PageTest {

template <class T>
T* Control(wxWindow* page, const char* name)
{
    return dynamic_cast<T*>(page->FindWindow(wxXmlResource::GetXRCID(name)));
}

// Whether the user can use the control: the composite spin controls enable and disable
// their fields, not their own panel.
inline bool IsUsable(wxWindow* control)
{
    if (auto* db = dynamic_cast<Widgets::CSpinCtrldB*>(control))
        return db->GetTextCtrl()->IsEnabled();
    if (auto* ex = dynamic_cast<Widgets::CSpinCtrlEx<double>*>(control))
        return ex->GetTextCtrl()->IsEnabled();
    if (auto* real = dynamic_cast<Widgets::TSpinCtrl<double>*>(control))
        return real->GetTextCtrl()->IsEnabled();
    if (auto* whole = dynamic_cast<Widgets::TSpinCtrl<int>*>(control))
        return whole->GetTextCtrl()->IsEnabled();
    if (auto* note = dynamic_cast<Widgets::CSpinCtrlNote*>(control))
        return note->GetTextCtrl()->IsEnabled();
    return control->IsEnabled();
}

// The control's own change event, as a user's entry sends it.
inline void SendChange(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

inline void Tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

// An arrow of a spin button pressed once.
inline void Arrow(wxWindow* button, bool up)
{
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

class CProgressRecorder : public Progress::IProgressPanel {
public:
    CProgressRecorder()
    {
        if (!Progress::CProgress::Get())
            Progress::CProgress::Create();
        m_previous = Progress::CProgress::Get()->GetPanel();
        Progress::CProgress::Get()->SetPanel(this);
    }
    ~CProgressRecorder() override { Progress::CProgress::Get()->SetPanel(m_previous); }

    void EnableCancel(bool) override {}
    void SetText(const wxString& text) override { m_texts.push_back(text.ToStdString()); }
    void SetConnectedText(const wxString&) override {}
    void SetGauge(int percent) override { m_gauge.push_back(percent); }
    void SetYield(bool) override {}
    bool IsYield() const override { return false; }
    void RequestCancel() override {}
    bool IsCancelled() const override { return false; }
    void SetMouseCapture(bool) override {}
    void ShowPanel(bool) override {}

    std::vector<std::string> m_texts;
    std::vector<int> m_gauge;

private:
    Progress::IProgressPanel* m_previous = nullptr;
};

}  // namespace PageTest
