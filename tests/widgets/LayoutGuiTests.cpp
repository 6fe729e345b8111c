/*
 * Checks the table from LayoutDocuments() against what start-up registers: the order of the steps,
 * the files in wx's memory file system and the loading of each root window. The fixture registers
 * the layouts once per process, so the tests share that state. OpenMemory and CHandlerCount look
 * straight into the wx file system, past the resource loader.
 */
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "LayoutSupport.h"
#include "widgets/logic/Layouts.h"

using namespace Widgets;

namespace {

// Counts the memory handlers among the file system's handlers.
class CHandlerCount : public wxFileSystem {
public:
    // m_Handlers is a protected static list of wxFileSystem, which is why the class derives from
    // it. The count covers the whole process.
    static int MemoryHandlers()
    {
        int count = 0;
        for (wxList::compatibility_iterator node = m_Handlers.GetFirst(); node; node = node->GetNext())
            count += dynamic_cast<wxMemoryFSHandler*>(node->GetData()) != nullptr;
        return count;
    }
};

// Returns null when no such file is stored; otherwise the caller owns the result.
wxFSFile* OpenMemory(const std::string& stored)
{
    static wxFileSystem fileSystem;
    return fileSystem.OpenFile(wxString::FromUTF8(std::string("memory:XRC_resource/") + stored), wxFS_READ);
}

class Layouts : public ::testing::Test {
protected:
    Layouts() { WidgetsTest::RegisterLayoutsOnce(); }
};

}  // namespace

TEST_F(Layouts, StartupCallsTheLoadersInOrderThenBothHandlers)
{
    const auto& steps = LayoutStartupSteps();
    const auto& documents = LayoutDocuments();
    // The two extra steps are the handlers. With 22 documents the loaders take indices 0 to 21 and
    // the handlers 22 and 23.
    ASSERT_EQ(steps.size(), documents.size() + 2);
    for (size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(steps[i].m_name, documents[i].m_loader) << i;
    EXPECT_EQ(steps[22].m_name, "CPnlCustomBaseXmlHandler");
    EXPECT_EQ(steps[23].m_name, "CWidgetBaseXmlHandler");
    EXPECT_EQ(steps[0].m_run, &InitXmlResource_resVRPnlGraphXAxisManager);
    EXPECT_EQ(steps[21].m_run, &InitXmlResource_resMainFrame);
}

TEST_F(Layouts, DocumentsAndImagesAreInTheMemoryFileSystem)
{
    int images = 0;
    for (const SLayoutDocument& document : LayoutDocuments()) {
        std::unique_ptr<wxFSFile> file(OpenMemory(CLayoutNames::StoredDocument(document.m_document)));
        EXPECT_TRUE(file) << document.m_document;
        for (const SLayoutImage& image : document.m_images) {
            SCOPED_TRACE(image.m_name);
            std::unique_ptr<wxFSFile> bytes(OpenMemory(CLayoutNames::StoredImage(document.m_document, image.m_name)));
            ASSERT_TRUE(bytes);
            wxImage decoded(*bytes->GetStream());
            ASSERT_TRUE(decoded.IsOk());
            EXPECT_EQ(decoded.GetSize(), wxSize(image.m_width, image.m_height));
            ++images;
        }
    }
    // Guards against an empty table, with which the loops above would pass without checking
    // anything.
    EXPECT_EQ(images, 23);
    // The probe file is gone again.
    EXPECT_FALSE(std::unique_ptr<wxFSFile>(OpenMemory("dummy_file")));
}

TEST_F(Layouts, AnInstalledMemoryHandlerIsNotAddedTwice)
{
    const int before = CHandlerCount::MemoryHandlers();
    EXPECT_GE(before, 1);
    // Both calls come after registration, so they meet a memory handler that is already installed
    // and the count must not move.
    EnsureMemoryFileSystem();
    InitXmlResource_resVREqView();
    EXPECT_EQ(CHandlerCount::MemoryHandlers(), before);
}

TEST_F(Layouts, EveryRootLoadsIntoAFreshObjectOfItsClass)
{
    wxFrame* host = new wxFrame(nullptr, wxID_ANY, wxS("host"));
    wxXmlResource* resources = wxXmlResource::Get();
    for (const SLayoutDocument& document : LayoutDocuments()) {
        SCOPED_TRACE(document.m_document);
        const wxString id = wxString::FromUTF8(document.m_rootId);
        if (document.m_rootClass == "wxPanel") {
            // Built without a parent or window, because the load call creates the window in this
            // object.
            wxPanel* panel = new wxPanel;
            ASSERT_TRUE(resources->LoadPanel(panel, host, id));
            EXPECT_EQ(panel->GetId(), wxXmlResource::GetXRCID(id));
            panel->Destroy();
        } else if (document.m_rootClass == "wxDialog") {
            wxDialog* dialog = new wxDialog;
            ASSERT_TRUE(resources->LoadDialog(dialog, host, id));
            EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8(document.m_title));
            dialog->Destroy();
        } else {
            wxFrame* frame = new wxFrame;
            ASSERT_TRUE(resources->LoadFrame(frame, nullptr, id));
            EXPECT_EQ(frame->GetTitle(), "Vask Sample Editor");
            frame->Destroy();
        }
    }
    host->Destroy();
}
