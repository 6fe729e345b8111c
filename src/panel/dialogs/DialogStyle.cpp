/*
 * Reads fonts and colours from the theme for static texts, leaving out windows that have no native
 * handle, and fills backgrounds for paint handlers.
 */
#include "src/panel/dialogs/DialogStyle.h"

#include <wx/dcbuffer.h>

#include "kivo/widget/ui/StaticText.h"
#include "widgets/Theme.h"

namespace DialogStyle {

bool IsLive(const wxWindow* window)
{
    return window && window->GetHandle();
}

void StyleText(Kivo::Widget::CStaticText* text, int textColour)
{
    if (!IsLive(text))
        return;
    // Without a theme object the text keeps its font; the colours come from static calls and are
    // set regardless.
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get())
        text->SetFont(*theme->GetFont(2));
    text->SetForegroundColour(Widgets::CTheme::GetColour(textColour));
    text->SetBackgroundColour(Widgets::CTheme::GetColour(4));
}

void PaintBackground(wxWindow* window, const wxColour& colour)
{
    wxAutoBufferedPaintDC dc(window);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    const wxSize size = window->GetClientSize();
    dc.DrawRectangle(0, 0, size.x + 1, size.y);
}

}  // namespace DialogStyle
