#pragma once
// A file type for the file dialogs: a description and its extensions (without dots, no
// two equal without regard to case; the first is the main one), and the path rule of a
// save dialog. Plain logic: the catalogue's partitions hand these out too.
#include <wx/arrstr.h>
#include <wx/string.h>

namespace Kivo::Widget {

struct SFileType {
    SFileType() = default;
    SFileType(const wxString& description, const wxString& extension);
    SFileType(const wxString& description, const wxString& extension, const wxString& extension2);

    // Appends the extension unless the type has it already.
    void AddExtension(const wxString& extension);
    bool HasExtension(const wxString& extension) const;
    wxString GetDescription() const { return m_description; }
    // The main extension; "" for a type without extensions.
    wxString GetFirstExtension() const;
    // "Sound files (*.wav;*.aif)|*.wav;*.aif"; "" for a type without extensions.
    wxString GetWildcard() const;

    wxString m_description;
    wxArrayString m_extensions;
};

// The path a file dialog answers: "" for a multiple selection; in save mode a path whose
// extension the type lacks gets ".", and the main extension appended (a type without
// extensions leaves it unchanged); open mode answers the chosen path.
wxString CompleteDialogPath(const wxString& chosen, bool multiple, bool saveMode, const SFileType& type);

}  // namespace Kivo::Widget
