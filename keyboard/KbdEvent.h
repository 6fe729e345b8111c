#pragma once
// What the keyboard panel reports to the main view: presses, releases, activations, context
// requests, files dropped on a key and zones copied to a key. A command-like event on
// wxBase: it propagates up the window chain as command events do. Id -1. GUI thread.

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
    // The sample index of an event that is not on a sample button.
    static constexpr int32_t kNoStroke = 17;

    // Kind 6, area 0, no key.
    CPnlKbdEvent();
    // With the modifier keys held now.
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t note);
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t note, int32_t modifiers);
    CPnlKbdEvent(int32_t kind, int32_t area, int32_t note, const wxArrayString& files);
    CPnlKbdEvent(const CPnlKbdEvent& other) = default;
    wxEvent* Clone() const override { return new CPnlKbdEvent(*this); }

    int32_t m_kind = kIdle;
    int32_t m_area = 0;
    int32_t m_note = -1;
    int32_t m_stroke = kNoStroke;
    // Widgets::CModifierKeys flags: 2 Ctrl, 4 Shift, 8 Alt.
    int32_t m_modifiers = 0;
    wxArrayString m_files;
};
