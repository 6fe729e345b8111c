#pragma once
// The label of layouts and dialogs: a static text that never erases its background, with
// two font shortcuts. Layout documents create it by the class name "CStaticText".
#include <wx/stattext.h>

namespace Kivo::Widget {

class CStaticText : public wxStaticText {
public:
    CStaticText() = default;
    CStaticText(wxWindow* parent, wxWindowID id, const wxString& label);

    // Weight 700 when true, 400 when false.
    void SetBold(bool bold);
    // Adds points (may be negative) to the font's point size.
    void EnlargeFont(int points);

private:
    void OnEraseBackground(wxEraseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CStaticText);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::Widget
