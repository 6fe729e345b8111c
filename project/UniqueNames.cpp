// Unique names, accent removal and the long-name fitting.

#include "project/UniqueNames.h"

#include <wx/filename.h>

#include "kivo/filesystem/File.h"
#include "kivo/codec/NameFit.h"
#include "kivo/filesystem/Folder.h"

namespace Project {

namespace {

// The plain form is stored in lower case only; ReplaceAccents derives the capital from it.
struct SAccent {
    wchar_t m_accented;
    wchar_t m_upper;
    wchar_t m_plain;
};

// Applied in this order; each pair also in upper case.
constexpr SAccent kAccents[] = {
    {L'\u00E2', L'\u00C2', L'a'}, {L'\u00E4', L'\u00C4', L'a'}, {L'\u00E1', L'\u00C1', L'a'},
    {L'\u00E0', L'\u00C0', L'a'}, {L'\u00F4', L'\u00D4', L'o'}, {L'\u00F6', L'\u00D6', L'o'},
    {L'\u00F3', L'\u00D3', L'o'}, {L'\u00F2', L'\u00D2', L'o'}, {L'\u00FB', L'\u00DB', L'u'},
    {L'\u00FC', L'\u00DC', L'u'}, {L'\u00FA', L'\u00DA', L'u'}, {L'\u00F9', L'\u00D9', L'u'},
    {L'\u00E5', L'\u00C5', L'a'}, {L'\u00EA', L'\u00CA', L'e'}, {L'\u00EB', L'\u00CB', L'e'},
    {L'\u00E9', L'\u00C9', L'e'}, {L'\u00E8', L'\u00C8', L'e'}, {L'\u00EE', L'\u00CE', L'i'},
    {L'\u00EF', L'\u00CF', L'i'}, {L'\u00ED', L'\u00CD', L'i'}, {L'\u00EC', L'\u00CC', L'i'},
    {L'\u00FF', L'\u0178', L'y'}, {L'\u00FD', L'\u00DD', L'y'},
};

}  // namespace

bool CCheckName::IsTaken(const wxString& name) const
{
    // The extension is added for the file test only: a folder is compared by the bare name.
    const wxString base = m_folder + wxFILE_SEP_PATH + name;
    return Kivo::FileSystem::IsFolder(base) || Kivo::FileSystem::FileExists(base + "." + m_extension);
}

wxString MakeUniqueName(const IGetGlobalName& check, const wxString& name)
{
    if (!check.IsTaken(name)) {
        return name;
    }
    // Counting starts at 2, as the bare name is the first: with "Kick" and "Kick 2" taken, the
    // result is "Kick 3".
    for (int n = 2; n <= 999; ++n) {
        wxString candidate = wxString::Format("%s %d", name, n);
        if (!check.IsTaken(candidate)) {
            return candidate;
        }
    }
    return wxString();
}

wxString ReplaceAccents(const wxString& text)
{
    std::wstring out = text.ToStdWstring();
    for (wchar_t& c : out) {
        for (const SAccent& a : kAccents) {
            if (c == a.m_accented) {
                c = a.m_plain;
                break;
            }
            if (c == a.m_upper) {
                // Moves the plain letter to the same place among the capitals: U+00CA has the
                // plain form e, four after a, and gives E.
                c = static_cast<wchar_t>(a.m_plain - L'a' + L'A');
                break;
            }
        }
    }
    return wxString(out);
}

// The length stays the same, but different names can become equal, as any two characters outside
// the table turn into "_"; a check for a taken name belongs after this. ASCII punctuation passes
// unchanged.
wxString CleanFileName(const wxString& name)
{
    std::wstring out = ReplaceAccents(name).ToStdWstring();
    for (wchar_t& c : out) {
        // The unsigned cast makes a negative wchar_t count as above 127 too.
        if (static_cast<uint32_t>(c) > 127) {
            c = L'_';
        }
    }
    return wxString(out);
}

wxString FitInstrumentName(const wxString& name)
{
    Kivo::Codec::SampleNameParts parts;
    // Only the main name is filled in; the other parts keep their initial state.
    parts.mainName = name.ToStdWstring();
    Kivo::Codec::NameFitResult fitted;
    Kivo::Codec::FitName(2, parts, &fitted, nullptr);
    return wxString(fitted.text);  // used whatever the status
}

}  // namespace Project
