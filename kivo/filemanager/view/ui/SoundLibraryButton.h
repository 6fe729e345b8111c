#pragma once
// The tall command button of the sound-library panel: an icon over a title and a
// subtitle, coloured by state and appearance. GUI thread.

#include <array>

#include <wx/bmpbndl.h>

#include "kivo/widget/ui/ButtonBase.h"

namespace Kivo::FileManager::View {

class CSoundLibraryButton : public Kivo::Widget::CButton {
public:
    // The four images are SVG texts: normal, active, disabled light, disabled dark.
    CSoundLibraryButton(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& subtitle,
                        const char* normalSvg, const char* activeSvg, const char* disabledLightSvg,
                        const char* disabledDarkSvg);

    // The text colour and icon index (0 normal, 1 active, 2 disabled light, 3 disabled
    // dark) for a base state and appearance.
    static wxColour TextColour(int state, bool dark);
    static int IconIndex(int state, bool dark);

    const wxString& GetTitle() const { return m_title; }
    const wxString& GetSubtitle() const { return m_subtitle; }
    wxSize GetIconSize() const { return m_iconSize; }
    wxSize GetTitleExtent() const { return m_titleExtent; }
    wxSize GetSubtitleExtent() const { return m_subtitleExtent; }

    // The panel's three buttons.
    static CSoundLibraryButton* MakeTransfer(wxWindow* parent, wxWindowID id);
    static CSoundLibraryButton* MakeSubstitute(wxWindow* parent, wxWindowID id);
    static CSoundLibraryButton* MakeSave(wxWindow* parent, wxWindowID id);

protected:
    void DrawButton(wxDC& dc, int width, int height, const Kivo::Widget::TColourSet& colours) override;

private:
    wxString m_title;
    wxString m_subtitle;
    std::array<wxBitmapBundle, 4> m_icons;
    wxSize m_titleExtent;
    wxSize m_subtitleExtent;
    wxSize m_iconSize;
    wxSize m_buttonSize;
};

}  // namespace Kivo::FileManager::View
