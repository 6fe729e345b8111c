#pragma once
// The note of the note spin control without a window: the selected key within the
// keyboard range and the reading of a typed name. GUI thread only.
#include <wx/string.h>

namespace Widgets {

class CNoteEntry {
public:
    enum class EParse {
        kWaiting,   // not yet as long as the name it looks like: the user is still typing
        kNotANote,  // as long, but no note letter or no final octave digit
        kNote       // a note number (perhaps out of range)
    };
    struct SSelect {
        bool m_inRange = false;
        bool m_changed = false;
        bool m_down = false;  // the new note is lower
    };

    // The keyboard range of the process's limits (or the standard one); note 36.
    CNoteEntry();
    CNoteEntry(int lowKey, int highKey) : m_lowKey(lowKey), m_highKey(highKey) {}

    // Stores n when it lies in the range and differs from the note.
    SSelect SelectNote(int n);
    // Three characters expected with "#" or "b", else two.
    static EParse ParseTyped(const wxString& text, int& note);

    int GetNote() const { return m_note; }
    int GetLowKey() const { return m_lowKey; }
    int GetHighKey() const { return m_highKey; }

private:
    int m_note = 36;
    int m_lowKey;
    int m_highKey;
};

}  // namespace Widgets
