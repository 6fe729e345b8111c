#pragma once
// Names that become files: a name check against a folder, the accent table of the save
// dialog and the fitting of the instrument's long name.

#include <wx/string.h>

namespace Project {

class IGetGlobalName {
public:
    virtual bool IsTaken(const wxString& name) const = 0;
    virtual ~IGetGlobalName() = default;
};

// A name is taken by a folder of that name, or by a file of that name and extension.
class CCheckName : public IGetGlobalName {
public:
    CCheckName(const wxString& folder, const wxString& extension) : m_folder(folder), m_extension(extension) {}
    bool IsTaken(const wxString& name) const override;

private:
    wxString m_folder;
    wxString m_extension;  // without the dot
};

// The name itself, else "name 2" ... "name 999"; empty when every candidate is taken.
wxString MakeUniqueName(const IGetGlobalName& check, const wxString& name);

// Accented vowels (lower and upper case) to their plain forms; other characters stay.
wxString ReplaceAccents(const wxString& text);

// The save dialog's file-name cleaning: plain vowels, then "_" for every character above 127.
wxString CleanFileName(const wxString& name);

// The instrument's long name, fitted by the codec's name fitting (its status is ignored).
wxString FitInstrumentName(const wxString& name);

}  // namespace Project
