#pragma once
// The layout handler of objects of class "CWidgetBase": creates the concrete widget that
// the "subclass" attribute names (a plain CWidgetBase when none is registered), then its
// window, its standard parameters and its children.
#include <wx/xrc/xmlres.h>

namespace Widgets {

class CWidgetBaseXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CWidgetBaseXmlHandler);
};

}  // namespace Widgets
