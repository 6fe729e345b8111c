/*
 * Forwards each question a bundle conversion has for the sound library to
 * CSoundLibrary::GetInstance, fetched anew on every call, so the adapter holds no pointer or state
 * of its own. Callers reach it through one shared object that is handed out as the interface.
 */
#include "programs/convert/frontend/BundleLibrary.h"

#include "kivo/soundlibrary/SoundLibrary.h"

namespace Programs::programConverter {

namespace {

using Kivo::SoundLibrary::CSoundLibrary;

class CProcessBundleLibrary : public IBundleLibrary {
public:
    int32_t IdentifySoundByName(wxString& name, const wxString& soundName, int32_t deviceId) override
    {
        return CSoundLibrary::GetInstance()->IdentifySoundByName(name, soundName, deviceId);
    }
    wxString GetFileUrl(const wxString& name) override { return CSoundLibrary::GetInstance()->GetFileUrl(name); }
    bool FindItemByFileName(const wxString& name, int32_t keepExtension, int32_t exact) override
    {
        // Only whether an item was found is passed on; the item itself is dropped.
        return CSoundLibrary::GetInstance()->FindItemByFileName(name, keepExtension, exact).has_value();
    }
    bool IsDownloaded(const wxString& urlOrName) override
    {
        return CSoundLibrary::GetInstance()->IsDownloaded(urlOrName);
    }
    int32_t AddToLocalCache(const wxString& path) override
    {
        return CSoundLibrary::GetInstance()->AddToLocalCache(path);
    }
};

}  // namespace

IBundleLibrary& GetProcessBundleLibrary()
{
    static CProcessBundleLibrary library;
    return library;
}

}  // namespace Programs::programConverter
