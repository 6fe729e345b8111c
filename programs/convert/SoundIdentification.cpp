/*
 * Keeps one process-wide pointer to the installed identifier and sends lookups through it.
 */
#include "programs/convert/SoundIdentification.h"

#include <atomic>

namespace Programs {

namespace {

std::atomic<ISoundIdentifier*> g_identifier{nullptr};

}  // namespace

void SetSoundIdentifier(ISoundIdentifier* identifier)
{
    g_identifier = identifier;
}

ISoundIdentifier* GetSoundIdentifier()
{
    return g_identifier;
}

int IdentifyLibrarySound(int32_t& hashOut, int32_t hash, int32_t deviceId, std::string& name)
{
    // The pointer is loaded once, so removing it between the test and the call cannot lead to a
    // null call; the object itself must outlive the call.
    ISoundIdentifier* identifier = g_identifier;
    if (!identifier) {
        hashOut = hash;
        name.clear();
        return 1;
    }
    return identifier->Identify(hashOut, hash, deviceId, name);
}

}  // namespace Programs
