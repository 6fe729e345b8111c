// The sound-library panel over an engine whose index and files a local server delivers:
// library types and visibility, refresh against rebuild, the delayed search, sort marks,
// size variants, the context menu, commands without a partition panel, the hand-over of
// finished downloads, a panel destroyed with events queued, and the command buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/view/ui/ListColours.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/filemanager/view/ui/SoundLibraryButton.h"
#include "kivo/filemanager/view/ui/SoundLibraryPanel.h"
#include "kivo/widget/ui/ButtonBase.h"
#include "tests/kivo/filemanager/FileManagerTestUtil.h"
#include "tests/kivo/filemanager/util/RestoreFakes.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/kivo/filemanager/view/logic/ListFixtures.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/FakeLibraryManager.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using namespace Kivo::FileManager::View;
using Kivo::SoundLibrary::CSoundLibrary;

namespace {

// Index() lists this number as a supported device of version 5 for both library types. Items of
// version 5.0, 5.1 and 5.3 therefore reach the list, while "Other" with its 4.0 stays out of it.
constexpr int32_t kDevice = 7;

// The marks that SortBy puts behind a column title, the first for ascending and the second for
// descending order. Written as UTF-8 bytes, they do not depend on the encoding in which the
// compiler reads the source.
const wxString kUp = wxString::FromUTF8("\xE2\x96\xB4");
const wxString kDown = wxString::FromUTF8("\xE2\x96\xBE");

// Writes the top window once painted has been painted on screen.
void Shot(wxWindow* top, wxWindow* painted, const std::string& name)
{
    // The handler bound below is never unbound and can run again after this function has returned,
    // so it shares ownership of the counter. A reference to a local int would dangle on the next
    // paint.
    auto paints = std::make_shared<int>(0);
    painted->Bind(wxEVT_PAINT, [paints](wxPaintEvent& event) {
        ++*paints;
        // Without Skip the event would stop here and the window's own paint handler would not run,
        // leaving the control blank in the picture.
        event.Skip();
    });
    top->Refresh();
    painted->Refresh();
    // A failed ASSERT leaves this function only, not the test that called it: no picture is
    // written, the failure is recorded, and the caller carries on.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return *paints > 0 && top->IsShownOnScreen(); }));
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(top), name);
}

// The panel's source of partition, banks and connection. A test changes the public fields and then
// calls SyncWithHost, or has a partition panel call it; changing a field alone leaves the panel as
// it was.
class CHost : public ISoundLibraryPanelHost {
public:
    wxString GetPartitionName() override { return partition; }
    std::vector<SLibraryHostBank> GetBanks() override { return banks; }
    bool IsInstrumentConnected() override { return connected; }
    CPartitionCtrl* GetPartitionCtrl() override { return ctrl; }
    int32_t GetDeviceId() override { return device; }

    // Null until SoundLibraryCommands::SetUp sets it, so the plain SoundLibraryPanelTest cases run
    // their commands with no partition panel at all.
    CPartitionCtrl* ctrl = nullptr;
    wxString partition = "Samp Lib";
    // The two numbers, not the name, tie a bank to the index: {"Strings", 3, 0} finds the bank
    // with category "3,0". RenamedBanksOnlyRefreshTheRows depends on this. The piano bank "Grand"
    // has the same category in the other library, so the partition decides which of the two is
    // meant.
    std::vector<SLibraryHostBank> banks{{"Strings", 3, 0}, {"Keys", 4, 0}};
    bool connected = false;
    int32_t device = kDevice;
};

// Keeps the texts in the order of arrival. The error flag is dropped, so a test can check what was
// said but not how it was classed.
class CSink : public Kivo::SoundLibrary::IStatusBarDispatcher {
public:
    void Dispatch(const wxString& text, bool isError) override { texts.push_back(text); }
    std::vector<wxString> texts;
};

// Keeps the whole sequence of notifications, of which back() is the latest state. A test must
// first check that the vector is not empty.
class CButtonsSeen : public ISoundLibraryButtonListener {
public:
    void TransferEnabled(bool enabled) override { transfer.push_back(enabled); }
    void SubstituteEnabled(bool enabled) override { substitute.push_back(enabled); }
    std::vector<bool> transfer, substitute;
};

// Joins a local server, a real engine, a fake instrument library and a panel in a frame. Time is a
// manual clock, so the delayed search and the progress tick move only with m_clock.Advance.
// Downloads run for real: a test first waits for the engine with WaitIdle and then runs the
// pending events, through which the panel learns of the result.
class SoundLibraryPanelTest : public VaskTest::CLibraryTest {
protected:
    // Built at run time because the file addresses contain the server's own address. The entries
    // differ on purpose: each of the odd sizes, versions and descriptions serves a particular
    // test, and changing one shifts the row counts and orders expected further down.
    std::string Index() const
    {
        const auto url = [this](const char* path) { return m_server.Url(path); };
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ostrel datetime=\"2024-05-17 12:00\">"
                          "<supported_devices><sample version=\"5\" supported_devices=\"7\"/>"
                          "<piano version=\"5\" supported_devices=\"7\"/></supported_devices><sound_libraries>"
                          "<lib name=\"Samples\" type=\"sample\"><bank name=\"Strings\" category=\"3,0\">";
        // 2 kB agrees with the 2048 bytes of content that SetUp serves for Cello. Among the sounds
        // listed here, it is the one with a route from the start; asking for another fails unless
        // the test adds a route.
        xml += "<instrument name=\"Cello\"><item version=\"5.0\"><file url=\"" + url("/lib/Cello.vsmp4") +
               "\" size_kb=\"2\"/></item></instrument>";
        xml += "<instrument name=\"Viola\"><item version=\"5.1\"><file url=\"" + url("/lib/Viola.vsmp4") +
               "\" size_kb=\"1024\"/></item></instrument>";
        xml += "<instrument name=\"Other\"><item version=\"4.0\"><file url=\"" + url("/lib/Old.vsmp4") +
               "\" size_kb=\"1\"/></item></instrument></bank>";
        // A bank for the space checks: 51200 kB is 50 MiB, and 5242880 kB is 5 GiB, more than 32
        // bits can count in bytes. The host's default banks leave category 5,0 out, so these two
        // rows do not appear in the other tests.
        xml += "<bank name=\"Big\" category=\"5,0\"><instrument name=\"Fifty\"><item version=\"5.0\"><file url=\"" +
               url("/lib/Fifty.vsmp4") + "\" size_kb=\"51200\"/></item></instrument><instrument name=\"Huge\">"
               "<item version=\"5.0\"><file url=\"" + url("/lib/Huge.vsmp4") + "\" size_kb=\"5242880\"/></item>"
               "</instrument></bank>";
        // Harp has no size_kb attribute. It is read as size 0, which sorts first, and a download
        // of it has no total to show a percentage of.
        xml += "<bank name=\"Keys\" category=\"4,0\"><instrument name=\"Harp\"><item version=\"5.0\"><file url=\"" +
               url("/lib/Harp.vsmp4") + "\"/></item></instrument></bank></lib>";
        xml += "<lib name=\"Pianos\" type=\"piano\"><bank name=\"Grand\" category=\"3,0\">"
               "<instrument name=\"Concert\"><item version=\"5.0\">";
        // Two files in one item are the size variants: the chosen one decides the description in
        // column 4 and the size in column 5. Upright, with one file and no description, is the
        // contrast for which the size panel hides its buttons.
        xml += "<file url=\"" + url("/lib/ConcertS.vpno") + "\" size_kb=\"2048\" size_description=\"S\"/>";
        xml += "<file url=\"" + url("/lib/ConcertL.vpno") + "\" size_kb=\"8192\" size_description=\"L\"/>";
        xml += "</item></instrument><instrument name=\"Upright\"><item version=\"5.0\"><file url=\"" +
               url("/lib/Upright.vpno") + "\" size_kb=\"10\"/></item></instrument></bank>";
        xml += "<bank name=\"Studio\" category=\"4,0\"><instrument name=\"Studio\"><item version=\"5.0\"><file url=\"" + url("/lib/Studio.vpno") +
               "\" size_kb=\"4096\" size_description=\"Medium\"/></item></instrument></bank>";
        // The item's name has no version while the file's name ends in one. The update mark is
        // tested with files on the instrument named in that second way, "Bright Upright 5.1" and
        // "Bright Upright 5.3".
        xml += "<bank name=\"Uprights\" category=\"6,0\"><instrument name=\"Bright Upright\"><item version=\"5.3\">"
               "<file url=\"" + url("/lib/Bright_Upright_5.3.vpno") + "\" size_kb=\"10\"/></item></instrument></bank></lib>";
        return xml + "</sound_libraries></ostrel>";
    }

    void SetUp() override
    {
        // The order matters, since tests reach the partitions by position: partitions[0] is
        // "Piano" and partitions[1] is "Samp Lib". "Program" is there for the case of a partition
        // without a library.
        for (const char* name : {"Piano", "Samp Lib", "Program"})
            m_manager.AddPartition(name);
        m_server.SetRoute("/lib/Cello.vsmp4",
                          VaskTest::Answer(200, FmTest::ServedContainer(m_dir.Path() / "served-Cello",
                                                                        std::vector<unsigned char>(2048, 0x33))));
        m_server.SetRoute("/ostrel_sound_libraries.xml", VaskTest::Answer(200, Index()));
        m_engine = MakeEngine(m_server.Url("/"));
        // The index must have its route before this call and be read before a test syncs the
        // panel, because the rows are built from it. A failure ends SetUp here with m_frame still
        // null, which TearDown copes with.
        ASSERT_TRUE(m_engine->UpdateIndex(true));
        m_engine->SetManager(&m_manager);
        std::filesystem::create_directories(m_dir.Path() / "cache" / "Data");
        m_frame = new wxFrame(nullptr, wxID_ANY, "sound library", wxDefaultPosition, wxSize(900, 520));
        MakePanel();
        m_frame->Show();
    }
    // The panel is a child of m_frame and is deleted along with it. It is given raw pointers to
    // the host, the sink and the engine, which therefore have to outlive the frame. The size event
    // makes the frame fit its single child to the client area.
    void MakePanel()
    {
        m_panel = new CSoundLibraryPanel(m_frame, &m_host, &m_sink, wxID_ANY, m_engine.get());
        m_panel->SetButtonListener(&m_buttons);
        m_frame->SendSizeEvent();
    }
    void TearDown() override
    {
        // The order is deliberate. The frame goes first and takes the panel with it, then the
        // events still queued are run while the engine exists, then running work is waited for,
        // and only then does the engine lose its manager and end. Deleting a null frame, after a
        // failed SetUp, does nothing.
        delete m_frame;
        wxTheApp->ProcessPendingEvents();
        if (m_engine) {
            WaitIdle(*m_engine);
            m_engine->SetManager(nullptr);
        }
        m_engine.reset();
    }
    // Reads the shown order from the control itself. The columns used throughout are 0 for the
    // cached image, 1 for the on-instrument image, 2 for the name, 3 for the version, 4 for the
    // size description, 5 for the size and 6 for the status.
    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (long row = 0; row < m_panel->GetList()->GetItemCount(); ++row)
            names.push_back(m_panel->GetList()->GetItemText(row, 2));
        return names;
    }
    int ColumnWidth(int column) const { return m_panel->GetList()->GetColumnWidth(column); }
    // GetItemText returns text only, so the image is asked for through an item whose mask names
    // it. -1 means that the cell has no image.
    int CellImage(long row, int column) const
    {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(column);
        item.SetMask(wxLIST_MASK_IMAGE);
        m_panel->GetList()->GetItem(item);
        return item.GetImage();
    }
    const std::vector<VaskTest::CScriptedPrompt::SBox>& Boxes() const { return m_shown.m_prompt.m_boxes; }

    // Declared ahead of m_useClock, which refers to it. Members are destroyed in reverse order, so
    // the service is withdrawn before the clock is gone.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    VaskTest::CScopedPrompt m_shown;
    WidgetsTest::CFakePopupMenu m_menu;
    FmUtilTest::CUtilModel m_model;
    // The initialiser reads m_dir, a member of the base class, which is complete before any member
    // of this class is built.
    VaskTest::CFakeManager m_manager{wxString::FromUTF8((m_dir.Path() / "cache").string())};
    VaskTest::CLocalHttpServer m_server;
    std::unique_ptr<CSoundLibrary> m_engine;
    CHost m_host;
    CSink m_sink;
    CButtonsSeen m_buttons;
    wxFrame* m_frame = nullptr;
    CSoundLibraryPanel* m_panel = nullptr;
};

TEST_F(SoundLibraryPanelTest, PartitionsGiveTheirLibraryAndVisibility)
{
    m_panel->SyncWithHost();
    EXPECT_TRUE(m_panel->IsShown());
    // device 7 supports the version-5 items only; both banks in the host's order
    EXPECT_EQ(Names(), (std::vector<wxString>{"Cello", "Viola", "Harp"}));
    // Width 0 hides the size-description column: it is of use to pianos only, and the same check
    // expects 24 after the switch to "Piano" below.
    EXPECT_EQ(ColumnWidth(4), 0);
    EXPECT_FALSE(m_panel->GetSizePanel()->IsShown());
    // 1024 kB is still written in kB, while 2048 and 8192 kB appear as "2 MB" and "8 MB" in
    // SizeVariantsOfPianos.
    EXPECT_EQ(m_panel->GetList()->GetItemText(1, 5), "1024 kB");
    EXPECT_FALSE(m_panel->GetTransferButton()->IsEnabled());
    EXPECT_FALSE(m_panel->GetSubstituteButton()->IsEnabled());
    EXPECT_EQ(m_panel->GetTransferButton()->GetToolTipText(), "Transfer selected files to keyboard");
    EXPECT_EQ(m_panel->GetSubstituteButton()->GetToolTipText(), "Substitute selected file");
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(m_buttons.transfer.empty());
    EXPECT_FALSE(m_buttons.transfer.back());

    // The partition's name selects the library, "Samp Lib" the samples and "Piano" the pianos. The
    // bank changes with it, because a category is looked up within that library.
    m_host.partition = "Piano";
    m_host.banks = {{"Grand", 3, 0}};
    m_panel->SyncWithHost();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Concert", "Upright"}));
    EXPECT_EQ(ColumnWidth(4), 24);
    EXPECT_TRUE(m_panel->GetSizePanel()->IsShown());
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 4), "S");

    // another partition: hidden with an instrument, kept without one
    m_host.partition = "Program";
    m_host.connected = false;
    m_panel->SyncWithHost();
    EXPECT_TRUE(m_panel->IsShown());
    EXPECT_FALSE(m_panel->GetTransferButton()->IsEnabled());
    m_host.connected = true;
    m_panel->SyncWithHost();
    EXPECT_FALSE(m_panel->IsShown());
}

// Every title, with either sort mark, and every cell's text fits its column: the list cuts
// a text that comes closer than 8 pixels to the column's edge.
TEST_F(SoundLibraryPanelTest, TitlesAndValuesFitTheirColumns)
{
    const auto checkFit = [this](const char* what) {
        wxListView* list = m_panel->GetList();
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            // The title may already carry a mark from an earlier SortBy. It is taken off first, so
            // that both marks are then measured on the bare title and a column passes for either
            // direction, whichever is shown now.
            wxString title = m_panel->GetColumnTitle(column);
            if (title.EndsWith(kUp) || title.EndsWith(kDown))
                title.RemoveLast();
            if (ColumnWidth(column) == 0 || title.empty())
                continue;
            for (const wxString& mark : {kUp, kDown})
                EXPECT_GE(ColumnWidth(column), list->GetTextExtent(title + mark).x + 8) << what << " " << title;
        }
        wxClientDC dc(list);
        // Rows with a running or queued download are drawn in bold, so the cells are measured in
        // the wider face even where they are normal at the moment.
        dc.SetFont(list->GetFont().Bold());
        // Cells are checked from column 2 on, since columns 0 and 1 carry images and no text to
        // cut.
        for (long row = 0; row < list->GetItemCount(); ++row)
            for (int column = 2; column < list->GetColumnCount(); ++column) {
                const wxString text = list->GetItemText(row, column);
                // A hidden column passes only while its cells are empty. Text in a column of width
                // 0 still reaches the check below and fails it.
                if (ColumnWidth(column) == 0 && text.empty())
                    continue;
                EXPECT_GE(ColumnWidth(column), dc.GetTextExtent(text).x + 8)
                    << what << " " << text;
            }
    };
    m_panel->SyncWithHost();
    // Long progress texts are put straight into the list, which spares the test from steering a
    // download to exactly these amounts.
    m_panel->GetList()->SetItem(0, 6, "Downloading... (100%)");
    m_panel->GetList()->SetItem(1, 6, "Downloading... 1023.9 MB");
    checkFit("samples");
    m_panel->SortBy(0);
    checkFit("sorted");

    m_host.partition = "Piano";
    m_host.banks = {{"Grand", 3, 0}, {"Studio", 4, 0}};
    m_panel->SyncWithHost();
    ASSERT_EQ(Names().size(), 3u);
    // "Medium" needs more than the column's usual 24 pixels
    EXPECT_GT(ColumnWidth(4), 24);
    checkFit("pianos");
}

// "*" follows the version while an older one is on the instrument and this one is not.
TEST_F(SoundLibraryPanelTest, VersionMarksAnUpdateNotYetOnTheInstrument)
{
    m_host.partition = "Piano";
    m_host.banks = {{"Uprights", 6, 0}};
    m_panel->SyncWithHost();
    ASSERT_EQ(Names(), std::vector<wxString>{"Bright Upright"});
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 3), "5.3");
    // The version is the end of the file's name on the instrument. Against the index item "Bright
    // Upright" 5.3, the file "Bright Upright 5.1" counts as an older copy and gives "5.3*" with no
    // image in column 1. Once "Bright Upright 5.3" is there too, the star goes and the image
    // appears, although the old file remains.
    const auto piano = [](const wxString& name, int32_t location) {
        return Kivo::Protocol::FileTransfer::CFile(SFileLocation(0, 0, location), name, 0, 100, Kivo::FileStream::CTag("vpno"), 0,
                                        0, 1, 1, 0);
    };
    m_manager.partitions[0]->AddFile(piano("Bright Upright 5.1", 0));
    // A refresh is enough to take in files that were added to the instrument; no new sync with the
    // host is needed.
    m_panel->RefreshRows();
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 3), "5.3*");
    EXPECT_EQ(CellImage(0, 1), -1);
    m_manager.partitions[0]->AddFile(piano("Bright Upright 5.3", 1));
    m_panel->RefreshRows();
    EXPECT_EQ(CellImage(0, 1), 0);
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 3), "5.3");
}

TEST_F(SoundLibraryPanelTest, RenamedBanksOnlyRefreshTheRows)
{
    m_panel->SyncWithHost();
    // A foreign text works as a probe. A refresh leaves the name cell alone and "mark" survives,
    // whereas a rebuild writes the name anew and would wipe it out.
    m_panel->GetList()->SetItem(0, 2, "mark");
    m_host.banks[0].name = "Renamed";
    m_panel->SyncWithHost();
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 2), "mark");
    // The same banks in another order do call for a rebuild, because the rows follow the host's
    // order: Keys with Harp comes first, then Strings with Cello and Viola.
    m_host.banks = {m_host.banks[1], m_host.banks[0]};
    m_panel->SyncWithHost();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Harp", "Cello", "Viola"}));
}

TEST_F(SoundLibraryPanelTest, SearchRebuildsAfterTheLastKeystroke)
{
    m_panel->SyncWithHost();
    // The delay is 250 ms and each change starts it afresh. "c" is typed at 0 and "cel" at 200. At
    // 400 the three rows are still there, although 250 ms have passed since the first change; at
    // 450 the rebuild comes and leaves Cello.
    m_panel->GetSearch()->SetValue("c");
    m_clock.Advance(200);
    m_panel->GetSearch()->SetValue("cel");
    m_clock.Advance(200);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_TRUE(m_panel->IsRebuildPending());
    m_clock.Advance(50);
    EXPECT_EQ(Names(), std::vector<wxString>{"Cello"});
    EXPECT_TRUE(m_panel->HasSearchText());

    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    // The key is handed directly to the control's handler, so the test does not depend on keyboard
    // focus. The text is cleared at once, but the rows come back only after the same 250 ms.
    m_panel->GetSearch()->GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(m_panel->HasSearchText());
    m_clock.Advance(250);
    EXPECT_EQ(Names().size(), 3u);
}

TEST_F(SoundLibraryPanelTest, ColumnClickedTwiceReversesAndTurnsItsMark)
{
    m_panel->SyncWithHost();
    // SortBy does the work of a click on a column header. Calling it again for the same column
    // reverses the order, so the number of calls made so far decides the result.
    m_panel->SortBy(2);
    EXPECT_EQ(Names(), (std::vector<wxString>{"Cello", "Harp", "Viola"}));
    EXPECT_EQ(m_panel->GetColumnTitle(2), "Name" + kUp);
    m_panel->SortBy(2);
    EXPECT_EQ(Names(), (std::vector<wxString>{"Viola", "Harp", "Cello"}));
    EXPECT_EQ(m_panel->GetColumnTitle(2), "Name" + kDown);
    // Another column starts in ascending order again and the previous one loses its mark. Harp,
    // Cello and Viola follow from their sizes of 0, 2 and 1024 kB.
    m_panel->SortBy(5);
    EXPECT_EQ(m_panel->GetColumnTitle(2), "Name");
    EXPECT_EQ(m_panel->GetColumnTitle(5), "Size" + kUp);
    // Harp's record has no size_kb: size 0 sorts first
    EXPECT_EQ(Names(), (std::vector<wxString>{"Harp", "Cello", "Viola"}));
}

TEST_F(SoundLibraryPanelTest, SizeVariantsOfPianos)
{
    m_host.partition = "Piano";
    m_host.banks = {{"Grand", 3, 0}};
    m_panel->SyncWithHost();
    m_panel->GetList()->Select(0);
    // Runs whatever the selection has queued, so that the size panel is up to date before it is
    // read.
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(m_panel->GetSizeLabel()->IsShown());
    EXPECT_EQ(m_panel->GetSizeButton(0)->GetButtonLabel(), "S - 2 MB");
    EXPECT_EQ(m_panel->GetSizeButton(1)->GetButtonLabel(), "L - 8 MB");
    EXPECT_TRUE(m_panel->GetSizeButton(0)->IsActive());
    // Concert has two files, so the third button has no variant to offer and stays hidden.
    EXPECT_FALSE(m_panel->GetSizeButton(2)->IsShown());

    // The click changes more than the buttons: the row's chosen file becomes index 1, and its
    // description and size cells follow from "S" to "L" and to "8 MB".
    m_panel->GetSizeButton(1)->SendClick();
    EXPECT_EQ(m_panel->GetChosenFile(0), 1u);
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 4), "L");
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 5), "8 MB");
    EXPECT_TRUE(m_panel->GetSizeButton(1)->IsActive());
    EXPECT_FALSE(m_panel->GetSizeButton(0)->IsActive());

    // the menu's variant, then an item with one file and no size description
    m_menu.m_answer = kLibrarySizeMenuFirst;
    m_panel->ShowContextMenu(wxPoint(5, 5));
    // Variant n has the menu id kLibrarySizeMenuFirst + n, so this entry is the second file, "L".
    // The fake menu answers with the first id, which moves the choice from 1 back to 0.
    const auto* sizes = Widgets::FindMenuEntry(m_menu.m_entries, kLibrarySizeMenuFirst + 1);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->m_text, "L 8 MB");
    EXPECT_EQ(m_panel->GetChosenFile(0), 0u);

    // Select adds to the present selection, so the first row has to be released, or two rows would
    // be selected when the size panel is checked.
    m_panel->GetList()->Select(0, false);
    m_panel->GetList()->Select(1);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(m_panel->GetSizeLabel()->IsShown());
    EXPECT_FALSE(m_panel->GetSizeButton(0)->IsShown());
}

TEST_F(SoundLibraryPanelTest, ContextMenuStates)
{
    m_host.connected = true;
    m_panel->SyncWithHost();
    m_panel->ShowContextMenu(wxPoint(5, 5));
    ASSERT_EQ(m_menu.m_shows, 1);
    // Fatal, because the entries are read by index right after it. m_entries describes the latest
    // menu shown, so these indices mean something else again after the second call.
    ASSERT_GE(m_menu.m_entries.size(), 6u);
    EXPECT_FALSE(m_menu.m_entries[0].m_enabled);
    EXPECT_FALSE(m_menu.m_entries[1].m_enabled);
    EXPECT_FALSE(m_menu.m_entries[2].m_enabled);
    EXPECT_EQ(Widgets::FindMenuEntry(m_menu.m_entries, kLibrarySizeMenuFirst), nullptr);
    EXPECT_EQ(m_menu.m_entries.size(), 6u);

    m_panel->GetList()->Select(0);
    m_panel->ShowContextMenu(wxPoint(5, 5));
    EXPECT_EQ(m_menu.m_entries[0].m_text, "Cache file for offline use");
    EXPECT_TRUE(m_menu.m_entries[0].m_enabled);
    EXPECT_EQ(m_menu.m_entries[1].m_text, "Transfer to keyboard");
    EXPECT_TRUE(m_menu.m_entries[1].m_enabled);
    // no partition panel: nothing to substitute
    EXPECT_FALSE(m_menu.m_entries[2].m_enabled);
    // Both buttons are enabled with one sound selected. The Substitute button does not follow the
    // menu's entry, which is disabled here for want of a partition panel; pressing it leads to the
    // checks in SubstituteSelected.
    EXPECT_TRUE(m_panel->GetTransferButton()->IsEnabled());
    EXPECT_TRUE(m_panel->GetSubstituteButton()->IsEnabled());
}

TEST_F(SoundLibraryPanelTest, CommandsWithoutAPartitionPanel)
{
    m_panel->SyncWithHost();
    // The selection is checked first and its absence opens a box. With a sound selected, the
    // missing instrument is reported on the status bar instead, so the number of boxes stays at
    // one from here on.
    m_panel->TransferSelected();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "Select at least 1 file in the Sound Library that you want to transfer to the keyboard");
    EXPECT_EQ(Boxes()[0].m_title, "");

    m_panel->GetList()->Select(0);
    m_panel->TransferSelected();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(m_sink.texts, std::vector<wxString>{"No instrument is connected"});
    m_panel->SubstituteSelected();
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SoundLibraryPanelTest, FinishedDownloadIsHandedOverAndCachedOnesAreNotFetched)
{
    m_panel->SyncWithHost();
    const wxString cello = m_panel->GetRows()[0].files[0].url;
    Kivo::FileManager::Util::STransferItem request;
    request.m_url = cello;
    request.m_partitionName = "Samp Lib";
    request.m_size = 2048;
    // A transfer takes two steps. EnqueueTransfer notes what is to be sent and where, and Add asks
    // for the download. A request that is only enqueued counts as pending but fetches nothing,
    // which the space checks make use of.
    m_panel->GetTransferHelper().EnqueueTransfer(request);
    m_panel->GetTransferHelper().Add(cello, 1);
    m_panel->RefreshRows();
    // WaitIdle waits for the engine's work, and the events run after it bring the result to the
    // panel on this thread. The other way round, the hand-over could still be queued when it is
    // checked.
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(m_manager.downloads.size(), 1u);
    EXPECT_TRUE(m_manager.downloads[0].paths[0].EndsWith("Cello.vsmp4"));
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 6), "Download Done");
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 0u);

    // Viola has no route: its download fails and is never handed over
    m_panel->GetList()->Select(0);
    // Cello and Viola are both selected, but Cello is cached by now, so only Viola is fetched.
    // CacheSelected makes no request for a hand-over, and the count of downloads stays at 1.
    m_panel->GetList()->Select(1);
    m_panel->CacheSelected();
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    m_panel->RefreshRows();
    EXPECT_EQ(m_panel->GetList()->GetItemText(1, 6), "Download Fail");
    // In the palette, entry 10 is the background of a failed row and entry 11 that of a cached
    // one.
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(1), GetListColours().colours[10]);
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(0), GetListColours().colours[11]);
    EXPECT_EQ(m_manager.downloads.size(), 1u);
    Shot(m_frame, m_panel->GetTransferButton(), "sound-library-samples");

    // sorted, each row keeps its own look: the refresh sets only what changed
    m_panel->SortBy(2);
    // The second call reverses the order, so Viola's failed look has to move from row 1 to row 0
    // and Cello's cached look from row 0 to row 2. A look left behind at its old position would
    // show up in the checks that follow.
    m_panel->SortBy(2);
    ASSERT_EQ(Names(), (std::vector<wxString>{"Viola", "Harp", "Cello"}));
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 6), "Download Fail");
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(0), GetListColours().colours[10]);
    // the second request cleared the helper's finished list: Cello is cached, no longer "done"
    EXPECT_EQ(m_panel->GetList()->GetItemText(2, 6), "");
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(2), GetListColours().colours[11]);
    EXPECT_EQ(CellImage(2, 0), 1);
    EXPECT_EQ(CellImage(0, 0), -1);

    // a system colour change sets every row again from the palette, which it takes back
    // from dark
    SListColours& palette = GetListColours();
    palette.colours[10] = wxColour(1, 2, 3);
    // The event is sent to the panel by hand. Without it, the altered palette entry would not
    // reach rows whose state has not changed.
    wxSysColourChangedEvent changed;
    m_panel->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(0), wxColour(1, 2, 3));
    palette.dark = true;
    m_panel->GetEventHandler()->ProcessEvent(changed);
    EXPECT_FALSE(palette.dark);
    EXPECT_NE(m_panel->GetList()->GetItemBackgroundColour(0), wxColour(1, 2, 3));
    EXPECT_EQ(m_panel->GetList()->GetItemBackgroundColour(0), palette.colours[10]);
    // The third call turns the order back to ascending, so row 0 is Cello again. With row 1
    // released only cached sounds are selected, and CacheSelected says so instead of fetching
    // anything.
    m_panel->SortBy(2);

    m_panel->GetList()->Select(1, false);
    m_panel->CacheSelected();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "All files already cached locally");
    EXPECT_EQ(Boxes()[0].m_title, "All files already cached locally");
}

TEST_F(SoundLibraryPanelTest, PartitionPanelBringsItInLine)
{
    auto* partition = new CPartitionCtrl(m_frame, wxID_ANY, true);
    partition->SetSoundLibraryPanel(m_panel);
    // Handing the panel over does not sync it: the list stays empty until the partition panel
    // receives its first state.
    EXPECT_EQ(m_panel->GetList()->GetItemCount(), 0);
    Kivo::FileManager::SPartitionInfo info;
    info.m_name = "Samp Lib";
    Kivo::Protocol::FileTransfer::CFileMap files;
    partition->OnPartitionState(0, 1, info, files, wxString(), 0);
    EXPECT_EQ(Names(), (std::vector<wxString>{"Cello", "Viola", "Harp"}));
    // the first list's bank filter brings it in line too; the second list has no panel
    m_host.banks = {m_host.banks[1]};
    partition->GetList(1)->SelectBank(-1);
    EXPECT_EQ(Names().size(), 3u);
    partition->GetList(0)->SelectBank(-1);
    EXPECT_EQ(Names(), std::vector<wxString>{"Harp"});
    // Offers three rows again before the link is cut. Had the partition panel kept hold of the
    // library panel, either of the two following calls would bring the count from 1 to 3.
    m_host.banks = {{"Strings", 3, 0}, {"Keys", 4, 0}};
    partition->SetSoundLibraryPanel(nullptr);
    partition->GetList(0)->SelectBank(-1);
    EXPECT_EQ(Names().size(), 1u);
    partition->OnPartitionState(0, 1, info, files, wxString(), 0);
    EXPECT_EQ(Names().size(), 1u);
}

// Viola's file drips: the first half is sent and the rest waits for Release.
void DripViola(VaskTest::CLocalHttpServer& server)
{
    // As long as the 1024 kB that the index lists for Viola, so the progress is counted against a
    // matching total.
    VaskTest::SRoute drip = VaskTest::Answer(200, std::string(1024 * 1024, 'x'));
    drip.kind = VaskTest::SRoute::kDrip;
    server.SetRoute("/lib/Viola.vsmp4", drip);
}

void Request(CSoundLibraryPanel& panel, const wxString& url)
{
    // Goes past the checks of TransferSelected, such as connection, selection and space, so a
    // download can be started without a partition panel. The request is noted before the download
    // is asked for, so it is already there when the file arrives.
    Kivo::FileManager::Util::STransferItem request;
    request.m_url = url;
    request.m_partitionName = "Samp Lib";
    request.m_size = 1024;
    panel.GetTransferHelper().EnqueueTransfer(request);
    panel.GetTransferHelper().Add(url, 1);
}

TEST_F(SoundLibraryPanelTest, RunningDownloadTicksAndCancelSendsNothing)
{
    DripViola(m_server);
    m_panel->SyncWithHost();
    // Viola is asked for first and stalls halfway, which keeps Cello waiting behind it. This holds
    // both states, running and queued, still for as long as the checks need.
    Request(*m_panel, m_panel->GetRows()[1].files[0].url);
    Request(*m_panel, m_panel->GetRows()[0].files[0].url);
    m_server.WaitForDrip();
    m_panel->RefreshRows();
    EXPECT_TRUE(m_panel->GetList()->GetItemText(1, 6).StartsWith("Downloading... (")) << m_panel->GetList()->GetItemText(1, 6);
    EXPECT_EQ(m_panel->GetList()->GetItemText(0, 6), "Queued");
    EXPECT_EQ(m_panel->GetList()->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(m_panel->GetList()->GetItemFont(0).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(m_panel->GetList()->GetItemFont(2).GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_TRUE(m_panel->IsTickRunning());

    // The cancel has to come before Release. Once the second half is let go, Viola could finish
    // and be handed over like any other transfer.
    m_panel->CancelAll();
    m_server.Release();
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    // The tick runs on the manual clock, so it needs this step to notice that nothing is left to
    // follow and to stop.
    m_clock.Advance(200);
    EXPECT_TRUE(m_manager.downloads.empty());
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 0u);
    EXPECT_FALSE(m_panel->IsTickRunning());
}

// The pianos' picture: a failed row and a running download, the size panel of the selection.
TEST_F(SoundLibraryPanelTest, PianosWithAFailedRowAndARunningDownload)
{
    m_host.partition = "Piano";
    m_host.banks = {{"Grand", 3, 0}};
    m_panel->SyncWithHost();
    Request(*m_panel, m_panel->GetRows()[1].files[0].url);  // Upright: not served
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    // the running download is another helper's: a request of the panel's own would clear its
    // failed list
    VaskTest::SRoute drip = VaskTest::Answer(200, std::string(1024 * 1024, 'x'));
    drip.kind = VaskTest::SRoute::kDrip;
    m_server.SetRoute("/lib/ConcertS.vpno", drip);
    // The second helper needs someone to report to. An empty listener keeps this download away
    // from the panel's own requests, while the row still shows its progress, since that comes from
    // the shared engine.
    struct CNoOne : Kivo::FileManager::Util::ITransferHelper {
        void OnFileDownloaded(const wxString&, bool) override {}
    } noOne;
    Kivo::FileManager::Util::CTransferHelper other(&noOne, m_engine.get());
    other.Add(m_panel->GetRows()[0].files[0].url, 0);
    m_server.WaitForDrip();
    m_panel->GetList()->Select(0);
    wxTheApp->ProcessPendingEvents();
    // The picture waits for the whole dripped half of the body (a quarter of the listed
    // 2 MB) to be counted, whatever the pace of its arrival.
    EXPECT_TRUE(VaskTest::YieldUntil(
        [&] {
            // The clock stands still here and no tick updates the row, so the condition refreshes
            // it on each try. Half of the 1 MiB body is 512 kB, which is 25% of the 2048 kB
            // listed.
            m_panel->RefreshRows();
            return m_panel->GetList()->GetItemText(0, 6) == "Downloading... (25%)";
        },
        1000000))
        << m_panel->GetList()->GetItemText(0, 6);
    EXPECT_EQ(m_panel->GetList()->GetItemText(1, 6), "Download Fail");
    EXPECT_TRUE(m_panel->GetSizeLabel()->IsShown());
    Shot(m_frame, m_panel->GetTransferButton(), "sound-library-pianos");
    // The download has to end inside the test: the local helper and its listener go out of scope
    // here, before TearDown gets to wait for the engine.
    m_server.Release();
    WaitIdle(*m_engine);
}

TEST_F(SoundLibraryPanelTest, UnknownTotalShowsTheReceivedAmount)
{
    // Harp's record has no size_kb
    VaskTest::SRoute drip = VaskTest::Answer(200, std::string(4096, 'x'));
    drip.kind = VaskTest::SRoute::kDrip;
    // With no length announced and no size in the index, there is nothing to take a percentage of.
    // The status then gives the amount received, without a bracket.
    drip.announcedLength = VaskTest::SRoute::kNoLength;
    m_server.SetRoute("/lib/Harp.vsmp4", drip);
    m_panel->SyncWithHost();
    Request(*m_panel, m_panel->GetRows()[2].files[0].url);
    m_server.WaitForDrip();
    m_panel->RefreshRows();
    const wxString status = m_panel->GetList()->GetItemText(2, 6);
    EXPECT_TRUE(status.StartsWith("Downloading... ")) << status;
    EXPECT_TRUE(status.EndsWith(" kB")) << status;
    EXPECT_EQ(status.Find('('), wxNOT_FOUND) << status;
    m_server.Release();
    WaitIdle(*m_engine);
}

TEST_F(SoundLibraryPanelTest, PanelDestroyedDuringADownloadReceivesNothing)
{
    DripViola(m_server);
    m_panel->SyncWithHost();
    Request(*m_panel, m_panel->GetRows()[1].files[0].url);
    m_server.WaitForDrip();
    // The panel goes while the server still holds back half of the file, so the download outlives
    // the one who asked for it. Its destructor also removes it from the frame, so TearDown does
    // not delete it a second time.
    delete m_panel;
    m_panel = nullptr;
    m_server.Release();
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(m_manager.downloads.empty());
}

TEST_F(SoundLibraryPanelTest, DestroyedPanelReceivesNothingQueuedBefore)
{
    m_panel->SyncWithHost();
    // These two calls queue notices for the panel, as the engine's own reports would. They are
    // still unprocessed when the panel is deleted, so running the events afterwards would touch
    // freed memory if they had not been dropped with it.
    m_panel->OnLibraryUpdated();
    m_panel->OnFileDownloaded("x", false);
    delete m_panel;
    m_panel = nullptr;
    wxTheApp->ProcessPendingEvents();
    // a library update after the panel went reaches no one
    ASSERT_TRUE(m_engine->UpdateIndex(true));
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    // There is no value to compare. The test passes by getting here without a crash.
    SUCCEED();
}

// The commands against a real partition panel of "Samp Lib".
class SoundLibraryCommands : public SoundLibraryPanelTest {
protected:
    void SetUp() override
    {
        SoundLibraryPanelTest::SetUp();
        // Another child of the frame, deleted with it in TearDown. It is not given the library
        // panel, so nothing syncs the two by itself and Connect calls SyncWithHost.
        m_ctrl = new CPartitionCtrl(m_frame, wxID_ANY, true);
        m_ctrl->SetPartitionIndex(ListTest::kPartition);
        m_ctrl->SetCommand(&m_fm);
        m_host.ctrl = m_ctrl;
        m_host.connected = true;
    }
    // Brings the partition panel into a given state and then the library panel into line with it.
    // State 0 accepts commands, while 1 and 2 are refused as busy. The pending events are run
    // before the sync, so the sync sees the finished state.
    void Connect(uint32_t freeMiB, int32_t state)
    {
        Kivo::FileManager::SPartitionInfo info;
        info.m_index = ListTest::kPartition;
        info.m_name = "Samp Lib";
        info.m_bankCount = 1;
        // With blocks of 1 MiB, the number of free blocks is the free space in MiB, and freeMiB
        // can be passed on unchanged.
        info.m_blockSize = 1048576;
        info.m_banks[0].SetLocationCount(8);
        info.m_usage.m_freeBlocks = freeMiB;
        m_ctrl->OnPartitionState(ListTest::kPartition, 0, info, m_files, wxString(), 0);
        m_ctrl->OnStateText(ListTest::kPartition, state, "state");
        wxTheApp->ProcessPendingEvents();
        m_panel->SyncWithHost();
    }

    PMTest::CFakeFileManager m_fm;
    // Connect passes this map on, so files meant to be on the partition have to be put in before
    // the call.
    ListTest::CFileMapOwner m_files;
    CPartitionCtrl* m_ctrl = nullptr;
};

// The partition holds A and B in slots 0 and 1 of its one bank; the librarian shows every
// slot, so that empty ones can be selected as targets.
class SoundLibrarySlots : public SoundLibraryCommands {
protected:
    void SetUp() override
    {
        SoundLibraryCommands::SetUp();
        for (const char* name : {"Viola", "Harp"})
            m_server.SetRoute(std::string("/lib/") + name + ".vsmp4",
                              VaskTest::Answer(200, FmTest::ServedContainer(m_dir.Path() / (std::string("served-") + name),
                                                                            std::vector<unsigned char>(1024, 0x44))));
        ListTest::Put(m_files, ListTest::MakeFile("A", 0, 0));
        ListTest::Put(m_files, ListTest::MakeFile("B", 0, 1));
    }
    CLibrarianCtrl* Librarian() const { return m_ctrl->GetList(0); }
    void SelectSlots(const std::vector<int32_t>& slots)
    {
        // Organise mode comes first because empty slots can be selected only while they are shown.
        // The old selection is then dropped, since this helper is called several times in a test.
        Librarian()->SetOrganizeMode(true);
        Librarian()->GetFileList()->DeselectAll();
        std::vector<SFileLocation> locations;
        for (int32_t slot : slots)
            locations.push_back({ListTest::kPartition, 0, slot});
        Librarian()->GetFileList()->SelectLocations(locations);
    }
    void SelectSounds(size_t count)
    {
        // Sets each row one way or the other, so nothing stays selected from an earlier call. The
        // first rows in the usual order are Cello, Viola and Harp.
        for (long row = 0; row < m_panel->GetList()->GetItemCount(); ++row)
            m_panel->GetList()->Select(row, size_t(row) < count);
    }
    void Settle()
    {
        WaitIdle(*m_engine);
        wxTheApp->ProcessPendingEvents();
    }
    // Where each sound went: file name and (bank, slot), in the order the instrument got them.
    std::vector<std::pair<wxString, std::pair<int32_t, int32_t>>> Placed() const
    {
        std::vector<std::pair<wxString, std::pair<int32_t, int32_t>>> placed;
        for (const auto& d : m_manager.downloads)
            placed.push_back({wxFileName(d.paths[0]).GetName(), {d.location.m_bank, d.location.m_location}});
        // Sorted by file name, so that the comparison does not depend on the order in which the
        // downloads finish. A pair of (-1, -1) means that the library chooses the place.
        std::sort(placed.begin(), placed.end());
        return placed;
    }
};

// Selected slots as targets: empty ones are used in order and the library places the rest;
// occupied ones only are ignored; a mix of both is refused with nothing sent.
TEST_F(SoundLibrarySlots, SelectedSlotsAreTheTargets)
{
    using TPlaced = std::vector<std::pair<wxString, std::pair<int32_t, int32_t>>>;
    // Slots 0 and 1 are occupied, 2 and 3 are empty. Three sounds on slots 2 and 3 put Cello in 2
    // and Viola in 3, following the rows, and Harp is left to the library. The expected lists are
    // sorted by name as in Placed, so Harp stands before Viola there.
    const struct {
        const char* what;
        std::vector<int32_t> slots;
        size_t sounds;
        const char* message;
        TPlaced placed;
    } cases[] = {
        {"one occupied and one empty", {0, 2}, 2,
         "Mixing empty and occupied slots on keyboard is not valid as targets for file transfer", {}},
        {"two empty slots, three sounds", {2, 3}, 3, nullptr,
         {{"Cello", {0, 2}}, {"Harp", {-1, -1}}, {"Viola", {0, 3}}}},
        {"only occupied", {0, 1}, 2, nullptr, {{"Cello", {-1, -1}}, {"Viola", {-1, -1}}}},
        {"no slot", {}, 1, nullptr, {{"Cello", {-1, -1}}}},
    };
    Connect(100, 0);
    for (const auto& c : cases) {
        // The records of the fake library and the prompt grow across cases and are emptied for
        // each one. The cache is kept: sounds fetched for the second case are sent directly in the
        // later ones, with the same placement.
        m_manager.downloads.clear();
        m_shown.m_prompt.m_boxes.clear();
        SelectSlots(c.slots);
        SelectSounds(c.sounds);
        m_panel->TransferSelected();
        Settle();
        if (c.message) {
            ASSERT_EQ(Boxes().size(), 1u) << c.what;
            EXPECT_EQ(Boxes()[0].m_text, c.message) << c.what;
            EXPECT_EQ(Boxes()[0].m_title, "") << c.what;
            EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 0u) << c.what;
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.what;
        }
        EXPECT_EQ(Placed(), c.placed) << c.what;
    }
}

// Space: what is selected plus what this partition still waits for, against what is free,
// counted in 64 bits (a sound of 5 GiB, a partition of 6 GiB).
TEST_F(SoundLibrarySlots, SpaceCheckIn64Bits)
{
    // Fifty needs 50 MiB and Huge 5120. 60 + 50 = 110 exceeds 100 and is refused, while 50 + 50 =
    // 100 fits exactly and is accepted. 1025 + 5120 = 6145 is one more than the 6144 free. Counted
    // in 32-bit bytes, 6145 MiB would wrap round to 2049 and the message would give wrong numbers.
    const struct {
        uint32_t freeMiB;
        int64_t pendingMiB;
        const char* sound;
        const char* message;
    } cases[] = {
        {100, 60, "Fifty", "Not enough available space in partition. 100 MB free. 110 MB required"},
        {100, 50, "Fifty", nullptr},
        {6 * 1024, 0, "Huge", nullptr},
        {6 * 1024, 1025, "Huge", "Not enough available space in partition. 6144 MB free. 6145 MB required"},
    };
    m_host.banks = {{"Big", 5, 0}};
    for (const auto& c : cases) {
        m_shown.m_prompt.m_boxes.clear();
        // Drops the pending request of the case before, which would otherwise be added to this
        // one's and shift the sums.
        m_panel->CancelAll();
        Connect(c.freeMiB, 0);
        ASSERT_EQ(Names(), (std::vector<wxString>{"Fifty", "Huge"}));
        Kivo::FileManager::Util::STransferItem pending;
        pending.m_url = "http://elsewhere/Pending.vsmp4";
        pending.m_partitionName = "Samp Lib";
        pending.m_size = c.pendingMiB * 1048576;
        // Enqueued without Add, so it stays pending: it takes up space in the sum, but no download
        // of it starts.
        m_panel->GetTransferHelper().EnqueueTransfer(pending);
        for (long row = 0; row < 2; ++row)
            m_panel->GetList()->Select(row, Names()[size_t(row)] == c.sound);
        // Requests are searched from this point on. The third case fetches Huge, and without the
        // mark the fourth would find that old request and take its refused transfer for an
        // accepted one.
        const size_t asked = m_server.Requests().size();
        m_panel->TransferSelected();
        Settle();
        const std::string what = std::string(c.sound) + " with " + std::to_string(c.pendingMiB) + " MiB pending";
        // an accepted transfer asks the server for the sound (which has none to give)
        const auto requests = m_server.Requests();
        const bool fetched = std::find(requests.begin() + long(asked), requests.end(),
                                       std::string("/lib/") + c.sound + ".vsmp4") != requests.end();
        if (c.message) {
            ASSERT_EQ(Boxes().size(), 1u) << what;
            EXPECT_EQ(Boxes()[0].m_text, c.message) << what;
            EXPECT_FALSE(fetched) << what;
        } else {
            EXPECT_TRUE(Boxes().empty()) << what;
            EXPECT_TRUE(fetched) << what;
        }
    }
}

// A substitution is refused while the partition is busy (states 1 and 2); otherwise the
// library is asked to replace the selected file, after a download when the sound is not
// cached yet; without the relink feature the library refuses and nothing is queued or sent.
TEST_F(SoundLibrarySlots, SubstituteAsksTheLibrary)
{
    // Slot 0 holds A and one sound is selected, so the selection is complete and being busy is the
    // only ground left for refusing.
    for (int32_t state : {1, 2}) {
        m_shown.m_prompt.m_boxes.clear();
        Connect(100, state);
        SelectSlots({0});
        SelectSounds(1);
        m_panel->SubstituteSelected();
        ASSERT_EQ(Boxes().size(), 1u) << state;
        EXPECT_TRUE(Boxes()[0].m_text.StartsWith("Substitute not available. ")) << Boxes()[0].m_text;
        EXPECT_TRUE(Boxes()[0].m_text.EndsWith(" is busy")) << Boxes()[0].m_text;
        EXPECT_EQ(Boxes()[0].m_title, "Info");
    }
    m_shown.m_prompt.m_boxes.clear();
    Connect(100, 0);
    SelectSlots({0});
    SelectSounds(1);
    m_manager.replaceFeature = true;
    m_panel->SubstituteSelected();
    // Cello is not cached yet, so the replacement waits as a request for its download. The library
    // is asked only in Settle, once the file has arrived.
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 1u);
    Settle();
    ASSERT_EQ(m_manager.replaced.size(), 1u);
    EXPECT_EQ(m_manager.replaced[0].first.m_bank, 0);
    EXPECT_EQ(m_manager.replaced[0].first.m_location, 0);
    EXPECT_TRUE(m_manager.replaced[0].second.EndsWith("Cello.vsmp4")) << m_manager.replaced[0].second;

    m_manager.replaced.clear();
    // The slot and the sound are still selected and Cello is cached now, so the library is asked
    // directly and refuses. The checks after it make sure that the refusal leaves no request, no
    // "Queued" row and no box behind.
    m_manager.replaceFeature = false;
    m_panel->SubstituteSelected();
    Settle();
    m_panel->RefreshRows();
    EXPECT_TRUE(m_manager.replaced.empty());
    EXPECT_TRUE(m_manager.downloads.empty());
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 0u);
    for (long row = 0; row < m_panel->GetList()->GetItemCount(); ++row)
        EXPECT_NE(m_panel->GetList()->GetItemText(row, 6), "Queued") << row;
    EXPECT_TRUE(Boxes().empty());
}

// Sounds that are all on the instrument start nothing and say so.
TEST_F(SoundLibrarySlots, AllOnTheInstrument)
{
    // partitions[1] is "Samp Lib", the second one added in SetUp. The files go in before Connect,
    // whose sync then sets the images: 0 in column 1 for Cello and none for Harp in row 2.
    m_manager.partitions[1]->AddFile(ListTest::MakeFile("Cello", 0, 0));
    m_manager.partitions[1]->AddFile(ListTest::MakeFile("Viola", 0, 1));
    Connect(100, 0);
    EXPECT_EQ(CellImage(0, 1), 0);
    EXPECT_EQ(CellImage(2, 1), -1);
    SelectSounds(2);
    m_panel->TransferSelected();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "All selected files already exist on instrument");
    EXPECT_EQ(Boxes()[0].m_title, "All selected files already exist on instrument");
    Settle();
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 0u);
    EXPECT_TRUE(m_manager.downloads.empty());
}

TEST_F(SoundLibraryCommands, BusyPanelAndSubstituteSelection)
{
    Connect(100, 1);
    m_panel->GetList()->Select(0);
    m_panel->TransferSelected();
    // No file is selected on the partition. This is found before the busy state is looked at, so
    // the second box is about the selection, although the panel is as busy as it was for the
    // first.
    m_panel->SubstituteSelected();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Boxes()[0].m_text.StartsWith("Transfer file not available. ")) << Boxes()[0].m_text;
    EXPECT_TRUE(Boxes()[0].m_text.EndsWith(" is busy"));
    EXPECT_EQ(Boxes()[0].m_title, "Info");
    EXPECT_TRUE(Boxes()[1].m_text.StartsWith("Select 1 file in Sound Library and 1 file on "));
    EXPECT_EQ(Boxes()[1].m_title, "Error");
    EXPECT_TRUE(m_manager.downloads.empty());
}

TEST_F(SoundLibraryCommands, SpaceCountsPendingRequests)
{
    // 2 MiB pending and 1 MiB for Viola make 3 against 2 free. The refused transfer is not queued,
    // so the count stays at the one request made by hand.
    Connect(2, 0);
    Kivo::FileManager::Util::STransferItem pending;
    pending.m_url = "http://elsewhere/Pending.vsmp4";
    pending.m_partitionName = "Samp Lib";
    pending.m_size = 2 * 1048576;
    m_panel->GetTransferHelper().EnqueueTransfer(pending);
    m_panel->GetList()->Select(1);  // Viola, 1 MiB
    m_panel->TransferSelected();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "Not enough available space in partition. 2 MB free. 3 MB required");
    EXPECT_EQ(m_panel->GetTransferHelper().GetQueueCount(), 1u);
}

TEST_F(SoundLibraryCommands, TransferWithoutSlotsLetsTheLibraryPlaceTheFile)
{
    Connect(100, 0);
    m_panel->GetList()->Select(0);  // Cello, not cached
    m_panel->TransferSelected();
    EXPECT_TRUE(Boxes().empty());
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(m_manager.downloads.size(), 1u);
    EXPECT_TRUE(m_manager.downloads[0].paths[0].EndsWith("Cello.vsmp4"));
    // -1 for bank and slot leaves the choice of the place to the library, as no target was
    // selected on the partition.
    EXPECT_EQ(m_manager.downloads[0].location.m_bank, -1);
    EXPECT_EQ(m_manager.downloads[0].location.m_location, -1);

    // now cached: a second transfer goes straight to the library
    m_panel->TransferSelected();
    EXPECT_EQ(m_manager.downloads.size(), 2u);

    // a library that cannot reach the instrument refuses each cached file, and the loop goes on
    m_manager.available = false;
    // Adds Viola to Cello, so the loop meets a cached file, which is refused with a box, and then
    // one that has to be fetched. One box in total shows that Viola did not take the same path;
    // its row shows the failed download later.
    m_panel->GetList()->Select(1);
    m_panel->TransferSelected();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "Unable to transfer files to instrument");
    EXPECT_EQ(Boxes()[0].m_title, "Transfer error");
    // Viola was still asked for; it has no file to fetch, so nothing more is sent
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    m_panel->RefreshRows();
    EXPECT_EQ(m_panel->GetList()->GetItemText(1, 6), "Download Fail");
    EXPECT_EQ(m_manager.downloads.size(), 2u);
}

TEST_F(SoundLibraryPanelTest, RefusedHandOverNamesTheCachedFile)
{
    m_panel->SyncWithHost();
    // Set before the request, and without effect on the download itself: Cello arrives in the
    // cache, and only the hand-over afterwards is turned down.
    m_manager.available = false;
    const wxString cello = m_panel->GetRows()[0].files[0].url;
    Request(*m_panel, cello);
    WaitIdle(*m_engine);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(Boxes().size(), 1u);
    // The cached file by its name, and why it was not sent.
    EXPECT_EQ(Boxes()[0].m_text, "Unable to restore Cello.vsmp4: the instrument is not connected");
    EXPECT_EQ(Boxes()[0].m_title, "Restore error");
}

// The bounding box of the pixels in rows [top, bottom) that differ from the background, and
// the pixel that differs most.
struct SInk {
    wxRect box;
    wxColour strongest;
};
SInk FindInk(const wxImage& image, const wxColour& background, int top, int bottom)
{
    SInk ink;
    // The starting values lie outside the image, so the first pixel found replaces them. If right
    // is still -1 at the end there was no ink, and the box stays empty.
    int best = 0, left = image.GetWidth(), right = -1, first = -1, last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            // The distance is the sum of the differences in red, green and blue. Pixels below 60
            // are taken as the faint rim of smoothed edges and do not widen the box: (230, 230,
            // 230) on (240, 240, 240) gives 30 and is passed over.
            const int d = std::abs(c.Red() - background.Red()) + std::abs(c.Green() - background.Green()) +
                          std::abs(c.Blue() - background.Blue());
            if (d < 60)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            last = y;
            if (first < 0)
                first = y;
            if (d > best) {
                best = d;
                ink.strongest = c;
            }
        }
    // Both corners belong to the rectangle, so its right and bottom are the last columns and rows
    // with ink.
    if (right >= 0)
        ink.box = wxRect(wxPoint(left, first), wxPoint(right, last));
    return ink;
}

// The most frequent colour among the pixels in rows [top, bottom) that are not the
// background: a shape's fill.
wxColour FillColour(const wxImage& image, const wxColour& background, int top, int bottom)
{
    std::map<uint32_t, int> counts;
    for (int y = top; y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            // Compared exactly, so smoothed edge pixels are counted as well, but they spread over
            // many shades and lose against the even fill. If the rows hold nothing but background,
            // the colour returned is not set.
            if (c != background)
                ++counts[c.GetRGB()];
        }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    wxColour colour;
    if (most != counts.end())
        colour.SetRGB(most->first);
    return colour;
}

// Where a text's ink lies when drawn at (0, 0) in the button's font, as the button draws.
wxRect ReferenceInk(CSoundLibraryButton& button, const wxString& text, const wxColour& background)
{
    const wxSize extent = button.GetTextSize(text);
    // Four spare pixels each way keep strokes that reach beyond the measured extent from being cut
    // off.
    wxBitmap bitmap(extent.x + 4, extent.y + 4);
    {
        // The inner block ends both drawing contexts before the bitmap is read. Until then it is
        // still selected into the memory context, and drawing may not have reached it.
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.SetFont(button.GetDrawFont());
        // Only the position counts here, so the text can be black in each state. It stands out
        // from either background: from (40, 40, 40) it differs by 120, twice the threshold in
        // FindInk.
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 0, 0);
    }
    return FindInk(bitmap.ConvertToImage(), background, 0, extent.y + 4).box;
}

// The painted button, probed: the icon at the top centre, the title centred at y 52 and the
// subtitle at y 66 (to a pixel), in the colour of each state on either appearance.
TEST(SoundLibraryButtonTest, PaintedTextPositionsAndColours)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "button", wxDefaultPosition, wxSize(300, 200));
    const wxColour light(240, 240, 240), dark(40, 40, 40);
    // The icon has the text's colour on hover and disabled in light, and disabled in dark. It
    // differs in the other cases, for instance white text over a (0xdd, 0x51, 0x4a) icon on dark
    // hover, so the two are given separately.
    const struct {
        const char* what;
        bool dark;
        bool enabled;
        bool hover;
        wxColour text;
        wxColour icon;
    } cases[] = {
        {"normal", false, true, false, wxColour(0, 0, 0), wxColour(0x8c, 0x1b, 0x10)},
        {"hover", false, true, true, wxColour(221, 81, 74), wxColour(0xdd, 0x51, 0x4a)},
        {"disabled", false, false, false, wxColour(191, 191, 191), wxColour(0xbf, 0xbf, 0xbf)},
        {"dark normal", true, true, false, wxColour(191, 191, 191), wxColour(0x8c, 0x1b, 0x10)},
        {"dark hover", true, true, true, wxColour(255, 255, 255), wxColour(0xdd, 0x51, 0x4a)},
        {"dark disabled", true, false, false, wxColour(96, 96, 96), wxColour(0x60, 0x60, 0x60)},
    };
    for (auto make : {&CSoundLibraryButton::MakeTransfer, &CSoundLibraryButton::MakeSubstitute,
                      &CSoundLibraryButton::MakeSave})
        for (const auto& c : cases) {
            // Set before the button is made, so that the new button takes over the background
            // against which its pixels are compared.
            frame->SetBackgroundColour(c.dark ? dark : light);
            CSoundLibraryButton* button = make(frame, wxID_ANY);
            const wxString what = button->GetLabel() + " " + c.what;
            button->SetDarkAppearance(c.dark);
            button->Enable(c.enabled);
            if (c.hover) {
                // The hover state comes from an event sent by hand, so the result does not depend
                // on where the real pointer is.
                wxMouseEvent enter(wxEVT_ENTER_WINDOW);
                button->GetEventHandler()->ProcessEvent(enter);
            }
            const wxImage image = button->PaintToCache().ConvertToImage();
            const int width = image.GetWidth();
            ASSERT_EQ(image.GetHeight(), 80) << what;
            const wxColour background = c.dark ? dark : light;

            const SInk iconInk = FindInk(image, background, 0, 46);
            EXPECT_EQ(FillColour(image, background, 0, 46).GetAsString(wxC2S_HTML_SYNTAX),
                      c.icon.GetAsString(wxC2S_HTML_SYNTAX))
                << what;
            const wxRect icon = iconInk.box;
            EXPECT_GE(icon.GetTop(), 0) << what;
            EXPECT_LE(icon.GetBottom(), 44) << what;
            // A shape is centred when its left and right columns add up to width - 1. In a width
            // of 101, an icon from column 30 to 70 gives 100; the 2 allows for a shift of one
            // pixel.
            EXPECT_NEAR(icon.GetLeft() + icon.GetRight(), width - 1, 2) << what;

            const struct {
                wxString text;
                int y;
            } lines[] = {{button->GetTitle(), 52}, {button->GetSubtitle(), 66}};
            for (const auto& line : lines) {
                // Each line is searched in a band of 14 rows, 52 to 65 for the title and 66 to 79
                // for the subtitle. The bands meet without overlapping and end with the 80 rows of
                // the image.
                const SInk ink = FindInk(image, background, line.y, line.y + 14);
                const wxRect reference = ReferenceInk(*button, line.text, background);
                const int x = (width - button->GetTextSize(line.text).x) / 2;
                // Glyphs do not start exactly at the drawing position. The expected edge is
                // therefore the computed position plus the offset at which the same text, drawn at
                // (0, 0), has its ink.
                EXPECT_NEAR(ink.box.GetLeft(), x + reference.GetLeft(), 1) << what << " " << line.text;
                EXPECT_NEAR(ink.box.GetRight(), x + reference.GetRight(), 1) << what << " " << line.text;
                EXPECT_NEAR(ink.box.GetTop(), line.y + reference.GetTop(), 1) << what << " " << line.text;
                EXPECT_NEAR(ink.box.GetBottom(), line.y + reference.GetBottom(), 1) << what << " " << line.text;
                // Smoothed pixels lie between the background and the text's colour, so the one
                // furthest from the background is fully covered and carries the exact colour.
                EXPECT_EQ(ink.strongest, c.text) << what << " " << line.text;
            }
            // Removes the button at once, so that those of earlier rounds do not pile up in the
            // frame.
            button->Destroy();
        }
    delete frame;
}

TEST(SoundLibraryButtonTest, SizeColoursAndPicture)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(420, 200));
    auto* transfer = CSoundLibraryButton::MakeTransfer(frame, 30010);
    EXPECT_EQ(transfer->GetLabel(), "Transfer To Instrument");
    const int widest = std::max({transfer->GetTitleExtent().x, transfer->GetSubtitleExtent().x,
                                 transfer->GetIconSize().x});
    EXPECT_EQ(transfer->GetSize(), wxSize(widest + 10, 80));
    EXPECT_GT(transfer->GetSubtitleExtent().x, transfer->GetIconSize().x);
    // For this button the subtitle is the widest of the three parts and so sets the width, with 10
    // pixels added. If a new text or icon changes that, this line fails while the general rule
    // above still holds.
    EXPECT_EQ(transfer->GetSize().x, transfer->GetSubtitleExtent().x + 10);

    // State 0 is normal, 1 hover and 3 disabled; in light, state 2 looks the same as hover. The
    // icons for normal and hover serve both appearances, while disabled has one for each, 2 in
    // light and 3 in dark.
    const struct {
        int state;
        bool dark;
        wxColour text;
        int icon;
    } cases[] = {
        {0, false, wxColour(0, 0, 0), 0},       {1, false, wxColour(221, 81, 74), 1},
        {2, false, wxColour(221, 81, 74), 1},   {3, false, wxColour(191, 191, 191), 2},
        {0, true, wxColour(191, 191, 191), 0},  {1, true, wxColour(255, 255, 255), 1},
        {3, true, wxColour(96, 96, 96), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSoundLibraryButton::TextColour(c.state, c.dark), c.text) << c.state << c.dark;
        EXPECT_EQ(CSoundLibraryButton::IconIndex(c.state, c.dark), c.icon) << c.state << c.dark;
    }

    auto* substitute = CSoundLibraryButton::MakeSubstitute(frame, 30011);
    auto* save = CSoundLibraryButton::MakeSave(frame, 30012);
    // hover, disabled and normal side by side
    substitute->Disable();
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    transfer->GetEventHandler()->ProcessEvent(enter);
    // Checked before the picture is taken, so that the first button in it really shows the hover
    // state.
    ASSERT_EQ(transfer->GetState(), 1);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (auto* button : {transfer, substitute, save})
        sizer->Add(button, 0, wxALL, 10);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    Shot(frame, save, "sound-library-buttons-light");
    for (auto* button : {transfer, substitute, save}) {
        // The dark appearance changes the text and icon but not the background, which is why the
        // buttons and the frame are given theirs separately.
        button->SetDarkAppearance(true);
        button->SetBackgroundColour(wxColour(40, 40, 40));
    }
    frame->SetBackgroundColour(wxColour(40, 40, 40));
    frame->Refresh();
    Shot(frame, save, "sound-library-buttons-dark");
    delete frame;
}

}  // namespace
