#pragma once
// Conversions between MIDI note numbers and note names (C4 = 60), and the key colours.

#include <wx/string.h>

// "C4", "C#4", ... sharps only; 0 gives "C-1".
wxString NoteNameFromNumber(int note);
// The first of the letters C D E F G A B found anywhere in the name decides the pitch class;
// the last character is the octave; "#" raises, a lower-case "b" lowers by one. -1 when no
// letter is found or the name does not end in a digit.
int NoteNumberFromName(const wxString& name);

bool IsWhiteKey(int note);
// The first key above note of that colour.
int NextWhiteKey(int note);
int NextBlackKey(int note);
