#pragma once
// Local programs of older models converted into ones the connected model takes, before
// they are offered for download or dropped on the librarian, and the summary of a
// converted bundle's programs. The program installs both at start-up
// (Kivo::TService<IProgramConversion>, Kivo::TService<IConversionSummary>); without a
// conversion nothing converts, without a summary none is shown.

#include <cstddef>

#include <wx/string.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"

namespace Kivo::FileManager::Feature {

class IProgramConversion {
public:
    // For the current model.
    virtual bool CanConvert(const wxString& extension) = 0;
    // For the current model: a bundle of this type converts into one that leaves its
    // sounds to the sound library instead of carrying copies.
    virtual bool LeavesSoundsToLibrary(const wxString& extension) = 0;
    // Appends the converted files to outputs, also after a failure. The converter's code:
    // 0 or 1 when the run went through, above 1 when a file failed or the user cancelled.
    virtual int Convert(const wxString& noun, const CLocalFileCollection& inputs, CLocalFileCollection& outputs) = 0;

protected:
    ~IProgramConversion() = default;
};

class IConversionSummary {
public:
    // How many programs converted with and without issues; "View Log" opens reportPath.
    virtual void ShowSummary(const wxString& noun, const wxString& reportPath, size_t total, size_t withIssues) = 0;

protected:
    ~IConversionSummary() = default;
};

}  // namespace Kivo::FileManager::Feature
