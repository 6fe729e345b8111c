#pragma once
// Which other extensions the program converter can turn into a given extension, so that
// the download chooser also offers files of older models. The converter's front end
// installs the real answer; until then there are none.

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

namespace Kivo::FileManager::Util {

class ISourceExtensions {
public:
    virtual ~ISourceExtensions() = default;
    // Appends the source extensions convertible into extension for the model.
    virtual void GetSourceExtensions(const wxString& extension, int32_t modelId, wxArrayString& out) = 0;
};

void SetSourceExtensions(ISourceExtensions* sources);
ISourceExtensions& GetSourceExtensions();

}  // namespace Kivo::FileManager::Util
