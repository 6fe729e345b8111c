#pragma once
// The check box with its label, and the symbol check box. Both change their value in
// AcceptClick, so the click handler reads the new value. GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CCheckBox : public CWidgetBase {
public:
    CCheckBox() = default;
    // The label starts as the window's name, "panel".
    CCheckBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    bool GetValue() const { return m_checked; }
    // Also clears the mixed look.
    void SetValue(bool checked);
    void SetMixed();
    bool IsMixed() const { return m_mixed; }
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    bool AcceptClick() override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kToggle; }

private:
    void DrawCheckMark(wxDC& dc, int f, int x, int y) const;

    wxString m_label;
    bool m_checked = false;
    bool m_mixed = false;

    wxDECLARE_DYNAMIC_CLASS(CCheckBox);
};

// A square toggle with a symbol: kind 1 is a vertical bar, other kinds draw none.
class CCheckBoxSymbol : public CWidgetBase {
public:
    CCheckBoxSymbol() = default;
    CCheckBoxSymbol(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    bool GetValue() const { return m_value; }
    void SetValue(bool value);
    // Shows on the next repaint.
    void SetSymbol(int kind) { m_symbol = kind; }
    int GetSymbol() const { return m_symbol; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;
    bool AcceptClick() override;
    EKeyRole GetKeyRole() const override { return EKeyRole::kToggle; }

private:
    bool m_value = false;
    int m_symbol = 0;

    wxDECLARE_DYNAMIC_CLASS(CCheckBoxSymbol);
};

}  // namespace Widgets
