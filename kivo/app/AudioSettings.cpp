/*
 * Looks the service up on each call; only the in-memory fallback is static.
 */
#include "kivo/app/AudioSettings.h"

#include "kivo/app/Services.h"

namespace Kivo {

IAudioSettings& GetAudioSettings()
{
    static CMemoryAudioSettings standIn;
    return TService<IAudioSettings>::GetOr(standIn);
}

}  // namespace Kivo
