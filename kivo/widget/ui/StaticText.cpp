#include "kivo/widget/ui/StaticText.h"

namespace Kivo::Widget {

// Registered under its short name: layouts name the subclass "CStaticText".
wxIMPLEMENT_DYNAMIC_CLASS(CStaticText, wxStaticText);

wxBEGIN_EVENT_TABLE(CStaticText, wxStaticText)
    EVT_ERASE_BACKGROUND(CStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()

CStaticText::CStaticText(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"))
{
}

void CStaticText::SetBold(bool bold)
{
    wxFont font = GetFont();
    font.SetNumericWeight(bold ? 700 : 400);
    SetFont(font);
}

void CStaticText::EnlargeFont(int points)
{
    wxFont font = GetFont();
    font.SetPointSize(font.GetPointSize() + points);
    SetFont(font);
}

void CStaticText::OnEraseBackground(wxEraseEvent&)
{
    // Consumed: the background is never erased.
}

}  // namespace Kivo::Widget
