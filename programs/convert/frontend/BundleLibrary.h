#pragma once
// What a relinking bundle conversion asks of the sound library, behind one narrow
// interface; the program's answers come from CSoundLibrary::GetInstance.

#include <cstdint>

#include <wx/string.h>

namespace Programs::programConverter {

class IBundleLibrary {
public:
    virtual ~IBundleLibrary() = default;
    // 0 with the library's name of the sound, else the library's failure code.
    virtual int32_t IdentifySoundByName(wxString& name, const wxString& soundName, int32_t deviceId) = 0;
    // The URL of the library's file of that name; empty when it has none.
    virtual wxString GetFileUrl(const wxString& name) = 0;
    // Whether the index lists an item for the file name (see CSoundLibrary::FindItemByFileName).
    virtual bool FindItemByFileName(const wxString& name, int32_t keepExtension, int32_t exact) = 0;
    virtual bool IsDownloaded(const wxString& urlOrName) = 0;
    virtual int32_t AddToLocalCache(const wxString& path) = 0;
};

// Forwards to the process-wide sound library.
IBundleLibrary& GetProcessBundleLibrary();

}  // namespace Programs::programConverter
