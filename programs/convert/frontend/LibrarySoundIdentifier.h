#pragma once
// The converters' sound identification over the sound library.

#include "programs/convert/SoundIdentification.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}

namespace Programs::programConverter {

class CLibrarySoundIdentifier : public ISoundIdentifier {
public:
    // Not owned; null asks CSoundLibrary::GetInstance on every call.
    explicit CLibrarySoundIdentifier(Kivo::SoundLibrary::CSoundLibrary* library = nullptr) : m_library(library) {}
    // The library's answer with its name in Windows-1252 (empty when the name
    // has no such form), never in the process locale's encoding.
    int Identify(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name) override;

private:
    Kivo::SoundLibrary::CSoundLibrary* m_library;
};

// Installs the identifier over the process-wide library unless one is installed.
void InstallLibrarySoundIdentifier();

}  // namespace Programs::programConverter
