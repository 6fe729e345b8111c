#include "widgets/logic/ButtonRules.h"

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

}  // namespace Widgets
