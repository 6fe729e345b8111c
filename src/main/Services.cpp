#include "src/main/Services.h"

#include "audio/Pitch.h"
#include "audio/ProjectAudio.h"
#include "import/AudioFileProbe.h"
#include "kivo/product/ProductFactory.h"
#include "project/AudioCaches.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/Limits.h"
#include "src/main/AppVersion.h"

namespace {
NAudio::CProjectAudioCaches& AudioCaches()
{
    static NAudio::CProjectAudioCaches caches;
    return caches;
}
}  // namespace

void InstallServices()
{
    SetAppIdentity({VaskApp::kAppName, VaskApp::kVersion, VaskApp::kBuild});
    CreateLimits();
    InstallAudioFileProbe();
    NAudio::InstallPitchEstimator();
    Project::SetAudioCaches(&AudioCaches());
    // The plain "Generic" product is current until an instrument connects.
    Kivo::Product::GetCurrentProduct();
}

void RemoveServices()
{
    Project::SetAudioCaches(nullptr);
    DeleteLimits();
}
