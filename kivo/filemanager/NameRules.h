#pragma once
// Name rules of local sound files: the instrument's valid character set, the "#n" suffix
// of further local copies, and numbered unique names of at most 16 Windows-1252 bytes.

#include <wx/string.h>

namespace Kivo::FileManager {
class CLocalFileCollection;
}

namespace Kivo::FileManager::Util {

// Space, ASCII letters, digits and "-".
extern const wxString kValidNameCharacters;

// Every character outside the valid set becomes "-"; an empty or all-blank name "Unnamed".
wxString MakeValidName(const wxString& name);
// As MakeValidName, but a trailing copy number " (<digits>)" keeps its parentheses.
wxString MakeValidFileName(const wxString& name);
bool HasHash(const wxString& name);
// The text before the last "#"; a name without "#" unchanged. Bare names only.
wxString StripHashSuffix(const wxString& name);
// The path itself when no file is there, else the first free "<name>#<n>.<ext>".
wxString MakeUniquePath(const wxString& path);

class IGetUniqueName {
public:
    virtual ~IGetUniqueName() = default;
    virtual bool IsNameUsed(const wxString& name) = 0;

    // A name IsNameUsed rejects: base itself (cut to 16 characters) when unused, else
    // base with " <k>" for k from 2 (or one more than base's own trailing number) to 999,
    // cut to 16 Windows-1252 bytes. False when every number is taken or base has no
    // Windows-1252 form. No shared state: any number of threads may call it.
    bool GetUniqueName(const wxString& base, wxString& out);
};

// Names used by a collection: each file's name without extension and "#n" suffix.
class CNameCheck : public IGetUniqueName {
public:
    explicit CNameCheck(const CLocalFileCollection& files) : m_files(files) {}
    bool IsNameUsed(const wxString& name) override;

private:
    const CLocalFileCollection& m_files;
};

}  // namespace Kivo::FileManager::Util
