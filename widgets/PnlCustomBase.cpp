#include "widgets/PnlCustomBase.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CPnlCustomBase, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CPnlCustomBaseXmlHandler, wxXmlResourceHandler);

bool CPnlCustomBase::Create(wxWindow*, wxWindowID, const wxPoint&, const wxSize&, long) { return true; }

bool CPnlCustomBaseXmlHandler::CanHandle(wxXmlNode* node) { return IsOfClass(node, wxS("CPnlCustomBase")); }

wxObject* CPnlCustomBaseXmlHandler::DoCreateResource()
{
    CPnlCustomBase* panel = wxDynamicCast(m_instance, CPnlCustomBase);
    if (panel == nullptr) {
        delete m_instance;
        m_instance = nullptr;
        panel = new CPnlCustomBase;
    }
    if (GetBool(wxS("hidden"), false))
        panel->Hide();
    const int id = GetID();
    const wxPoint pos = GetPosition();
    const wxSize size = GetSize();
    const long style = GetStyle(wxS("style"), 0);
    panel->Create(m_parentAsWindow, id, pos, size, style);
    // A panel without a usable subclass still has no window here; its parameters and
    // children need one. Panels that load their own root have created theirs by now.
    if (panel->GetHandle() == nullptr)
        panel->wxPanel::Create(m_parentAsWindow, id, pos, size, style);
    SetupWindow(panel);
    CreateChildren(panel);
    panel->SetId(id);
    return panel;
}

}  // namespace Widgets
