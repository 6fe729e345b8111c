#include "widgets/WidgetBaseXmlHandler.h"

#include "widgets/WidgetBase.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CWidgetBaseXmlHandler, wxXmlResourceHandler);

bool CWidgetBaseXmlHandler::CanHandle(wxXmlNode* node) { return IsOfClass(node, wxS("CWidgetBase")); }

wxObject* CWidgetBaseXmlHandler::DoCreateResource()
{
    // The toolkit made the instance from "subclass"; a name that is not a widget class
    // gives a plain widget (the toolkit has reported an unknown name already).
    CWidgetBase* widget = wxDynamicCast(m_instance, CWidgetBase);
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
