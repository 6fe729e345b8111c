/*
 * Builds the keyboard's events: each constructor ends in the four-argument one, and those given no
 * modifiers read the keys held at that moment.
 */
#include "keyboard/PnlKbdEvent.h"

#include "widgets/logic/ModifierKeys.h"

wxDEFINE_EVENT(EVT_PNL_KBD, CPnlKbdEvent);

namespace {
int32_t HeldModifiers() { return Widgets::CModifierKeys().GetFlags(); }
}  // namespace

CPnlKbdEvent::CPnlKbdEvent() : CPnlKbdEvent(kIdle, 0, -1) {}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t key)
    : CPnlKbdEvent(kind, area, key, HeldModifiers())
{
}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t key, int32_t modifiers)
    : wxEvent(-1, EVT_PNL_KBD), m_kind(kind), m_area(area), m_note(key), m_modifiers(modifiers)
{
    // A plain wxEvent starts without propagation; this level lets an unhandled event climb through
    // the parent windows.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t key, const wxArrayString& files)
    : CPnlKbdEvent(kind, area, key, HeldModifiers())
{
    m_files = files;
}
