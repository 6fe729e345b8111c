#pragma once
// The converters' one way to the sound library: which library file a stored
// name hash stands for on a model, and the hash the converted program holds.

#include <cstdint>
#include <string>

namespace Programs {

class ISoundIdentifier {
public:
    virtual ~ISoundIdentifier() = default;
    // 0 identified, 1 hash unknown, 2 no instrument, 3 no item for the model;
    // hashOut and name as the library answers them.
    virtual int Identify(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name) = 0;
};

// Not owned; null removes it. The program installs the library's.
void SetSoundIdentifier(ISoundIdentifier* identifier);
ISoundIdentifier* GetSoundIdentifier();

// The identification through the installed identifier; the name comes back in
// Windows-1252, the bytes its hash is taken over. Without an identifier the
// sound counts as unknown: 1, the same hash and an empty name.
int IdentifyLibrarySound(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name);

}  // namespace Programs
