#include "widgets/Placeholder.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "widgets/PnlCustomBase.h"
#include "widgets/WidgetBase.h"

namespace Widgets {

const char* const kMissingLayoutMessage = "Missing wxXmlResource::Get()->Load() in OnInit()?";

namespace {

// Gives a placeholder of a toolkit control that pages write to a native window of its own,
// so that every call on it is safe; false for a class this does not know.
bool CreateNativeControl(wxWindow* window, wxWindow* parent)
{
    if (auto* bitmapButton = dynamic_cast<wxBitmapButton*>(window))
        return bitmapButton->Create(parent, wxID_ANY, wxBitmapBundle());
    if (auto* button = dynamic_cast<wxButton*>(window))
        return button->Create(parent, wxID_ANY, wxString());
    if (auto* text = dynamic_cast<wxStaticText*>(window))
        return text->Create(parent, wxID_ANY, wxString());
    if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(window))
        return bitmap->Create(parent, wxID_ANY, wxBitmapBundle());
    if (auto* panel = dynamic_cast<wxPanel*>(window))
        return panel->Create(parent, wxID_ANY);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        return edit->Create(parent, wxID_ANY);
    if (auto* check = dynamic_cast<wxCheckBox*>(window))
        return check->Create(parent, wxID_ANY, wxString());
    if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        // A group of its own: it must not join the layout's last radio group.
        return radio->Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    }
    if (auto* slider = dynamic_cast<wxSlider*>(window))
        return slider->Create(parent, wxID_ANY, 0, 0, 1);
    if (auto* spin = dynamic_cast<wxSpinButton*>(window))
        return spin->Create(parent, wxID_ANY);
    if (auto* bar = dynamic_cast<wxScrollBar*>(window))
        return bar->Create(parent, wxID_ANY);
    return false;
}

}  // namespace

wxWindow* CreateDummyControl(wxWindow* parent, const wxString& className)
{
    wxObject* object = wxCreateDynamicObject(className);
    if (object == nullptr)
        return nullptr;
    wxWindow* window = dynamic_cast<wxWindow*>(object);
    if (window == nullptr) {
        delete object;
        return nullptr;
    }
    // Hidden before any native window exists.
    window->Hide();
    if (auto* widget = dynamic_cast<CWidgetBase*>(window)) {
        widget->Create(parent, wxID_ANY);
    } else if (auto* panel = dynamic_cast<CPnlCustomBase*>(window)) {
        panel->wxPanel::Create(parent, wxID_ANY);
    } else if (className == "wxToolBar") {
        // A windowless child would break its parent's freeze, which reaches every child.
        static_cast<wxToolBar*>(window)->Create(parent, wxID_ANY);
    } else if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        // The item controls clear their native list when destroyed, so they need one.
        combo->Create(parent, wxID_ANY, wxString());
    } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
        choice->Create(parent, wxID_ANY);
    } else if (auto* list = dynamic_cast<wxListBox*>(window)) {
        list->Create(parent, wxID_ANY);
    } else if (!CreateNativeControl(window, parent)) {
        // Another toolkit class: windowless, destroyed with parent.
        parent->AddChild(window);
    }
    return window;
}

bool LoadLayoutRoot(wxWindow* window, wxWindow* parent, const wxString& rootId)
{
    wxXmlResource* resources = wxXmlResource::Get();
    bool loaded = false;
    if (auto* dialog = dynamic_cast<wxDialog*>(window))
        loaded = resources->LoadDialog(dialog, parent, rootId);
    else if (auto* frame = dynamic_cast<wxFrame*>(window))
        loaded = resources->LoadFrame(frame, parent, rootId);
    else if (auto* panel = dynamic_cast<wxPanel*>(window))
        loaded = resources->LoadPanel(panel, parent, rootId);
    if (!loaded)
        wxLogError(wxString::FromUTF8(kMissingLayoutMessage));
    return loaded;
}

void ReportPlaceholder(const wxString& layoutName, const wxString& className)
{
    if (IPlaceholderReport* report = Kivo::TService<IPlaceholderReport>::Get())
        report->OnPlaceholder(layoutName, className);
}

wxWindow* FindOrCreateControl(wxWindow* window, const wxString& layoutName, const wxString& className)
{
    return FindControl<wxWindow>(window, layoutName, className);
}

}  // namespace Widgets
