/*
 * Turns raw sample file names, version numbers and byte counts into the texts of the file lists.
 * The name helpers work purely on underscores, spaces, points and digits, and return the text
 * uncut when the expected pattern is absent.
 */
#include "kivo/product/PartitionText.h"

namespace Kivo::Product {

namespace {

// Takes a signed position and rejects those outside the text, so callers can pass p - 1 or v + 1
// unchecked.
bool IsDigitAt(const wxString& text, long pos)
{
    if (pos < 0 || static_cast<size_t>(pos) >= text.length()) return false;
    const wxUniChar c = text[static_cast<size_t>(pos)];
    return c >= '0' && c <= '9';
}

bool ParsesAsInteger(const wxString& text)
{
    long value;
    return !text.empty() && text.ToLong(&value, 10);
}

}  // namespace

wxString StripVersionSuffix(const wxString& text)
{
    const int found = text.Find('.', true);
    // A point at the very start has no digit before it: not a version.
    if (found == wxNOT_FOUND || found == 0) return text;
    const long p = found;
    // Counts the point and all that follows it. In "Royal 5.1" the point is at 7 and the length is
    // 9, so t is 2, the digits at 6 and 8 match and the first six characters stay.
    const long t = static_cast<long>(text.length()) - p;
    bool matches = false;
    if (t >= 3)
        matches = IsDigitAt(text, p - 1) && IsDigitAt(text, p + 1) && IsDigitAt(text, p + 2);
    else if (t == 2)
        matches = IsDigitAt(text, p - 1) && IsDigitAt(text, p + 1);
    return matches ? text.Left(static_cast<size_t>(p - 1)) : text;
}

wxString SampleName(const wxString& name, int mode)
{
    wxString text = name;
    const size_t underscores = name.Freq('_');
    // Without underscores, only a last word made of two integers around one point is cut: "Grand
    // 5.1" becomes "Grand".
    if (underscores == 0 && mode == 1) {
        if (name.Find('.') != wxNOT_FOUND && name.Find(' ') != wxNOT_FOUND) {
            const wxString word = name.AfterLast(' ');
            if (word.Freq('.') == 1 && ParsesAsInteger(word.BeforeFirst('.')) &&
                ParsesAsInteger(word.AfterFirst('.')))
                text = name.BeforeLast(' ');
        }
    } else if (underscores > 0 && (mode == 1 || underscores >= 2)) {
        text = name.BeforeLast('_');
    }
    // Two underscores in a row leave one at the end after the cut: "Bass__Soft" becomes "Bass_"
    // and then "Bass".
    if (text.length() > 1 && text.Last() == '_') text.RemoveLast();
    const int first = text.Find('_');
    if (first != wxNOT_FOUND) text[static_cast<size_t>(first)] = ' ';
    return text;
}

wxString SampleInfo(const wxString& name)
{
    if (name.Freq('_') < 2) return wxString();
    wxString text = name.AfterLast('_');
    int v = text.Find('v', true);
    if (v == wxNOT_FOUND) v = text.Find('V', true);
    if (v != wxNOT_FOUND && IsDigitAt(text, v + 1)) text = text.Left(static_cast<size_t>(v));
    return StripVersionSuffix(text);
}

wxString FormatVersionText(uint32_t version)
{
    if (version == 0xFFFFFFFFu) return wxString();
    if (version < 100) return wxString::Format(wxS("%u"), version);
    wxString text = wxString::Format(wxS("%u.%02u"), version / 100, version % 100);
    // Removes one zero at most, so 200 reads "2.0".
    if (text.Last() == '0') text.RemoveLast();
    return text;
}

wxString FormatSizeText(uint64_t bytes)
{
    const double value = static_cast<double>(bytes);
    // The limit is decimal but the divisor binary: 1,000,000 bytes read "1.0 MB", and 999,999
    // bytes read "977 KB".
    if (bytes >= 1000000u) return wxString::Format(wxS("%.1f MB"), value / 1048576.0);
    if (bytes < 4096u) return wxString::Format(wxS("%u B"), static_cast<unsigned>(bytes));
    return wxString::Format(wxS("%.0f KB"), value / 1024.0);
}

}  // namespace Kivo::Product
