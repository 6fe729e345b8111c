/*
 * Keeps the extension list of a file type free of duplicates and derives the dialog wildcard and
 * the completed save path from it. The constructors fill the list through AddExtension, and
 * CompleteDialogPath uses the same case-blind HasExtension test.
 */
#include "kivo/widget/FileType.h"

namespace Kivo::Widget {

SFileType::SFileType(const wxString& description, const wxString& extension) : m_description(description)
{
    AddExtension(extension);
}

SFileType::SFileType(const wxString& description, const wxString& extension, const wxString& extension2)
    : m_description(description)
{
    AddExtension(extension);
    AddExtension(extension2);
}

void SFileType::AddExtension(const wxString& extension)
{
    if (!HasExtension(extension))
        m_extensions.Add(extension);
}

bool SFileType::HasExtension(const wxString& extension) const
{
    // The false argument turns case off, so "WAV" matches "wav".
    for (const auto& e : m_extensions)
        if (e.IsSameAs(extension, false))
            return true;
    return false;
}

wxString SFileType::GetFirstExtension() const
{
    return m_extensions.empty() ? wxString() : m_extensions[0];
}

wxString SFileType::GetWildcard() const
{
    if (m_extensions.empty())
        return wxString();
    wxString list;
    for (const auto& e : m_extensions) {
        if (!list.empty())
            list += wxS(';');
        list += wxS("*.") + e;
    }
    wxString result;
    // Without a description the result starts at the bracket: "(*.wav)|*.wav".
    if (!m_description.empty())
        result = m_description + wxS(' ');
    return result + wxS('(') + list + wxS(")|") + list;
}

wxString CompleteDialogPath(const wxString& chosen, bool multiple, bool saveMode, const SFileType& type)
{
    if (multiple)
        return wxString();
    if (!saveMode || chosen.empty() || type.m_extensions.empty())
        return chosen;
    // The extension is what follows the last dot of the file name, not of a folder.
    const size_t slash = chosen.find_last_of(wxS("/\\"));
    const size_t nameStart = slash == wxString::npos ? 0 : slash + 1;
    const size_t dot = chosen.find_last_of(wxS('.'));
    // In "/my.songs/take" the dot is at 3 and the name starts at 10, so the name has no extension
    // and becomes "/my.songs/take.wav" for a wav type.
    const bool hasDot = dot != wxString::npos && dot >= nameStart;
    if (hasDot && type.HasExtension(chosen.substr(dot + 1)))
        return chosen;
    // A foreign extension is kept, not replaced: "take.mp3" becomes "take.mp3.wav".
    return chosen + wxS('.') + type.GetFirstExtension();
}

}  // namespace Kivo::Widget
