#pragma once
// The owner-drawn one-line label: centred text in a colour and font of its own, whatever
// the widget's state; the window sizes itself to the text. GUI thread only.
#include "widgets/WidgetBase.h"

namespace Widgets {

class CText : public CWidgetBase {
public:
    CText() = default;
    CText(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = 0);

    // Text, font and colour at once; the window takes the text's size.
    void SetLabel(const wxString& text, const wxColour& colour, const wxFont& font);
    // Only the text; font and colour stay.
    void SetText(const wxString& text);
    // Also becomes the text colour.
    bool SetForegroundColour(const wxColour& colour) override;

    const wxString& GetText() const { return m_text; }
    const wxColour& GetTextColour() const { return m_textColour; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    void Draw(wxDC& dc, int width, int height, const SWidgetColours& colours) override;

private:
    void FitToText();

    wxString m_text;
    wxColour m_textColour;

    wxDECLARE_DYNAMIC_CLASS(CText);
};

}  // namespace Widgets
