#pragma once
// Small helpers shared across the program.

#include <wx/string.h>

// True when part occurs in text (case-sensitive); an empty part always occurs.
bool Contains(const wxString& text, const wxString& part);
// The file's last folder, a separator and the file name ("Strings/C4.wav"); a path
// without a folder comes back unchanged.
wxString ShortenPath(const wxString& path);

// Comparisons for sorting routines.
bool IntLess(int a, int b);
bool IntGreater(int a, int b);
