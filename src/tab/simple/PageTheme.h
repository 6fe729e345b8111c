#pragma once
// The theme's fonts as the one-page editor's binders and size classes set them.

#include <wx/font.h>
#include <wx/window.h>

#include "widgets/Theme.h"

namespace TabSimple {

// The theme's font of that index, or null without a theme.
inline const wxFont* ThemeFont(int index)
{
    const Widgets::CTheme* theme = Widgets::CTheme::Get();
    return theme ? theme->GetFont(index) : nullptr;
}

inline void SetThemeFont(wxWindow* window, int index)
{
    if (const wxFont* font = ThemeFont(index); font && window)
        window->SetFont(*font);
}

}  // namespace TabSimple
