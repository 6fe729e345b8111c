/*
 * Builds and paints an icon button whose look depends on a state number and a dark flag. The
 * static Make functions send one SVG body through Variants, which yields four coloured images; the
 * constructor turns these into bitmap bundles and measures the texts once. DrawButton then maps
 * state and appearance to an icon and a text colour through IconIndex and TextColour. The image
 * order in Variants, in the constructor's parameters and in IconIndex must agree.
 */
#include "kivo/filemanager/view/ui/SoundLibraryButton.h"

#include <algorithm>

#include <wx/dc.h>

#include "kivo/filemanager/view/ui/Scaled.h"
#include "kivo/filestream/SharedConstants.h"

namespace Kivo::FileManager::View {

namespace {

using namespace Kivo::FileStream;

constexpr int kStateHover = 1;
constexpr int kStatePressed = 2;
constexpr int kStateDisabled = 3;

wxColour Colour(const SRgba& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

// One image in the four fills of the button's icons.
std::array<std::string, 4> Variants(const char* body)
{
    static const char* const fills[] = {"#8c1b10", "#dd514a", "#bfbfbf", "#606060"};
    std::array<std::string, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 44 44\"><g fill=\"";
        svg += fills[i];
        svg += "\">";
        svg += body;
        svg += "</g></svg>";
        out[i] = svg;
    }
    return out;
}

CSoundLibraryButton* Make(wxWindow* parent, wxWindowID id, const char* title, const char* subtitle, const char* body)
{
    const auto v = Variants(body);
    // The pointers into v are good only until this function returns, so the constructor must not
    // keep them. The parent window owns the new button and deletes it.
    return new CSoundLibraryButton(parent, id, title, subtitle, v[0].c_str(), v[1].c_str(), v[2].c_str(),
                                   v[3].c_str());
}

}  // namespace

CSoundLibraryButton::CSoundLibraryButton(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxString& subtitle, const char* normalSvg, const char* activeSvg,
                                         const char* disabledLightSvg, const char* disabledDarkSvg)
    : CButton(parent, id, title + " " + subtitle, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_title(title),
      m_subtitle(subtitle)
{
    // The font is set before the texts are measured, so that the extents fit it; DrawButton
    // centres with these stored extents.
    SetFont(wxFont(wxFontInfo(wxSize(0, ScaledValue(12))).Family(wxFONTFAMILY_SWISS).Bold()));
    m_titleExtent = GetTextSize(m_title);
    m_subtitleExtent = GetTextSize(m_subtitle);
    const char* images[] = {normalSvg, activeSvg, disabledLightSvg, disabledDarkSvg};
    for (size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i] = wxBitmapBundle::FromSVG(images[i], wxSize(44, 44));
    m_iconSize = ScaledSize(44, 44);
    // The widest of the three parts decides, plus 5 on each side: at scale 1, texts of 50 and 70
    // with the icon's 44 give 70 + 10 = 80.
    const int width = std::max({m_titleExtent.x, m_subtitleExtent.x, m_iconSize.x}) + 2 * ScaledValue(5);
    m_buttonSize = wxSize(width, ScaledValue(80));
    SetSize(m_buttonSize);
    SetMinSize(m_buttonSize);
}

wxColour CSoundLibraryButton::TextColour(int state, bool dark)
{
    if (state == kStateDisabled)
        return Colour(dark ? kSoundLibraryColour6 : kSoundLibraryColour2);
    if (state == kStateHover || state == kStatePressed)
        return Colour(dark ? kSoundLibraryColour4 : kSoundLibraryColour3);
    return Colour(dark ? kSoundLibraryColour5 : kSoundLibraryColour1);
}

int CSoundLibraryButton::IconIndex(int state, bool dark)
{
    // Disabled is tested first and is the one state with an image per appearance. A state that
    // matches no constant falls through to the normal image.
    if (state == kStateDisabled)
        return dark ? 3 : 2;
    if (state == kStateHover || state == kStatePressed)
        return 1;
    return 0;
}

void CSoundLibraryButton::DrawButton(wxDC& dc, int width, int, const Kivo::Widget::TColourSet&)
{
    // A disabled button takes kStateDisabled whatever GetState() returns, so it never shows hover
    // or pressed colours.
    const int state = IsEnabled() ? GetState() : kStateDisabled;
    const bool dark = IsDarkAppearance();
    const wxBitmap icon = m_icons[size_t(IconIndex(state, dark))].GetBitmap(m_iconSize);
    dc.DrawBitmap(icon, (width - icon.GetWidth()) / 2, 0, true);
    dc.SetFont(GetDrawFont());
    dc.SetTextForeground(TextColour(state, dark));
    // The fixed rows share the height of 80: icon from 0 to 44, title at 52, subtitle at 66, each
    // scaled.
    dc.DrawText(m_title, (width - m_titleExtent.x) / 2, ScaledValue(52));
    dc.DrawText(m_subtitle, (width - m_subtitleExtent.x) / 2, ScaledValue(66));
}

CSoundLibraryButton* CSoundLibraryButton::MakeTransfer(wxWindow* parent, wxWindowID id)
{
    return Make(parent, id, "Transfer", "To Instrument",
                "<path d=\"M18 4h8v18h7L22 34 11 22h7z\"/><path d=\"M6 36h32v4H6z\"/>");
}

CSoundLibraryButton* CSoundLibraryButton::MakeSubstitute(wxWindow* parent, wxWindowID id)
{
    return Make(parent, id, "Substitute", "Selected Sound",
                "<path d=\"M6 12h24V6l10 9-10 9v-6H6z\"/><path d=\"M38 32H14v6L4 29l10-9v6h24z\"/>");
}

CSoundLibraryButton* CSoundLibraryButton::MakeSave(wxWindow* parent, wxWindowID id)
{
    return Make(parent, id, "Save To", "Offline Cache",
                "<path d=\"M6 6h26l6 6v26H6z M12 8v10h18V8z M12 26v10h20V26z\"/>");
}

}  // namespace Kivo::FileManager::View
