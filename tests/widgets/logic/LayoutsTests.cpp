/*
 * Checks the table of layout documents against what InspectLayout reads from the embedded
 * documents themselves. The order, the stored names, the root elements and the images are each
 * compared with values written out here, so a mistake shared by table and document is still
 * noticed for those. Some tests pick documents by their index, which relies on the order that the
 * first test pins down. The XPM size reader is tested on its own with short hand-made headers.
 */
#include <gtest/gtest.h>

#include <set>

#include "resources/Resources.h"
#include "widgets/logic/Layouts.h"

using namespace Widgets;

namespace {
// The positions matter to later tests: index 13 is resVRPnlConfigDialog, 17 is resVRSimple and 21
// is resMainFrame. Moving a name means adapting those indexes too.
const char* const kOrder[] = {
    "resVRPnlGraphXAxisManager", "resVRPnlGraphYAxisManager", "resVREncodeView",     "resVREqView",
    "resVRGlobalProgress",       "resVRImportView",           "resVRMapView",        "resVRPnlWaveGraph",
    "resVRView",                 "resVRWaveViewStart",        "resVRWaveViewStart2nd", "resVRWaveViewLoop",
    "resVRPnlAudioDialog",       "resVRPnlConfigDialog",      "resVRPnlMultiSample", "resVRPnlSmartImport",
    "respnlSynth",               "resVRSimple",               "resVRTopPanel",       "resVRPnlSampLibStyle",
    "resVRPnlUSBDeviceList",     "resMainFrame",
};
}  // namespace

TEST(Layouts, TwentyTwoDocumentsInLoaderOrder)
{
    const auto& documents = LayoutDocuments();
    // Fatal, since the loop indexes kOrder by the table's size and would read past its end if the
    // table were longer.
    ASSERT_EQ(documents.size(), std::size(kOrder));
    for (size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(documents[i].m_document, kOrder[i]) << i;
        EXPECT_EQ(documents[i].m_loader, std::string("InitXmlResource_") + kOrder[i]);
    }
    EXPECT_EQ(CLayoutNames::StoredDocument("resVRView"), "resVRView$vask_resVRView.xrc");
    EXPECT_EQ(CLayoutNames::StoredImage("resVRTopPanel", "icons_stop.xpm"), "resVRTopPanel$icons_stop.xpm");
}

TEST(Layouts, EmbeddedDocumentsHoldTheirRoots)
{
    const std::set<std::string> dialogs{"resVRPnlAudioDialog", "resVRPnlConfigDialog", "resVRPnlMultiSample",
                                        "resVRPnlSmartImport", "resVRPnlUSBDeviceList"};
    for (const SLayoutDocument& document : LayoutDocuments()) {
        SCOPED_TRACE(document.m_document);
        const SLayoutInfo info = InspectLayout(document);
        ASSERT_TRUE(info.m_parsed);
        EXPECT_EQ(info.m_version, "2.3.0.1");
        EXPECT_EQ(info.m_rootClass, document.m_rootClass);
        EXPECT_EQ(info.m_rootName, document.m_rootId);
        EXPECT_EQ(info.m_title, document.m_title);
        const bool deviceList = document.m_document == "resVRPnlUSBDeviceList";
        EXPECT_EQ(info.m_encoding, deviceList ? "windows-1252" : "UTF-8");
        const std::string expectedClass = dialogs.count(document.m_document) ? "wxDialog"
                                          : document.m_document == "resMainFrame" ? "wxFrame" : "wxPanel";
        // The class was compared with the table's entry above. This second check is independent of
        // the table: five dialogs, one frame, and panels for the rest.
        EXPECT_EQ(info.m_rootClass, expectedClass);
    }
    EXPECT_EQ(LayoutDocuments()[13].m_title, "Configuration");
    EXPECT_EQ(LayoutDocuments()[21].m_title, "Vask Sample Editor");
}

TEST(Layouts, ImagesAreEmbeddedAtTheirSizes)
{
    size_t registered = 0;
    std::set<std::string> files;
    for (const SLayoutDocument& document : LayoutDocuments()) {
        const SLayoutInfo info = InspectLayout(document);
        // Both lists are read with the same index below, so their lengths have to agree first.
        ASSERT_EQ(info.m_images.size(), document.m_images.size());
        for (size_t i = 0; i < info.m_images.size(); ++i) {
            const SLayoutImage& image = document.m_images[i];
            SCOPED_TRACE(image.m_name);
            EXPECT_EQ(image.m_name.rfind("icons_", 0), 0u);
            EXPECT_TRUE(info.m_images[i].m_found);
            EXPECT_EQ(int(info.m_images[i].m_width), image.m_width);
            EXPECT_EQ(int(info.m_images[i].m_height), image.m_height);
            files.insert(image.m_resource);
            ++registered;
        }
    }
    // Counts each use of an image, while the set counts distinct resources. 23 uses of 21
    // resources mean that some resource is registered more than once.
    EXPECT_EQ(registered, 23u);
    EXPECT_EQ(files.size(), 21u);
    EXPECT_EQ(LayoutDocuments()[17].m_images.size(), 14u);
}

TEST(Layouts, XpmHeaderReader)
{
    struct SCase {
        const char* text;
        bool ok;
        uint32_t width, height;
    };
    // The size is the first two numbers of the first quoted string, whatever stands before it.
    // Rejected are a text without quotes, a part that is no number, a width of 0, a string that is
    // never closed and data that is no XPM.
    const SCase cases[] = {
        {"/* XPM */\nstatic const char *x[] = {\n\"16 12 2 1\",\n", true, 16, 12},
        {"/* XPM */\n\"32 32 5 1\"", true, 32, 32},
        {"/* XPM */\nno quotes", false, 0, 0},
        {"/* XPM */\n\"16 x 2 1\"", false, 0, 0},
        {"/* XPM */\n\"0 16 2 1\"", false, 0, 0},
        {"/* XPM */\n\"16 16", false, 0, 0},
        {"\x89PNG", false, 0, 0},
    };
    for (const SCase& c : cases) {
        uint32_t w = 0;
        uint32_t h = 0;
        const std::string text(c.text);
        EXPECT_EQ(ReadXpmSize(reinterpret_cast<const unsigned char*>(text.data()), text.size(), w, h), c.ok) << c.text;
        // The sizes are compared after a success only; nothing is demanded of them after a
        // failure.
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}
