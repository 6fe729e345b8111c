#pragma once
// Registration of the embedded layout documents at start-up. Each loader puts its
// document's images and then the document into the toolkit's memory file system and loads
// the document into wxXmlResource; RegisterLayouts calls the 22 loaders in their order,
// then adds the panel and widget layout handlers. The application calls it once, after
// the framework's OnInit and before the settings and the theme. GUI thread.
#include <string>
#include <vector>

namespace Widgets {

void InitXmlResource_resVRPnlGraphXAxisManager();
void InitXmlResource_resVRPnlGraphYAxisManager();
void InitXmlResource_resVREncodeView();
void InitXmlResource_resVREqView();
void InitXmlResource_resVRGlobalProgress();
void InitXmlResource_resVRImportView();
void InitXmlResource_resVRMapView();
void InitXmlResource_resVRPnlWaveGraph();
void InitXmlResource_resVRView();
void InitXmlResource_resVRWaveViewStart();
void InitXmlResource_resVRWaveViewStart2nd();
void InitXmlResource_resVRWaveViewLoop();
void InitXmlResource_resVRPnlAudioDialog();
void InitXmlResource_resVRPnlConfigDialog();
void InitXmlResource_resVRPnlMultiSample();
void InitXmlResource_resVRPnlSmartImport();
void InitXmlResource_respnlSynth();
void InitXmlResource_resVRSimple();
void InitXmlResource_resVRTopPanel();
void InitXmlResource_resVRPnlSampLibStyle();
void InitXmlResource_resVRPnlUSBDeviceList();
void InitXmlResource_resMainFrame();

struct SStartupStep {
    std::string m_name;
    void (*m_run)();
};

// The steps of RegisterLayouts in order: the 22 loaders, then "CPnlCustomBaseXmlHandler"
// and "CWidgetBaseXmlHandler".
const std::vector<SStartupStep>& LayoutStartupSteps();
void RegisterLayouts();

// The first step of every loader: makes "memory:" readable, installing a memory file
// system handler only when a probe file cannot be opened.
void EnsureMemoryFileSystem();

}  // namespace Widgets
