#pragma once
// Local programs of older models converted into ones the connected model takes, before
// they are offered for download. The program installs the converter at start-up
// (Kivo::TService<IProgramConversion>); without one nothing converts.

#include <wx/string.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFileCollection.h"

namespace Kivo::FileManager::Feature {

class IProgramConversion {
public:
    // For the current model.
    virtual bool CanConvert(const wxString& extension) = 0;
    // Appends the converted files to outputs.
    virtual void Convert(const wxString& noun, const CLocalFileCollection& inputs, CLocalFileCollection& outputs) = 0;

protected:
    ~IProgramConversion() = default;
};

}  // namespace Kivo::FileManager::Feature
