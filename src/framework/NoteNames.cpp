/*
 * Converts both ways between note numbers and names through two tables indexed by pitch class, 0
 * for C to 11 for B. The key colour functions use the same table of white keys.
 */
#include "src/framework/NoteNames.h"

namespace {

const bool kWhite[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
// A black key shares the letter of the white key below it.
const char kLetters[] = "CCDDEFFGGAAB";

int PitchClass(int note)
{
    // The remainder takes the sign of the note, so -1 gives -1 and is lifted to 11.
    int pc = note % 12;
    return pc < 0 ? pc + 12 : pc;
}

}  // namespace

wxString NoteNameFromNumber(int note)
{
    int pc = PitchClass(note);
    wxString name = wxString(wxUniChar(kLetters[pc]));
    if (!kWhite[pc]) {
        name += "#";
    }
    // Integer division as the octave rule asks, counted from C-1.
    name += wxString::Format("%d", note / 12 - 1);
    return name;
}

int NoteNumberFromName(const wxString& name)
{
    if (name.empty()) {
        return -1;
    }
    wxString upper = name.Upper();
    int pc = -1;
    for (int i = 0; i < 12; ++i) {
        if (upper.Find(wxUniChar(kLetters[i])) != wxNOT_FOUND) {
            pc = i;
            break;
        }
    }
    wxUniChar last = name.Last();
    if (pc < 0 || last < '0' || last > '9') {
        return -1;
    }
    int octave = static_cast<int>(last.GetValue() - '0');
    // "C4" gives 0 + 48 + 12 = 60.
    int note = pc + 12 * octave + 12;
    if (name.Find('#') != wxNOT_FOUND) {
        ++note;
    }
    // The name as given is searched, not the upper-case copy, so a capital B does not lower the
    // note: "Bb3" gives 59 - 1 = 58.
    if (name.Find('b') != wxNOT_FOUND) {
        --note;
    }
    return note;
}

bool IsWhiteKey(int note)
{
    return kWhite[PitchClass(note)];
}

int NextWhiteKey(int note)
{
    int n = note + 1;
    while (!IsWhiteKey(n)) {
        ++n;
    }
    return n;
}

int NextBlackKey(int note)
{
    int n = note + 1;
    // At most two white keys lie side by side, so the loop is short: from 63 it passes 64 and 65
    // and returns 66.
    while (IsWhiteKey(n)) {
        ++n;
    }
    return n;
}
