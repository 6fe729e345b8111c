#include "project/AudioCaches.h"

namespace Project {

namespace {

CNullAudioCaches& NullCaches()
{
    static CNullAudioCaches instance;
    return instance;
}

IAudioCaches* g_caches = nullptr;

}  // namespace

IAudioCaches& GetAudioCaches()
{
    return g_caches ? *g_caches : NullCaches();
}

void SetAudioCaches(IAudioCaches* caches)
{
    g_caches = caches;
}

}  // namespace Project
