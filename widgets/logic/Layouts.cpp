/*
 * Keeps the list of layout documents with their images, derives the names and resource paths that
 * belong to each, and reads the embedded copies to report what they really contain.
 * LayoutDocuments supplies the entries and InspectLayout takes one, measuring its images and
 * parsing its XML without creating a window. Failures are not raised; they show as fields of the
 * result that were never filled in.
 */
#include "widgets/logic/Layouts.h"

#include <cstdio>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "resources/Resources.h"

namespace Widgets {

namespace {

// The name identifies the image within its document, the file locates it under layouts/images/.
// Width and height are the listed size; InspectImage measures the real one separately.
SLayoutImage Image(const char* name, const char* file, int width, int height)
{
    return {name, std::string("layouts/images/") + file, width, height};
}

// One file name gives both names: "Logo.png" becomes "icons_simple_Logo.png", read from
// "layouts/images/simple/Logo.png".
SLayoutImage SimpleImage(const std::string& file, int width, int height)
{
    return {"icons_simple_" + file, "layouts/images/simple/" + file, width, height};
}

SLayoutDocument Doc(const char* document, const char* rootClass, const char* rootId, const char* title = "",
                    std::vector<SLayoutImage> images = {})
{
    // The first field is derived, so it follows the document's name: "resVRView" gives
    // "InitXmlResource_resVRView".
    return {std::string("InitXmlResource_") + document, document, rootClass, rootId, title, std::move(images)};
}

std::vector<SLayoutImage> SimpleTabImages()
{
    // The @2x files are listed at their own pixel size, double the plain one: the logo is 342 by
    // 32 and its @2x file 684 by 64.
    std::vector<SLayoutImage> images{SimpleImage("Logo.png", 342, 32), SimpleImage("Logo@2x.png", 684, 64),
                                     SimpleImage("ICO Help Off.png", 25, 25), SimpleImage("ICO Help On.png", 25, 25),
                                     SimpleImage("ICO Config@2x.png", 50, 50),
                                     SimpleImage("ICO New Project@2x.png", 50, 50)};
    // Every file in this loop is listed as 25 by 25; one of another size belongs in the list
    // above.
    for (const char* file : {"ICO Status Ok On.png", "ICO Status Caution On.png", "ICO Status Caution Off.png",
                             "ICO Status Changes.png", "ICO Connection Off.png", "ICO Connection On.png",
                             "BTN Keyboard Off.png"})
        images.push_back(SimpleImage(file, 25, 25));
    images.push_back(Image("icons_dummy.png", "icons_dummy.png", 32, 28));
    return images;
}

std::vector<SLayoutDocument> BuildDocuments()
{
    // Held in variables because documents share them: the progress and top panels both list the
    // stop and play-without-loop images.
    const SLayoutImage playLoop = Image("icons_play_loop.xpm", "icons_play_loop.xpm", 16, 16);
    const SLayoutImage playNoLoop = Image("icons_play_no_loop.xpm", "icons_play_no_loop.xpm", 16, 16);
    const SLayoutImage stop = Image("icons_stop.xpm", "icons_stop.xpm", 16, 16);
    std::vector<SLayoutImage> synth;
    for (const char* name : {"icons_organize.xpm", "icons_sound_upload.xpm", "icons_sound_download.xpm", "icons_delete.xpm"})
        synth.push_back(Image(name, name, 32, 32));
    return {
        Doc("resVRPnlGraphXAxisManager", "wxPanel", "ID_PNLGRAPHXAXISMANAGER", "pnlGraphXAxisManager"),
        Doc("resVRPnlGraphYAxisManager", "wxPanel", "ID_PNLGRAPHYAXISMANAGER", "pnlGraphYAxisManager"),
        Doc("resVREncodeView", "wxPanel", "ID_ENCODE_DIALOG"),
        Doc("resVREqView", "wxPanel", "ID_BASE_SAMPLIB_EQ_VIEW"),
        Doc("resVRGlobalProgress", "wxPanel", "ID_DIALOG_PROGRESS", "", {playLoop, playNoLoop, stop}),
        Doc("resVRImportView", "wxPanel", "ID_DIALOG"),
        Doc("resVRMapView", "wxPanel", "ID_BASE_MAP_VIEW"),
        Doc("resVRPnlWaveGraph", "wxPanel", "ID_WAVEGRAPH"),
        Doc("resVRView", "wxPanel", "ID_VIEW"),
        Doc("resVRWaveViewStart", "wxPanel", "ID_WAVEVIEW_START"),
        Doc("resVRWaveViewStart2nd", "wxPanel", "ID_WAVEVIEW_START_SKIP_ATTACK"),
        Doc("resVRWaveViewLoop", "wxPanel", "ID_WAVEVIEW_LOOP"),
        Doc("resVRPnlAudioDialog", "wxDialog", "ID_PANEL_AUDIO_DIALOG", "Audio Settings"),
        Doc("resVRPnlConfigDialog", "wxDialog", "ID_PANEL_CONFIGURATION_DIALOG", "Configuration"),
        Doc("resVRPnlMultiSample", "wxDialog", "ID_PANEL_MULTI_SAMPLE", "Manual Import"),
        Doc("resVRPnlSmartImport", "wxDialog", "ID_PANEL_SMART_IMPORT", "Add Files"),
        Doc("respnlSynth", "wxPanel", "ID_PNL_SYNTH", "pnlSynth", synth),
        Doc("resVRSimple", "wxPanel", "ID_WAVEVIEW_SIMPLE", "", SimpleTabImages()),
        Doc("resVRTopPanel", "wxPanel", "ID_TOP_PANEL", "", {playNoLoop, stop}),
        Doc("resVRPnlSampLibStyle", "wxPanel", "ID_BASE_SAMPLIB_STYLE_VIEW"),
        Doc("resVRPnlUSBDeviceList", "wxDialog", "ID_PANEL_USB_DEVICE_LIST", "Available Vask Devices"),
        Doc("resMainFrame", "wxFrame", "ID_FRAME", "Vask Sample Editor"),
    };
}

// The string copies the bytes while the temporary UTF-8 buffer still exists; keeping a pointer to
// that buffer would not work.
std::string ToStd(const wxString& text) { return std::string(text.utf8_str()); }

// The names are filled in before the lookup, so an image without a resource is still reported by
// name.
SLayoutImageInfo InspectImage(const std::string& document, const SLayoutImage& image)
{
    SLayoutImageInfo info;
    info.m_name = image.m_name;
    info.m_stored = CLayoutNames::StoredImage(document, image.m_name);
    const Resources::SResource* resource = Resources::Find(image.m_resource);
    if (resource == nullptr)
        return info;
    // Tries PNG first and XPM only if that fails. m_found thus means that the size could be read,
    // not merely that the resource exists.
    info.m_found = Resources::ReadPngSize(resource->m_data, resource->m_size, info.m_width, info.m_height) ||
                   ReadXpmSize(resource->m_data, resource->m_size, info.m_width, info.m_height);
    return info;
}

}  // namespace

std::string CLayoutNames::StoredDocument(const std::string& document)
{
    return document + kSeparator + kToken + "_" + document + ".xrc";
}

// The document's name comes first, so an image used by two documents has a separate stored name in
// each.
std::string CLayoutNames::StoredImage(const std::string& document, const std::string& image)
{
    return document + kSeparator + image;
}

std::string CLayoutNames::DocumentResource(const std::string& document) { return "layouts/" + document + ".xrc"; }

const std::vector<SLayoutDocument>& LayoutDocuments()
{
    static const std::vector<SLayoutDocument> documents = BuildDocuments();
    return documents;
}

SLayoutInfo InspectLayout(const SLayoutDocument& document)
{
    SLayoutInfo info;
    info.m_stored = CLayoutNames::StoredDocument(document.m_document);
    // Images are inspected before the document is looked up, so their results are there even when
    // the XML is absent or does not parse.
    for (const SLayoutImage& image : document.m_images)
        info.m_images.push_back(InspectImage(document.m_document, image));
    const Resources::SResource* resource = Resources::Find(CLayoutNames::DocumentResource(document.m_document));
    if (resource == nullptr)
        return info;
    // The stream reads the resource's bytes in place, without a copy.
    wxMemoryInputStream stream(resource->m_data, resource->m_size);
    wxXmlDocument xml;
    if (!xml.Load(stream) || xml.GetRoot() == nullptr)
        return info;
    info.m_parsed = true;
    info.m_encoding = ToStd(xml.GetFileEncoding());
    info.m_version = ToStd(xml.GetRoot()->GetAttribute(wxS("version")));
    // Reads only the first object element under the root and then stops; text, comments and other
    // elements before it are skipped. The title is looked for among that object's direct children,
    // so a title inside a nested object is not taken for it.
    for (const wxXmlNode* node = xml.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != wxS("object"))
            continue;
        info.m_rootClass = ToStd(node->GetAttribute(wxS("class")));
        info.m_rootName = ToStd(node->GetAttribute(wxS("name")));
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wxS("title"))
                info.m_title = ToStd(child->GetNodeContent());
        break;
    }
    return info;
}

bool ReadXpmSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height)
{
    // The size is passed explicitly because the bytes need not end with a zero. The rfind at
    // position 0 below tests for a prefix without searching further.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.rfind("/* XPM */", 0) != 0)
        return false;
    // The first quoted string holds "<width> <height> <colours> <characters per pixel>".
    const size_t open = text.find('"');
    // A failed first search is carried into close, so the one test below covers both a missing
    // opening and a missing closing quote.
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    unsigned w = 0;
    unsigned h = 0;
    unsigned colours = 0;
    unsigned perPixel = 0;
    const std::string values = text.substr(open + 1, close - open - 1);
    // All four numbers must be present although only two are used: "16 16 3 1" gives 16 by 16,
    // while "16 16" is refused. Width and height are written only after this, so a failure leaves
    // the caller's values alone.
    if (std::sscanf(values.c_str(), "%u %u %u %u", &w, &h, &colours, &perPixel) != 4 || w == 0 || h == 0)
        return false;
    width = w;
    height = h;
    return true;
}

}  // namespace Widgets
