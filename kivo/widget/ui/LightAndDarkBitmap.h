#pragma once
// A static bitmap made with a light-background and a dark-background variant of one
// picture. It always shows the light variant: a system colour change is passed on and
// changes nothing.
#include <wx/bmpbndl.h>
#include <wx/statbmp.h>

namespace Kivo::Widget {

class CLightAndDarkBitmap : public wxStaticBitmap {
public:
    CLightAndDarkBitmap(wxWindow* parent, const wxBitmapBundle& light, const wxBitmapBundle& dark);
    const wxBitmapBundle& GetLight() const { return m_light; }
    const wxBitmapBundle& GetDark() const { return m_dark; }

private:
    void OnSysColourChanged(wxSysColourChangedEvent& event) { event.Skip(); }

    wxBitmapBundle m_light;
    wxBitmapBundle m_dark;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::Widget
