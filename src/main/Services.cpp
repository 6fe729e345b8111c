/*
 * Builds the program's implementations of the services that other modules look up, registers them,
 * and takes them back in a controlled order at the end. InstallServices creates one heap object
 * that holds most of them and registers the addresses of its members, so that object has to
 * outlive the registrations. Settings come separately through InstallSettings, which can swap them
 * while the rest stays installed. Resetting the owning pointer runs SProgramServicesRemover, which
 * withdraws the services, drops the audio system and then deletes the object. The two adapter
 * classes at the top forward questions from the project and widget code to the application.
 */
#include "src/main/Services.h"

#include <memory>

#include "audio/MediaBufferCache.h"
#include "audio/Pitch.h"
#include "audio/PitchCache.h"
#include "audio/ProjectAudio.h"
#include "import/AudioFileProbe.h"
#include <wx/cshelp.h>

#include "kivo/app/AudioSettings.h"
#include "kivo/app/Clock.h"
#include "kivo/app/DocumentOpener.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ProjectSettings.h"
#include "kivo/app/Services.h"
#include "kivo/app/ui/WxClipboard.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/filemanager/feature/dialogs/FeatureDialogs.h"
#include "kivo/filemanager/feature/ProgramConversion.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/ui/DlgBackupContents.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/Services.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/protocolmanager/ui/WxTextMeasurer.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "kivo/transcode/SampleFilePeek.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "programs/convert/frontend/ProgramConverter.h"
#include "programs/convert/frontend/ProgramFileWriter.h"
#include "project/AudioCaches.h"
#include "project/FocusState.h"
#include "project/StrokeWarnings.h"
#include "project/System.h"
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "project/ui/WxAppShell.h"
#include "keyboard/EngineHome.h"
#include "keyboard/ui/ToolkitPaint.h"
#include "src/main/RecentFiles.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/globalprogress/ProgressStack.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/Environment.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/View.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "widgets/KeyState.h"
#include "widgets/PopupMenu.h"
#include "src/framework/instrument/ui/DlgDelete.h"
#include "widgets/Tooltip.h"

namespace {

// The project manager's shell services as the application answers them: its temporary
// folder test and its busy cursor.
class CProgramShell : public Project::CWxAppShell {
public:
    // The callback passes a path from the base class to the recent list. It looks the list up on
    // each call, so the shell can be made before the list exists and can outlast it; with no list
    // the path is simply not recorded.
    explicit CProgramShell(CApp& app)
        : Project::CWxAppShell(wxString(),
                               [](const wxString& path) {
                                   if (CRecentFiles* recent = GetRecentFiles())
                                       recent->AddFile(path);
                               }),
          m_app(app)
    {
    }
    // An application without a temporary folder answers with an empty string, and GetTempFolder is
    // not called on it.
    wxString GetTempFolder() const override { return m_app.HasTempFolder() ? m_app.GetTempFolder() : wxString(); }
    bool IsInTempFolder(const wxString& path) const override { return m_app.IsInTempFolder(path); }
    void SetCursorIdle(bool idle) override { m_app.SetCursorIdle(idle); }
    bool IsCursorIdle() const override { return m_app.IsCursorIdle(); }

private:
    // Held by reference and not owned, so the application must outlive the shell.
    CApp& m_app;
};

// What the widgets ask of the application.
class CProgramGuiHost : public Kivo::IGuiHost {
public:
    explicit CProgramGuiHost(CApp& app) : m_app(app) {}
    double GetScaleFactor() const override { return m_app.GetScaleFactor(); }
    void FocusCurrentTab() override { m_app.FocusCurrentTab(); }
    // The settings are fetched from the application on each call and not kept, so a change of
    // settings takes effect at once. While there are none, the answer is the default host's
    // constant, as for the threshold below.
    int GetRecordTrig() const override
    {
        const CSettings* settings = m_app.GetSettings();
        return settings ? settings->GetRecordTrig() : Kivo::CDefaultGuiHost::kDefaultRecordTrig;
    }
    float GetRecordThreshold() const override
    {
        const CSettings* settings = m_app.GetSettings();
        return settings ? settings->GetRecordThreshold()
                        : static_cast<float>(Kivo::CDefaultGuiHost::kDefaultRecordThreshold);
    }
    // Without settings the new value is dropped, and GetRecordTrig goes on returning the default.
    void SetRecordTrig(int trig) override
    {
        if (CSettings* settings = m_app.GetSettings())
            settings->SetRecordTrig(trig);
    }
    void SetRecordThreshold(float threshold) override
    {
        if (CSettings* settings = m_app.GetSettings())
            settings->SetRecordThreshold(threshold);
    }
    bool GetToolTipEnable() const override
    {
        const CSettings* settings = m_app.GetSettings();
        // Tooltips count as enabled until settings say otherwise.
        return settings ? settings->GetToolTipEnable() : true;
    }
    void SetToolTipEnable(bool enable) override
    {
        if (CSettings* settings = m_app.GetSettings())
            settings->SetToolTipEnable(enable);
    }
    wxWindow* GetMainView() const override;
    void StartRelayoutTimer() override { m_app.StartRelayoutTimer(); }
    bool CheckMenuItem(const wxString& menu, const wxString& label, bool check) override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        // The result is false without a main frame; otherwise it is whatever the frame returns.
        return frame && frame->CheckMenuItem(menu, label, check);
    }
    void SkipNextUndo() override
    {
        // The undo manager is looked up through its own Get, which can return null, for example
        // before InstallServices has provided it; the request then has no effect.
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->SkipNext();
    }
    void ResetUndo() override
    {
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->Reset();
    }
    const wxMenu* GetRecentProjectsMenu() const override
    {
        const CRecentFiles* recent = GetRecentFiles();
        // The menu belongs to the recent list, so the pointer is good only until
        // DestroyFileHistory. It is null while there is no list.
        return recent ? recent->GetMenu() : nullptr;
    }

private:
    CApp& m_app;
};

}  // namespace

// The program's own implementations of the registry's services; made by InstallServices.
struct SProgramServices {
    // Other code reaches these members by the addresses given to the registry, so the object must
    // not be copied or moved once they are provided. Members are destroyed in reverse order of
    // declaration: m_keyboardEngines goes first and m_clock last. Keep that in mind when adding a
    // member that uses another.
    Kivo::CWxClock m_clock;
    Kivo::CWxUserPrompt m_prompt;
    NAudio::CProjectAudioCaches m_audioCaches;
    NAudio::CMediaBufferCache m_mediaBuffers;
    Kivo::Product::CProductFactory m_products;
    Kivo::FileManager::View::CSelectionDependencies m_selectionDependencies;
    // The file manager's local-file services with backup meta documents read.
    Kivo::FileManager::Feature::CFeatureLocalFileServices m_localFiles;
    Kivo::CXdgDocumentOpener m_documents;
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    // Makes nothing while the protocol manager's feature mask is 0.
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::FileManager::Feature::CWxAllFeatureDialogs m_featureDialogs;
    CDlgDeleteFactory m_deleteDialogs;
    NAudio::CFftPitchEstimator m_pitch;
    NAudio::CPitchCache m_pitchCache;
    Programs::programConverter::CProgramConverter m_converter;
    Kivo::Transcode::CSampleFilePeek m_samplePeek;
    Kivo::USB::CLibusbProvider m_usb;
    Widgets::CWxKeyState m_keyState;
    Kbd::CWxTopWindowHeight m_topWindow;
    Widgets::CWxPopupMenu m_popupMenu;
    Tooltip::CWxPointer m_pointer;
    Kivo::CWxClipboard m_clipboard;
    Kivo::ProtocolManager::CWxTextMeasurer m_textMeasurer;
    Plot::CDcTextMeasure m_plotTextMeasure;
    wxSimpleHelpProvider* m_helpProvider = nullptr;  // owned by the toolkit while installed
    // These two need the application, so InstallServices makes them there and not together with
    // the struct.
    std::unique_ptr<CProgramShell> m_shell;
    std::unique_ptr<CProgramGuiHost> m_guiHost;
    // Only when the environment asks for it; otherwise the audio system uses the sound card.
    std::unique_ptr<Kivo::Audio::CNullBackend> m_nullAudio;
    // Installed only when the environment names another sound-library endpoint.
    Kivo::SoundLibrary::SLibraryEndpoint m_libraryEndpoint;
    Project::CSystem m_system;
    Project::CFocusState m_focusState;
    Project::CUndoManager m_undo;
    Project::CStrokeWarnings m_strokeWarnings;
    Project::CZoneClipboard m_zoneClipboard;
    // Not owned. It is remembered so that InstallSettings can withdraw the same pointer it
    // provided earlier.
    CSettings* m_settings = nullptr;  // the application's
    // The main frame's progress and the main view's keyboard engine; both windows go first.
    Progress::CProgressStack m_progress;
    Kbd::CEngineHome m_keyboardEngines;
};

wxWindow* CProgramGuiHost::GetMainView() const { return m_app.GetView(); }

TProgramServices InstallServices(CApp& app, const SEnvironmentSettings& environment)
{
    // The application is its own identity object; this reference picks out that base, and
    // SetAppIdentity below gets its address.
    const Kivo::CAppIdentity& identity = app;
    // The owning pointer takes the object at once, so an exception further down still runs the
    // remover and leaves no registered address behind.
    TProgramServices services(new SProgramServices);
    SProgramServices& s = *services;
    // With an empty URL no endpoint is provided at all. The URL is filled in before the endpoint
    // becomes visible to others.
    if (!environment.libraryUrl.empty()) {
        s.m_libraryEndpoint.url = environment.libraryUrl;
        ProvideService<const Kivo::SoundLibrary::SLibraryEndpoint>(&s.m_libraryEndpoint);
    }
    if (environment.nullAudio) {
        // Runs like a sound card: its own thread pulls the open stream's buffers at the
        // stream's rate; what is played is not kept.
        s.m_nullAudio = std::make_unique<Kivo::Audio::CNullBackend>();
        // Capture is switched off before the thread starts, so the thread does not run with
        // another setting first.
        s.m_nullAudio->SetCaptureOutput(false);
        s.m_nullAudio->StartThread(1.0);
    }
    // The pointer is null unless the environment asked for the null backend, so this line serves
    // both cases. It has to follow the block above, which creates the object.
    ProvideService<Kivo::Audio::IAudioBackend>(s.m_nullAudio.get());
    ProvideService<Kivo::USB::IBackendProvider>(&s.m_usb);
    ProvideService<Kivo::IClock>(&s.m_clock);
    ProvideService<Kivo::IUserPrompt>(&s.m_prompt);
    ProvideService<Kivo::IDocumentOpener>(&s.m_documents);
    // The identity is part of the application and not of the services, so the application must
    // live until the remover sets it back to null.
    SetAppIdentity(&identity);
    s.m_shell = std::make_unique<CProgramShell>(app);
    ProvideService<Project::IAppShell>(s.m_shell.get());
    s.m_guiHost = std::make_unique<CProgramGuiHost>(app);
    ProvideService<Kivo::IGuiHost>(s.m_guiHost.get());
    ProvideService<Widgets::IKeyState>(&s.m_keyState);
    ProvideService<Kbd::ITopWindowHeight>(&s.m_topWindow);
    ProvideService<Widgets::IPopupMenu>(&s.m_popupMenu);
    ProvideService<Tooltip::IPointer>(&s.m_pointer);
    ProvideService<Kivo::IClipboard>(&s.m_clipboard);
    ProvideService<Kivo::ProtocolManager::ITextMeasurer>(&s.m_textMeasurer);
    ProvideService<Plot::ITextMeasure>(&s.m_plotTextMeasure);
    // Keeps the help texts the buttons set.
    s.m_helpProvider = new wxSimpleHelpProvider;
    // Set installs the new provider and hands back the previous one, which the caller then owns;
    // deleting it here prevents a leak, and a null result does no harm.
    delete wxHelpProvider::Set(s.m_helpProvider);
    InstallAudioFileProbe();
    Programs::programConverter::InstallProgramFileWriter();
    ProvideService<NAudio::CMediaBufferCache>(&s.m_mediaBuffers);
    // The audio caches go through a plain setter and not through ProvideService, so the remover
    // has to clear them with null. The same holds for the converter provider, the sample peek and
    // the local-file services below.
    Project::SetAudioCaches(&s.m_audioCaches);
    ProvideService<Project::CSystem>(&s.m_system);
    ProvideService<Progress::CProgressStack>(&s.m_progress);
    ProvideService<Kbd::CEngineHome>(&s.m_keyboardEngines);
    ProvideService<Project::CFocusState>(&s.m_focusState);
    ProvideService<Project::CUndoManager>(&s.m_undo);
    ProvideService<Project::CStrokeWarnings>(&s.m_strokeWarnings);
    ProvideService<Project::CZoneClipboard>(&s.m_zoneClipboard);
    ProvideService<Kivo::Product::CProductFactory>(&s.m_products);
    ProvideService<Kivo::FileManager::View::CSelectionDependencies>(&s.m_selectionDependencies);
    // Local files opened before any connection use the current product's converter too.
    Kivo::FileStream::SetCurrentConverterProvider(&Kivo::Product::GetCurrentProductConverter);
    ProvideService<IPitchEstimator>(&s.m_pitch);
    ProvideService<NAudio::CPitchCache>(&s.m_pitchCache);
    Kivo::Product::SetSampleFilePeek(&s.m_samplePeek);
    Kivo::Product::SetLocalFileServices(&s.m_localFiles);
    ProvideService<Kivo::ProtocolManager::IFileManagerFactory>(&s.m_fileManagers);
    ProvideService<Kivo::ProtocolManager::IFeatureFactory>(&s.m_features);
    ProvideService<Kivo::FileManager::Feature::IFeatureDialogs>(&s.m_featureDialogs);
    ProvideService<IDeleteDialogFactory>(&s.m_deleteDialogs);
    ProvideService<Programs::programConverter::CProgramConverter>(&s.m_converter);
    // This adapter and the next two come from functions in the converter module and are not
    // members of the struct. The remover calls the same functions again to name them when it
    // withdraws them.
    ProvideService<Kivo::FileManager::Feature::IProgramConversion>(&Programs::programConverter::GetDownloadConversion());
    ProvideService<Kivo::FileManager::Feature::IConversionSummary>(&Programs::programConverter::GetConversionSummary());
    // The download chooser also offers the older programs the converter takes.
    ProvideService<Kivo::FileManager::Util::ISourceExtensions>(&Programs::programConverter::GetSourceExtensionsAdapter());
    // The plain "Generic" product is current until an instrument connects.
    Kivo::Product::GetCurrentProduct();
    // Ownership moves to the caller, but the object stays where it is on the heap, so the
    // registered addresses remain valid.
    return services;
}

// Replaces the settings behind both interfaces; null leaves none installed. The caller keeps
// ownership and must keep the settings alive until they are replaced or the services are removed.
void InstallSettings(SProgramServices& services, CSettings* settings)
{
    // The old pointer is withdrawn before m_settings is overwritten, since that member is the
    // record of what was provided. Going from A to B withdraws A under both interfaces and then
    // provides B under both.
    WithdrawService<Kivo::IProjectSettings>(services.m_settings);
    WithdrawService<Kivo::IAudioSettings>(services.m_settings);
    services.m_settings = settings;
    ProvideService<Kivo::IProjectSettings>(settings);
    ProvideService<Kivo::IAudioSettings>(settings);
}

// The reset runs the remover below and leaves the caller's pointer empty, so a second call does
// nothing.
void RemoveServices(TProgramServices& services) { services.reset(); }

// Takes down what InstallServices set up, broadly from the last service to the first, while the
// members are all still alive. A service added there needs its counterpart here, or the registry
// would keep an address inside the deleted object.
void SProgramServicesRemover::operator()(SProgramServices* services) const
{
    if (!services)
        return;
    SProgramServices& s = *services;
    // The settings go first, through the same path as a swap: the current pointer is withdrawn
    // under both interfaces and null takes its place.
    InstallSettings(s, nullptr);
    // Each withdrawal names the same interface and the same address as the matching call in
    // InstallServices.
    WithdrawService<Kivo::FileManager::Feature::IFeatureDialogs>(&s.m_featureDialogs);
    WithdrawService<IDeleteDialogFactory>(&s.m_deleteDialogs);
    WithdrawService<Kivo::FileManager::Feature::IProgramConversion>(
        &Programs::programConverter::GetDownloadConversion());
    WithdrawService<Kivo::FileManager::Feature::IConversionSummary>(
        &Programs::programConverter::GetConversionSummary());
    WithdrawService<Kivo::ProtocolManager::IFeatureFactory>(&s.m_features);
    WithdrawService<Kivo::ProtocolManager::IFileManagerFactory>(&s.m_fileManagers);
    WithdrawService<Kivo::FileManager::Util::ISourceExtensions>(&Programs::programConverter::GetSourceExtensionsAdapter());
    WithdrawService<Programs::programConverter::CProgramConverter>(&s.m_converter);
    // Set through plain setters, these two are cleared with null before the members they point to
    // are destroyed.
    Kivo::Product::SetSampleFilePeek(nullptr);
    Kivo::Product::SetLocalFileServices(nullptr);
    WithdrawService<NAudio::CPitchCache>(&s.m_pitchCache);
    WithdrawService<IPitchEstimator>(&s.m_pitch);
    // Undoes the function pointer set at installation, ahead of withdrawing the product factory.
    Kivo::FileStream::SetCurrentConverterProvider(nullptr);
    WithdrawService<Kivo::FileManager::View::CSelectionDependencies>(&s.m_selectionDependencies);
    WithdrawService<Kivo::Product::CProductFactory>(&s.m_products);
    WithdrawService<Project::CZoneClipboard>(&s.m_zoneClipboard);
    WithdrawService<Project::CStrokeWarnings>(&s.m_strokeWarnings);
    WithdrawService<Project::CUndoManager>(&s.m_undo);
    WithdrawService<Project::CFocusState>(&s.m_focusState);
    WithdrawService<Kbd::CEngineHome>(&s.m_keyboardEngines);
    WithdrawService<Progress::CProgressStack>(&s.m_progress);
    WithdrawService<Project::CSystem>(&s.m_system);
    // The caches are members of this object, so the project code must let go of them before the
    // delete at the end.
    Project::SetAudioCaches(nullptr);
    WithdrawService<NAudio::CMediaBufferCache>(&s.m_mediaBuffers);
    // Clears the audio file probe so that it is not used once the services are gone.
    Project::SetAudioFileProbe(nullptr);
    // Another provider may have been set since, and that one is not ours to delete. If ours is
    // still installed, Set hands it back and it is deleted here.
    if (wxHelpProvider::Get() == s.m_helpProvider)
        delete wxHelpProvider::Set(nullptr);
    // The provider is deleted or no longer ours by now, so the pointer is not kept.
    s.m_helpProvider = nullptr;
    WithdrawService<Plot::ITextMeasure>(&s.m_plotTextMeasure);
    WithdrawService<Kivo::ProtocolManager::ITextMeasurer>(&s.m_textMeasurer);
    WithdrawService<Kivo::IClipboard>(&s.m_clipboard);
    WithdrawService<Tooltip::IPointer>(&s.m_pointer);
    WithdrawService<Widgets::IPopupMenu>(&s.m_popupMenu);
    WithdrawService<Widgets::IKeyState>(&s.m_keyState);
    WithdrawService<Kbd::ITopWindowHeight>(&s.m_topWindow);
    // The host and the shell are withdrawn while their unique_ptrs still hold them; the objects
    // themselves are destroyed with the struct.
    WithdrawService<Kivo::IGuiHost>(s.m_guiHost.get());
    WithdrawService<Project::IAppShell>(s.m_shell.get());
    SetAppIdentity(nullptr);
    WithdrawService<Kivo::IDocumentOpener>(&s.m_documents);
    WithdrawService<Kivo::IUserPrompt>(&s.m_prompt);
    WithdrawService<Kivo::IClock>(&s.m_clock);
    WithdrawService<Kivo::USB::IBackendProvider>(&s.m_usb);
    WithdrawService<const Kivo::SoundLibrary::SLibraryEndpoint>(&s.m_libraryEndpoint);
    // The null backend's thread ends before the audio system and its streams go.
    if (s.m_nullAudio)
        s.m_nullAudio->StopThread();
    // The audio system goes while its backend still lives.
    Kivo::Audio::CAudioSystem::Drop();
    // The backend is withdrawn after the audio system has been dropped, and its object lives on
    // until the delete below. As at installation, the pointer is null when no null backend was
    // made.
    WithdrawService<Kivo::Audio::IAudioBackend>(s.m_nullAudio.get());
    // Must stay last: s refers to this object, and the withdrawals above take addresses inside it.
    delete services;
}
