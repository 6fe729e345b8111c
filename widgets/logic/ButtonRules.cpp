/*
 * Pure decisions on plain values, with no window and no stored state, so each answer depends on
 * nothing but the arguments passed in.
 */
#include "widgets/logic/ButtonRules.h"

#include <algorithm>

#include <wx/defs.h>

namespace Widgets {

EToolbarLook ToolbarLook(const SToolbarFlags& flags)
{
    if (!flags.m_active)
        return EToolbarLook::kUnchanged;
    bool highlight = flags.m_highlighted;
    if (flags.m_hoverTracking) {
        const bool hovered = flags.m_panelHover || flags.m_labelHover || flags.m_iconHover;
        highlight = !flags.m_pressed && (flags.m_highlighted || hovered);
    }
    return highlight ? EToolbarLook::kHighlight : EToolbarLook::kNormal;
}

wxString FitComboTextByPrefixes(const wxString& text, int limit, const std::vector<int>& prefixWidths)
{
    const size_t length = std::min(text.length(), prefixWidths.size());
    const size_t floor = length > 1000 ? length - 1000 : 0;
    size_t kept = length;
    // prefixWidths[kept - 1] is the width of the text still kept, and kept > floor keeps that
    // index from going below zero. With limit 50 and widths 20, 38, 45, the last gives 45 + 10 >
    // 50 and goes; 38 + 10 = 48 fits, so two characters stay.
    while (kept > floor && prefixWidths[kept - 1] + 10 > limit)
        --kept;
    return text.Left(kept);
}

bool KeyClicks(EKeyRole role, int keyCode, int modifiers)
{
    const bool plain = modifiers == wxMOD_NONE;
    const bool space = plain && (keyCode == WXK_SPACE || keyCode == WXK_NUMPAD_SPACE);
    switch (role) {
    case EKeyRole::kNone:
        return false;
    case EKeyRole::kButton:
        return space || (plain && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER));
    case EKeyRole::kToggle:
        return space;
    case EKeyRole::kList:
        return space || (modifiers == wxMOD_ALT && (keyCode == WXK_DOWN || keyCode == WXK_NUMPAD_DOWN));
    }
    return false;
}

}  // namespace Widgets
