/*
 * Derives the first three flags on each call and the editing part only when the enable flag
 * changed.
 */
#include "src/tab/simple/logic/EnableRule.h"

namespace TabSimple {

SEnableResult EnableRule(const SEnableInputs& in)
{
    SEnableResult out;
    out.nameEditor = !in.recorderActive;
    out.play = in.enable || in.recorderActive;
    out.manager = in.instrumentReady && !in.recorderActive;
    // The editing fields keep their defaults here, so test applyEditing before using them.
    if (in.enable == in.lastEnable)
        return out;
    out.applyEditing = true;
    out.editing = in.enable;
    out.transfer = in.enable && in.focusValid;
    out.togglesOff = !in.enable;
    out.labelColour = in.enable ? kLabelEnabledColour : kLabelDisabledColour;
    return out;
}

}  // namespace TabSimple
