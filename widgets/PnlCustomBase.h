#pragma once
// The base of the composite windows embedded in layouts: a panel that the layout loader
// creates under its concrete class name (the "subclass" attribute) and that then builds
// itself in Create. The base Create creates no window. GUI thread only.
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

namespace Widgets {

class CPnlCustomBase : public wxPanel {
public:
    CPnlCustomBase() = default;

    // Subclasses create their window here (usually by loading their own layout root into
    // themselves); the base only answers true.
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

private:
    wxDECLARE_DYNAMIC_CLASS(CPnlCustomBase);
};

// The layout handler of objects of class "CPnlCustomBase".
class CPnlCustomBaseXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CPnlCustomBaseXmlHandler);
};

}  // namespace Widgets
