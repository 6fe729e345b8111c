/*
 * Keeps a text and its colour and sizes the window to the text: both text setters end in
 * FitToText, and Draw paints from the stored members.
 */
#include "widgets/Text.h"

#include <wx/dc.h>
#include "widgets/Theme.h"

namespace Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(CText, CWidgetBase);

CText::CText(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CWidgetBase(parent, id, pos, size, style)
{
}

void CText::SetLabel(const wxString& text, const wxColour& colour, const wxFont& font)
{
    m_text = text;
    // Must precede FitToText, which measures with the window's current font.
    SetFont(font);
    m_textColour = colour;
    FitToText();
}

void CText::SetText(const wxString& text)
{
    m_text = text;
    FitToText();
}

bool CText::SetForegroundColour(const wxColour& colour)
{
    const bool changed = CWidgetBase::SetForegroundColour(colour);
    m_textColour = colour;
    return changed;
}

void CText::FitToText()
{
    const wxSize extent = GetTextExtent(m_text);
    // Keeps the position; a sizer gives the label exactly the text's room.
    SetSize(extent);
    SetMinSize(extent);
    Refresh();
}

void CText::Draw(wxDC& dc, int width, int height, const SWidgetColours& colours)
{
    // Readable gets the current background at each draw, so m_textColour keeps the colour as it
    // was set.
    DrawLabel(dc, wxRect(0, 0, width, height), CTheme::Readable(m_textColour, colours.m_background), m_text, 0);
}

}  // namespace Widgets
