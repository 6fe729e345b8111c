/*
 * Feeds the embedded layouts to the toolkit from macro lists: one generates a loader function per
 * document, the other a table pairing each loader with its name. RegisterLayouts walks that table,
 * and each loader hands its document name to LoadLayoutDocument, which publishes the resources as
 * memory files and has wxXmlResource load the result. The state they share belongs to the toolkit:
 * the memory file table and the global wxXmlResource.
 */
#include "widgets/LayoutRegistration.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/xrc/xmlres.h>

#include "resources/Resources.h"
#include "widgets/PnlCustomBase.h"
#include "widgets/WidgetBaseXmlHandler.h"
#include "widgets/logic/Layouts.h"

namespace Widgets {

namespace {

// Adds a file once: a second registration of the same name would be an error of the toolkit.
class CMemoryFiles : public wxMemoryFSHandler {
public:
    // The name table m_Hash is a protected static of the toolkit's handler, reached here by
    // deriving from it; no instance is needed. For a name already present, the first data stays.
    static void AddOnce(const wxString& name, const void* data, size_t size)
    {
        if (m_Hash.find(name) == m_Hash.end())
            wxMemoryFSHandler::AddFile(name, data, size);
    }
};

void AddResource(const std::string& stored, const std::string& resourceName)
{
    const Resources::SResource* resource = Resources::Find(resourceName);
    if (resource != nullptr)
        CMemoryFiles::AddOnce(wxString::FromUTF8(CLayoutNames::kFolder + stored), resource->m_data, resource->m_size);
}

const SLayoutDocument* FindDocument(const std::string& name)
{
    for (const SLayoutDocument& document : LayoutDocuments())
        if (document.m_document == name)
            return &document;
    return nullptr;
}

void LoadLayoutDocument(const std::string& name)
{
    // Must come first: Load below can open a memory: address only once a handler for it is
    // installed.
    EnsureMemoryFileSystem();
    const SLayoutDocument* document = FindDocument(name);
    if (document == nullptr)
        return;
    for (const SLayoutImage& image : document->m_images)
        AddResource(CLayoutNames::StoredImage(name, image.m_name), image.m_resource);
    // The document has to be in memory under this stored name before Load, which reaches it by the
    // same name behind the memory: prefix and folder.
    const std::string stored = CLayoutNames::StoredDocument(name);
    AddResource(stored, CLayoutNames::DocumentResource(name));
    wxXmlResource::Get()->Load(wxString::FromUTF8(std::string(CLayoutNames::kMemoryPrefix) + CLayoutNames::kFolder + stored));
}

}  // namespace

void EnsureMemoryFileSystem()
{
    // AddFile works without a handler, but OpenFile succeeds only with one, so opening the probe
    // tells whether memory: is already served. The probe is removed either way, as the next loader
    // adds it again under the same name.
    const wxString probe = wxString(CLayoutNames::kFolder) + wxS("dummy_file");
    wxMemoryFSHandler::AddFile(probe, wxString(wxS("dummy one")));
    wxFileSystem fileSystem;
    wxFSFile* opened = fileSystem.OpenFile(CLayoutNames::kMemoryPrefix + probe, wxFS_READ);
    wxMemoryFSHandler::RemoveFile(probe);
    // The caller owns an opened file; an added handler belongs to wxFileSystem.
    if (opened != nullptr)
        delete opened;
    else
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
}

// For resVREqView this defines InitXmlResource_resVREqView(), which calls
// LoadLayoutDocument("resVREqView").
#define VASK_LAYOUT_LOADER(document) \
    void InitXmlResource_##document() { LoadLayoutDocument(#document); }

VASK_LAYOUT_LOADER(resVRPnlGraphXAxisManager)
VASK_LAYOUT_LOADER(resVRPnlGraphYAxisManager)
VASK_LAYOUT_LOADER(resVREncodeView)
VASK_LAYOUT_LOADER(resVREqView)
VASK_LAYOUT_LOADER(resVRGlobalProgress)
VASK_LAYOUT_LOADER(resVRImportView)
VASK_LAYOUT_LOADER(resVRMapView)
VASK_LAYOUT_LOADER(resVRPnlWaveGraph)
VASK_LAYOUT_LOADER(resVRView)
VASK_LAYOUT_LOADER(resVRWaveViewStart)
VASK_LAYOUT_LOADER(resVRWaveViewStart2nd)
VASK_LAYOUT_LOADER(resVRWaveViewLoop)
VASK_LAYOUT_LOADER(resVRPnlAudioDialog)
VASK_LAYOUT_LOADER(resVRPnlConfigDialog)
VASK_LAYOUT_LOADER(resVRPnlMultiSample)
VASK_LAYOUT_LOADER(resVRPnlSmartImport)
VASK_LAYOUT_LOADER(respnlSynth)
VASK_LAYOUT_LOADER(resVRSimple)
VASK_LAYOUT_LOADER(resVRTopPanel)
VASK_LAYOUT_LOADER(resVRPnlSampLibStyle)
VASK_LAYOUT_LOADER(resVRPnlUSBDeviceList)
VASK_LAYOUT_LOADER(resMainFrame)

#undef VASK_LAYOUT_LOADER

const std::vector<SStartupStep>& LayoutStartupSteps()
{
#define VASK_STEP(document) {"InitXmlResource_" #document, &InitXmlResource_##document}
    // Lambdas without captures convert to the plain function pointer m_run. wxXmlResource takes
    // ownership of the handlers, which may follow the loaders because they act only when objects
    // are created from a layout.
    static const std::vector<SStartupStep> steps = {
        VASK_STEP(resVRPnlGraphXAxisManager), VASK_STEP(resVRPnlGraphYAxisManager), VASK_STEP(resVREncodeView),
        VASK_STEP(resVREqView),               VASK_STEP(resVRGlobalProgress),       VASK_STEP(resVRImportView),
        VASK_STEP(resVRMapView),              VASK_STEP(resVRPnlWaveGraph),         VASK_STEP(resVRView),
        VASK_STEP(resVRWaveViewStart),        VASK_STEP(resVRWaveViewStart2nd),     VASK_STEP(resVRWaveViewLoop),
        VASK_STEP(resVRPnlAudioDialog),       VASK_STEP(resVRPnlConfigDialog),      VASK_STEP(resVRPnlMultiSample),
        VASK_STEP(resVRPnlSmartImport),       VASK_STEP(respnlSynth),               VASK_STEP(resVRSimple),
        VASK_STEP(resVRTopPanel),             VASK_STEP(resVRPnlSampLibStyle),      VASK_STEP(resVRPnlUSBDeviceList),
        VASK_STEP(resMainFrame),
        {"CPnlCustomBaseXmlHandler", [] { wxXmlResource::Get()->AddHandler(new CPnlCustomBaseXmlHandler); }},
        {"CWidgetBaseXmlHandler", [] { wxXmlResource::Get()->AddHandler(new CWidgetBaseXmlHandler); }},
    };
#undef VASK_STEP
    return steps;
}

void RegisterLayouts()
{
    // The documents are compiled in and never change: without this every Load would check
    // each document loaded before it for changes.
    wxXmlResource* resources = wxXmlResource::Get();
    resources->SetFlags(resources->GetFlags() | wxXRC_NO_RELOADING);
    for (const SStartupStep& step : LayoutStartupSteps())
        step.m_run();
}

}  // namespace Widgets
