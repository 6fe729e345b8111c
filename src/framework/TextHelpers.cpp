/*
 * Wraps text search, path shortening and two strict integer orderings, in which equal values give
 * false.
 */
#include "src/framework/TextHelpers.h"

#include <wx/filename.h>

bool Contains(const wxString& text, const wxString& part)
{
    if (part.empty()) {
        return true;
    }
    return text.Find(part) != wxNOT_FOUND;
}

wxString ShortenPath(const wxString& path)
{
    wxFileName fn(path);
    // The last folder can be taken only from a non-empty list.
    if (fn.GetDirCount() == 0) {
        return path;
    }
    return fn.GetDirs().Last() + wxFileName::GetPathSeparator() + fn.GetFullName();
}

bool IntLess(int a, int b)
{
    return a < b;
}

bool IntGreater(int a, int b)
{
    return a > b;
}
