#include "widgets/WidgetBaseXmlHandler.h"

#include <wx/spinbutt.h>

#include "widgets/WidgetBase.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CWidgetBaseXmlHandler, wxXmlResourceHandler);

CWidgetBaseXmlHandler::CWidgetBaseXmlHandler()
{
    AddWindowStyles();
    // The owner-drawn spin buttons take the toolkit's spin button styles.
    XRC_ADD_STYLE(wxSP_HORIZONTAL);
    XRC_ADD_STYLE(wxSP_VERTICAL);
    XRC_ADD_STYLE(wxSP_WRAP);
    XRC_ADD_STYLE(wxSP_ARROW_KEYS);
}

bool CWidgetBaseXmlHandler::CanHandle(wxXmlNode* node) { return IsOfClass(node, wxS("CWidgetBase")); }

wxObject* CWidgetBaseXmlHandler::DoCreateResource()
{
    // The toolkit made the instance from "subclass"; a name that is not a widget class
    // gives a plain widget (the toolkit has reported an unknown name already).
    CWidgetBase* widget = dynamic_cast<CWidgetBase*>(m_instance);
    if (widget == nullptr) {
        delete m_instance;
        m_instance = nullptr;
        widget = new CWidgetBase;
    }
    if (GetBool(wxS("hidden"), false))
        widget->Show(false);
    const int id = GetID();
    widget->Create(m_parentAsWindow, id, GetPosition(), GetSize(), GetStyle(wxS("style"), 0));
    SetupWindow(widget);
    CreateChildren(widget);
    widget->SetId(id);
    return widget;
}

}  // namespace Widgets
