#include "src/main/Services.h"

#include <memory>

#include "audio/MediaBufferCache.h"
#include "audio/Pitch.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "import/AudioFileProbe.h"
#include "kivo/app/Clock.h"
#include "kivo/app/Services.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "kivo/filemanager/LocalFileServices.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "project/AudioCaches.h"
#include "project/FocusState.h"
#include "project/StrokeWarnings.h"
#include "project/System.h"
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/Limits.h"

namespace {

// The program's own implementations of the registry's services; made by InstallServices.
struct SProgramServices {
    Kivo::CWxClock m_clock;
    Kivo::CWxUserPrompt m_prompt;
    NAudio::CProjectAudioCaches m_audioCaches;
    NAudio::CMediaBufferCache m_mediaBuffers;
    NAudio::CThumbFileCache m_thumbFiles;
    Kivo::Product::CProductFactory m_products;
    Kivo::FileManager::CLocalFileServices m_localFiles;
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    NAudio::CFftPitchEstimator m_pitch;
    Kivo::Transcode::CSampleFilePeek m_samplePeek;
    Project::CSystem m_system;
    Project::CFocusState m_focusState;
    // Made once the clock is installed: its renderer takes a timer from it.
    std::unique_ptr<NAudio::CStrokeCache> m_strokes;
};

std::unique_ptr<SProgramServices> g_services;

}  // namespace

void InstallServices(const Kivo::CAppIdentity& identity)
{
    g_services = std::make_unique<SProgramServices>();
    SProgramServices& s = *g_services;
    Kivo::TService<Kivo::IClock>::Install(&s.m_clock);
    Kivo::TService<Kivo::IUserPrompt>::Install(&s.m_prompt);
    SetAppIdentity(&identity);
    CreateLimits();
    InstallAudioFileProbe();
    Kivo::TService<NAudio::CMediaBufferCache>::Install(&s.m_mediaBuffers);
    Kivo::TService<NAudio::CThumbFileCache>::Install(&s.m_thumbFiles);
    s.m_strokes = std::make_unique<NAudio::CStrokeCache>();
    Kivo::TService<NAudio::CStrokeCache>::Install(s.m_strokes.get());
    Project::SetAudioCaches(&s.m_audioCaches);
    Kivo::TService<Project::CSystem>::Install(&s.m_system);
    Kivo::TService<Project::CFocusState>::Install(&s.m_focusState);
    Project::CUndoManager::Create();
    Project::CStrokeWarnings::Create();
    Project::CZoneClipboard::Create();
    Kivo::TService<Kivo::Product::CProductFactory>::Install(&s.m_products);
    // Local files opened before any connection use the current product's converter too.
    Kivo::FileStream::SetCurrentConverterProvider(&Kivo::Product::GetCurrentProductConverter);
    Kivo::TService<IPitchEstimator>::Install(&s.m_pitch);
    Kivo::Product::SetSampleFilePeek(&s.m_samplePeek);
    Kivo::Product::SetLocalFileServices(&s.m_localFiles);
    Kivo::TService<Kivo::ProtocolManager::IFileManagerFactory>::Install(&s.m_fileManagers);
    // The plain "Generic" product is current until an instrument connects.
    Kivo::Product::GetCurrentProduct();
}

void RemoveServices()
{
    Kivo::TService<Kivo::ProtocolManager::IFileManagerFactory>::Install(nullptr);
    Kivo::Product::SetSampleFilePeek(nullptr);
    Kivo::Product::SetLocalFileServices(nullptr);
    Kivo::TService<IPitchEstimator>::Install(nullptr);
    Kivo::FileStream::SetCurrentConverterProvider(nullptr);
    Kivo::TService<Kivo::Product::CProductFactory>::Install(nullptr);
    Project::CZoneClipboard::Destroy();
    Project::CStrokeWarnings::Destroy();
    Project::CUndoManager::Destroy();
    Kivo::TService<Project::CFocusState>::Install(nullptr);
    Kivo::TService<Project::CSystem>::Install(nullptr);
    Project::SetAudioCaches(nullptr);
    Kivo::TService<NAudio::CStrokeCache>::Install(nullptr);
    Kivo::TService<NAudio::CThumbFileCache>::Install(nullptr);
    Kivo::TService<NAudio::CMediaBufferCache>::Install(nullptr);
    Project::SetAudioFileProbe(nullptr);
    DeleteLimits();
    SetAppIdentity(nullptr);
    Kivo::TService<Kivo::IUserPrompt>::Install(nullptr);
    Kivo::TService<Kivo::IClock>::Install(nullptr);
    g_services.reset();
}
