#pragma once
// The owner-drawn plus and minus step buttons of the template spin controls; created
// hidden and shown only when the owner switches a control to its button style. They
// repeat their clicks while held. GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CButtonPlus : public CWidgetBase {
public:
    CButtonPlus();
    CButtonPlus(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CButtonPlus);
};

class CButtonMinus : public CWidgetBase {
public:
    CButtonMinus();
    CButtonMinus(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CButtonMinus);
};

}  // namespace Widgets
