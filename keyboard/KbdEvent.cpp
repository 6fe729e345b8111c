/*
 * Builds the events a keyboard panel sends; the constructors here all go through the default one,
 * which fixes type and propagation.
 */
#include "keyboard/KbdEvent.h"

#include "widgets/logic/ModifierKeys.h"

wxDEFINE_EVENT(EVT_PNL_KBD, CPnlKbdEvent);

namespace {

// Read while the event is built, so a queued event keeps the flags of that moment.
int32_t HeldModifiers() { return Widgets::CModifierKeys().GetFlags(); }

}  // namespace

CPnlKbdEvent::CPnlKbdEvent() : wxEvent(wxID_ANY, EVT_PNL_KBD)
{
    // A plain wxEvent does not climb to parent windows by default.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t note)
    : CPnlKbdEvent(kind, area, note, HeldModifiers())
{
}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t note, int32_t modifiers) : CPnlKbdEvent()
{
    m_kind = kind;
    m_area = area;
    m_note = note;
    m_modifiers = modifiers;
}

CPnlKbdEvent::CPnlKbdEvent(int32_t kind, int32_t area, int32_t note, const wxArrayString& files)
    : CPnlKbdEvent(kind, area, note, HeldModifiers())
{
    m_files = files;
}
