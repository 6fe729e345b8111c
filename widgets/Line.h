#pragma once
// The thin separator line of the layouts: kind 0 horizontal, any other kind vertical,
// always in the normal set's face colour. GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CLine : public CWidgetBase {
public:
    CLine() = default;
    CLine(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = 0);

    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    int m_kind = 0;

    wxDECLARE_DYNAMIC_CLASS(CLine);
};

}  // namespace Widgets
