#pragma once
// The keyboard's event to the main view: presses, releases, activations, context requests,
// dropped files and zone copies. A command-like event on wxBase: wxCommandEvent lives in
// the GUI library, so this derives from wxEvent and propagates as a command event does.
// Command id -1. GUI thread only.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/event.h>

class CPnlKbdEvent;
wxDECLARE_EVENT(EVT_PNL_KBD, CPnlKbdEvent);

class CPnlKbdEvent : public wxEvent {
public:
    enum EKind : int32_t {
        kPress = 0,
        kRelease = 1,
        kActivate = 2,
        kContext = 3,
        kFilesDropped = 4,
        kCopyZones = 5,
        kIdle = 6,
    };

    // Kind 6 (idle), area 0, key -1, the modifier keys held now.
    CPnlKbdEvent();
    // The modifier keys held now.
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t key);
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t key, int32_t modifiers);
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t key, const wxArrayString& files);
    CPnlKbdEvent(const CPnlKbdEvent& other) = default;
    wxEvent* Clone() const override { return new CPnlKbdEvent(*this); }

    int32_t m_kind;
    int32_t m_area;
    int32_t m_note;
    int32_t m_stroke = 17;
    int32_t m_modifiers;
    wxArrayString m_files;
};
