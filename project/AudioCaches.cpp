/*
 * Keeps access to the audio caches in the service registry, with a shared do-nothing instance as
 * fallback.
 */
#include "project/AudioCaches.h"

#include "kivo/app/Services.h"

namespace Project {

IAudioCaches& GetAudioCaches()
{
    static CNullAudioCaches standIn;
    return Kivo::TService<IAudioCaches>::GetOr(standIn);
}

void SetAudioCaches(IAudioCaches* caches)
{
    Kivo::TService<IAudioCaches>::Install(caches);
}

}  // namespace Project
