#include "src/main/Services.h"

#include <memory>

#include "audio/MediaBufferCache.h"
#include "audio/Pitch.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "import/AudioFileProbe.h"
#include "kivo/app/Clock.h"
#include "kivo/app/DocumentOpener.h"
#include "kivo/app/Services.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/ui/DlgBackupContents.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "project/AudioCaches.h"
#include "project/FocusState.h"
#include "project/StrokeWarnings.h"
#include "project/System.h"
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/Limits.h"
#include "src/main/Environment.h"

namespace {

// The program's own implementations of the registry's services; made by InstallServices.
struct SProgramServices {
    Kivo::CWxClock m_clock;
    Kivo::CWxUserPrompt m_prompt;
    NAudio::CProjectAudioCaches m_audioCaches;
    NAudio::CMediaBufferCache m_mediaBuffers;
    NAudio::CThumbFileCache m_thumbFiles;
    Kivo::Product::CProductFactory m_products;
    // The file manager's local-file services with backup meta documents read.
    Kivo::FileManager::Feature::CFeatureLocalFileServices m_localFiles;
    Kivo::CXdgDocumentOpener m_documents;
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    // Makes nothing while the protocol manager's feature mask is 0.
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::FileManager::Feature::CWxFeatureDialogs m_featureDialogs;
    NAudio::CFftPitchEstimator m_pitch;
    Kivo::Transcode::CSampleFilePeek m_samplePeek;
    Kivo::USB::CLibusbProvider m_usb;
    // Only when the environment asks for it; otherwise the audio system uses the sound card.
    std::unique_ptr<Kivo::Audio::IAudioBackend> m_nullAudio;
    Project::CSystem m_system;
    Project::CFocusState m_focusState;
    Project::CUndoManager m_undo;
    Project::CStrokeWarnings m_strokeWarnings;
    Project::CZoneClipboard m_zoneClipboard;
    // Made once the clock is installed: its renderer takes a timer from it.
    std::unique_ptr<NAudio::CStrokeCache> m_strokes;
};

std::unique_ptr<SProgramServices> g_services;

// Fills the slot unless something is installed there already (see Services.h).
template <class T>
void Provide(T* service)
{
    if (!Kivo::TService<T>::Get())
        Kivo::TService<T>::Install(service);
}

// Empties the slot if it still holds service.
template <class T>
void Withdraw(T* service)
{
    if (service && Kivo::TService<T>::Get() == service)
        Kivo::TService<T>::Install(nullptr);
}

// The endpoint's text lives as long as the process may ask for it.
void SetLibraryEndpoint(const std::string& url)
{
    static std::string endpoint;
    if (url.empty())
        return;
    endpoint = url;
    Kivo::SoundLibrary::SetDefaultEndpoint(endpoint.c_str());
}

}  // namespace

void InstallServices(const Kivo::CAppIdentity& identity, const SEnvironmentSettings& environment)
{
    g_services = std::make_unique<SProgramServices>();
    SProgramServices& s = *g_services;
    SetLibraryEndpoint(environment.libraryUrl);
    if (environment.nullAudio)
        s.m_nullAudio = std::make_unique<Kivo::Audio::CNullBackend>();
    Provide<Kivo::Audio::IAudioBackend>(s.m_nullAudio.get());
    Provide<Kivo::USB::IBackendProvider>(&s.m_usb);
    Provide<Kivo::IClock>(&s.m_clock);
    Provide<Kivo::IUserPrompt>(&s.m_prompt);
    Provide<Kivo::IDocumentOpener>(&s.m_documents);
    SetAppIdentity(&identity);
    CreateLimits();
    InstallAudioFileProbe();
    Provide<NAudio::CMediaBufferCache>(&s.m_mediaBuffers);
    Provide<NAudio::CThumbFileCache>(&s.m_thumbFiles);
    s.m_strokes = std::make_unique<NAudio::CStrokeCache>();
    Provide<NAudio::CStrokeCache>(s.m_strokes.get());
    Project::SetAudioCaches(&s.m_audioCaches);
    Provide<Project::CSystem>(&s.m_system);
    Provide<Project::CFocusState>(&s.m_focusState);
    Provide<Project::CUndoManager>(&s.m_undo);
    Provide<Project::CStrokeWarnings>(&s.m_strokeWarnings);
    Provide<Project::CZoneClipboard>(&s.m_zoneClipboard);
    Provide<Kivo::Product::CProductFactory>(&s.m_products);
    // Local files opened before any connection use the current product's converter too.
    Kivo::FileStream::SetCurrentConverterProvider(&Kivo::Product::GetCurrentProductConverter);
    Provide<IPitchEstimator>(&s.m_pitch);
    Kivo::Product::SetSampleFilePeek(&s.m_samplePeek);
    Kivo::Product::SetLocalFileServices(&s.m_localFiles);
    Provide<Kivo::ProtocolManager::IFileManagerFactory>(&s.m_fileManagers);
    Provide<Kivo::ProtocolManager::IFeatureFactory>(&s.m_features);
    Provide<Kivo::FileManager::Feature::IFeatureDialogs>(&s.m_featureDialogs);
    // The plain "Generic" product is current until an instrument connects.
    Kivo::Product::GetCurrentProduct();
}

void RemoveServices()
{
    if (!g_services)
        return;
    Withdraw<Kivo::FileManager::Feature::IFeatureDialogs>(&g_services->m_featureDialogs);
    Withdraw<Kivo::ProtocolManager::IFeatureFactory>(&g_services->m_features);
    Withdraw<Kivo::ProtocolManager::IFileManagerFactory>(&g_services->m_fileManagers);
    Kivo::Product::SetSampleFilePeek(nullptr);
    Kivo::Product::SetLocalFileServices(nullptr);
    Withdraw<IPitchEstimator>(&g_services->m_pitch);
    Kivo::FileStream::SetCurrentConverterProvider(nullptr);
    Withdraw<Kivo::Product::CProductFactory>(&g_services->m_products);
    Withdraw<Project::CZoneClipboard>(&g_services->m_zoneClipboard);
    Withdraw<Project::CStrokeWarnings>(&g_services->m_strokeWarnings);
    Withdraw<Project::CUndoManager>(&g_services->m_undo);
    Withdraw<Project::CFocusState>(&g_services->m_focusState);
    Withdraw<Project::CSystem>(&g_services->m_system);
    Project::SetAudioCaches(nullptr);
    Withdraw<NAudio::CStrokeCache>(g_services->m_strokes.get());
    Withdraw<NAudio::CThumbFileCache>(&g_services->m_thumbFiles);
    Withdraw<NAudio::CMediaBufferCache>(&g_services->m_mediaBuffers);
    Project::SetAudioFileProbe(nullptr);
    DeleteLimits();
    SetAppIdentity(nullptr);
    Withdraw<Kivo::IDocumentOpener>(&g_services->m_documents);
    Withdraw<Kivo::IUserPrompt>(&g_services->m_prompt);
    Withdraw<Kivo::IClock>(&g_services->m_clock);
    Withdraw<Kivo::USB::IBackendProvider>(&g_services->m_usb);
    // The audio system goes while its backend still lives.
    Kivo::Audio::CAudioSystem::Drop();
    Withdraw<Kivo::Audio::IAudioBackend>(g_services->m_nullAudio.get());
    g_services.reset();
}
