/*
 * Answers the converters' sound lookups from the sound library and converts the name it gives to
 * Windows-1252.
 */
#include "programs/convert/frontend/LibrarySoundIdentifier.h"

#include <wx/string.h>

#include "kivo/soundlibrary/SoundLibrary.h"
#include "tumo/NameHash.h"

namespace Programs::programConverter {

int CLibrarySoundIdentifier::Identify(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name)
{
    Kivo::SoundLibrary::CSoundLibrary* library =
        m_library ? m_library : Kivo::SoundLibrary::CSoundLibrary::GetInstance();
    // Starts as the given hash, so hashOut is defined even if the library writes nothing to it.
    int32_t identified = hash;
    wxString wide;
    const int result = library->IdentifySound(&identified, hash, deviceId, wide);
    hashOut = identified;
    if (!Tumo::WideToWindows1252(wide.ToStdWstring(), name))
        name.clear();
    return result;
}

void InstallLibrarySoundIdentifier()
{
    // Static because the installed pointer is used long after this call.
    static CLibrarySoundIdentifier identifier;
    if (!GetSoundIdentifier())
        SetSoundIdentifier(&identifier);
}

}  // namespace Programs::programConverter
