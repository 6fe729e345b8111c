/*
 * Builds the text field first, because its height sets the spin button's, then lines both up in a
 * sizer. The panel owns the children as their parent; the returned pointers are for access.
 */
#include "widgets/TextAndSpin.h"

#include <wx/sizer.h>

#include "kivo/app/GuiHost.h"
#include "widgets/PlatformStyle.h"

namespace Widgets {

STextAndSpin CreateTextAndSpin(wxPanel* panel, wxWindowID textId, wxWindowID spinId, const wxString& widest,
                               int padding, bool fit)
{
    STextAndSpin children;
    children.m_text = new wxTextCtrl(panel, textId, widest, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                     wxDefaultValidator, wxS("text"));
    UseCompactPadding(children.m_text);
    // With padding 12 and a GUI scale of 1.5 the field is 18 pixels wider than the text.
    const int width = children.m_text->GetTextExtent(widest).x + static_cast<int>(padding * Kivo::GetGuiScale());
    children.m_text->SetSize(width, children.m_text->GetSize().y);
    children.m_text->SetMinSize(wxSize(width, -1));
    // 16 pixels at every scale.
    children.m_spin = new CArrowSpinButton(panel, spinId, wxDefaultPosition,
                                           wxSize(16, children.m_text->GetSize().y), wxSP_VERTICAL | wxSP_WRAP);
    // The note and decibel controls step their own values and do not read this position.
    children.m_spin->SetRange(0, 100);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(children.m_text, 0);
    sizer->Add(children.m_spin, 0);
    panel->SetSizer(sizer);
    // Without Fit the panel keeps the size its caller gave.
    if (fit)
        panel->Fit();
    panel->Layout();
    return children;
}

}  // namespace Widgets
