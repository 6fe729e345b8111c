// The one-page editor's commands on the real page: what the main frame receives from the
// toolbar, the buttons and the page's menu ids, the drop-down menus through the menu seam,
// play and transfer, the instrument fields, "Show in folder", the online manual and the
// connection callbacks with the compatibility warning.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/ui/DlgMsg.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/vocabulary/SoundCategories.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/UrlOpener.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Theme.h"

namespace {

using PageTest::CPageHarness;

// Takes the place of the real opener while installed as the service, so addresses are kept for the
// test and no browser starts.
class CRecordingUrlOpener : public TabSimple::IUrlOpener {
public:
    void OpenUrl(const wxString& url) override { m_urls.push_back(url); }
    std::vector<wxString> m_urls;
};

// Runs the real page in a harness frame. Events are sent to the page or its controls and climb
// from there to the frame, where the handlers bound in SetUp note the ids that arrive. What a test
// finds in m_frameMenus or m_frameButtons is therefore what the page let through or sent on
// itself.
class SimpleCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<CPageHarness>(new CTabSimple);
        ASSERT_TRUE(h->Page());
        // The main frame's side: every menu command and button click that climbs to it.
        h->Frame()->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_frameMenus.push_back(event.GetId()); });
        // Neither handler calls Skip, so an event ends here once its id is noted.
        h->Frame()->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { m_frameButtons.push_back(event.GetId()); });
    }
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }
    // The XRC registry gives the same number for the same name wherever it is asked, so the tests
    // can name ids as the page does.
    static int Id(const char* name) { return int(wxXmlResource::GetXRCID(name)); }
    // Sends the button event straight to the control and returns when it has been handled. It
    // doesn't look at whether the control is shown or enabled, so tests of those states must ask
    // the control itself.
    static void Click(wxWindow* control)
    {
        wxCommandEvent event(wxEVT_BUTTON, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // Starts at the page, which sees the id first; only what it passes on, translated or not,
    // reaches the frame.
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&Page());
        Page().GetEventHandler()->ProcessEvent(event);
    }

    // Built before SetUp creates the page and destroyed after the harness, as the page's controls
    // draw on the theme.
    Widgets::CTheme m_theme;
    std::unique_ptr<CPageHarness> h;
    WidgetsTest::CFakePopupMenu m_menu;
    std::vector<int> m_frameMenus;
    std::vector<int> m_frameButtons;
};

TEST_F(SimpleCommands, ButtonsAndMenuIdsReachTheMainFrameAtOnce)
{
    CTabSimple& p = Page();
    // Each row is either a button or a menu id: with a null button the id is used, otherwise the
    // id is ignored.
    const struct {
        const char* button;  // or the menu id below
        int menuId;
        const char* command;
    } cases[] = {
        {"ID_TOOL_BUTTON_NEW", 0, "ID_MENUITEM_NEW_PROJECT"},
        {"ID_TOOL_BUTTON_OPEN", 0, "ID_MENUITEM_OPEN_PROJECT"},
        {"ID_TOOL_BUTTON_SAVE", 0, "ID_MENUITEM_SAVE_PROJECT"},
        {"ID_TOOL_BUTTON_IMPORT", 0, "ID_MENUITEM_IMPORT_SMART"},
        {"ID_TOOL_BUTTON_CONFIG", 0, "ID_MENUITEM_SETTINGS"},
        {"ID_TOOL_BUTTON_UNDO", 0, "ID_MENUITEM_UNDO"},
        {"ID_TOOL_BUTTON_REDO", 0, "ID_MENUITEM_REDO"},
        {"ID_TOOL_BUTTON_COPY", 0, "ID_MENUITEM_COPY_ZONE"},
        {"ID_TOOL_BUTTON_PASTE", 0, "ID_MENUITEM_PASTE_ZONE"},
        {"ID_BUTTON_TRANSPOSE_INC", 0, "ID_MENUITEM_TRANS_SEM_UP"},
        {"ID_BUTTON_TRANSPOSE_DEC", 0, "ID_MENUITEM_TRANS_SEM_DOWN"},
        {"ID_BUTTON_ZONE_SELECT_ALL", 0, "ID_SELECT_ALL"},
        {"ID_BUTTON_REMOVE_ZONE", 0, "ID_MENUITEM_REMOVE"},
        {"ID_BUTTON_MANAGE_VASK", 0, "ID_OPEN_MANAGER"},
        {nullptr, 1, "ID_MENUITEM_TRANS_SEM_UP"},
        {nullptr, 2, "ID_MENUITEM_TRANS_SEM_DOWN"},
        {nullptr, 3, "ID_MENUITEM_TRANS_OCT_UP"},
        {nullptr, 4, "ID_MENUITEM_TRANS_OCT_DOWN"},
        {nullptr, 5, "ID_MENUITEM_STROKE_GAIN_NORMALIZE"},
        {nullptr, 6, "ID_MENUITEM_STROKE_GAIN_RESET"},
        {nullptr, 7, "ID_MENUITEM_COPY_ZONE"},
        {nullptr, 8, "ID_MENUITEM_PASTE_ZONE"},
        {nullptr, 9, "ID_MENUITEM_IMPORT_MULTI"},
        {nullptr, 10, "ID_MENUITEM_SAVE_PROJECT"},
        {nullptr, 11, "ID_MENUITEM_SAVEAS_PROJECT"},
        {nullptr, 12, "ID_MENUITEM_CONSOLIDATE_PROJECT"},
        {nullptr, 15, "wxID_ABOUT"},
        {nullptr, 19, "ID_MENUITEM_IMPORT_SELECTION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : std::to_string(c.menuId));
        // Cleared for each row, so the comparison with a one-element list also fails when a
        // command arrives twice or a second one follows it.
        m_frameMenus.clear();
        if (c.button) {
            wxWindow* button = p.FindWindow(Id(c.button));
            ASSERT_NE(button, nullptr);
            Click(button);
        } else {
            Menu(c.menuId);
        }
        // Processed, not queued: the frame has it when the click returns.
        EXPECT_EQ(m_frameMenus, std::vector<int>{Id(c.command)});
    }
    // The table names this id like the others; the check makes sure that the registry resolves the
    // name to the stock wxWidgets value and not to a newly made id.
    EXPECT_EQ(Id("wxID_ABOUT"), int(wxID_ABOUT));
    // Only ids the page gives no meaning reach the frame as they are.
    m_frameMenus.clear();
    Menu(16000);
    EXPECT_EQ(m_frameMenus, std::vector<int>{16000});
}

TEST_F(SimpleCommands, SettingsRefreshTheGraphAndTheAboutBoxGivesTheFocusBack)
{
    CTabSimple& p = Page();
    // The graph refresh is a change notification of its own after the settings command.
    EXPECT_TRUE(h->Edit([&] { Click(p.Controls().m_btnConfig); }));
    // Only the difference counts, as the page may have given the focus back before. Undo adds
    // nothing, while About adds exactly one.
    const int focus = h->Host().m_focusCalls;
    Click(p.Controls().m_btnUndo);
    EXPECT_EQ(h->Host().m_focusCalls, focus);
    Menu(TabSimple::kMenuAbout);
    EXPECT_EQ(h->Host().m_focusCalls, focus + 1);
}

// Writes a menu as one line, so a whole menu is checked with one comparison: entries are parted by
// a bar, a negative id becomes a star, a disabled entry ends in (off), and a submenu follows in
// brackets. A Level submenu with two entries reads *:Level[5:Normalize|6:Reset].
std::string Entries(const std::vector<Widgets::SMenuEntry>& entries)
{
    std::string out;
    for (const Widgets::SMenuEntry& e : entries) {
        // The call for a submenu starts with an empty string of its own, so no bar comes directly
        // after an opening bracket.
        if (!out.empty())
            out += '|';
        out += e.m_id < 0 ? std::string("*") : std::to_string(e.m_id);
        out += ':';
        out += e.m_text.utf8_string();
        if (!e.m_enabled)
            out += "(off)";
        if (e.IsSubMenu()) {
            out += '[';
            out += Entries(e.m_subMenu);
            out += ']';
        }
    }
    return out;
}

TEST_F(SimpleCommands, DropDownMenusOpenBelowTheToolbarAndForwardTheChoice)
{
    CTabSimple& p = Page();
    h->Frame()->SetSize(1600, 900);
    h->Frame()->Layout();
    // wxRect::GetBottom is the last row inside the rectangle, so 1 leads to the first row under
    // the toolbar and 2 is the gap. A toolbar at 0 with height 40 has its bottom at 39 and the
    // menu at 42.
    const int below = p.Controls().m_pnlToolbar->GetRect().GetBottom() + 1 + 2;
    // The Tools button opens the same menu as its arrow, so the last row has the button in both
    // columns. The project was never saved, which is why Consolidate is off in the first row.
    const struct {
        wxWindow* dropDown;
        wxWindow* button;
        int choice;
        const char* entries;
        const char* command;
    } cases[] = {
        {p.Controls().m_dropSave, p.Controls().m_btnSave, 11, "11:Save As.. (Shift+Ctrl+S)|12:Consolidate Project(off)",
         "ID_MENUITEM_SAVEAS_PROJECT"},
        {p.Controls().m_dropImport, p.Controls().m_btnImport, 9, "9:Manual Import...", "ID_MENUITEM_IMPORT_MULTI"},
        {p.Controls().m_dropHelp, p.Controls().m_btnHelp, 15, "13:View Online Help|15:About...", "wxID_ABOUT"},
        {p.Controls().m_dropTools, p.Controls().m_btnTools, 5, "*:Level[5:Normalize|6:Reset]", "ID_MENUITEM_STROKE_GAIN_NORMALIZE"},
        {p.Controls().m_btnTools, p.Controls().m_btnTools, 6, "*:Level[5:Normalize|6:Reset]", "ID_MENUITEM_STROKE_GAIN_RESET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_frameMenus.clear();
        // Replaces whatever the script still held with the single choice for this click.
        m_menu.m_script.assign(1, c.choice);
        const int shows = m_menu.m_shows;
        Click(c.dropDown);
        ASSERT_EQ(m_menu.m_shows, shows + 1);
        // The menu is opened on the page, not on the arrow that was clicked, so its position is in
        // the page's coordinates.
        EXPECT_EQ(m_menu.m_window, &p);
        EXPECT_EQ(Entries(m_menu.m_entries), c.entries);
        // The left edge is that of the main button, not of the narrow arrow beside it.
        EXPECT_EQ(m_menu.m_pos, wxPoint(c.button->GetPosition().x, below));
        EXPECT_EQ(m_frameMenus, std::vector<int>{Id(c.command)});
    }
    // Closed without a choice: nothing reaches the frame.
    m_frameMenus.clear();
    Click(p.Controls().m_dropHelp);
    EXPECT_TRUE(m_frameMenus.empty());
}

TEST_F(SimpleCommands, OpenDropDownListsTheRecentProjects)
{
    CTabSimple& p = Page();
    // No recent-projects menu: no menu at all.
    Click(p.Controls().m_dropOpen);
    EXPECT_EQ(m_menu.m_shows, 0);
    wxMenu recent;
    // The host only borrows the menu, which belongs to this test.
    h->Host().m_recentMenu = &recent;
    Click(p.Controls().m_dropOpen);
    ASSERT_EQ(m_menu.m_shows, 1);
    // An empty recent menu still opens, with one disabled line that has no id to choose.
    EXPECT_EQ(Entries(m_menu.m_entries), "*:No Recent Projects(off)");
    // The labels keep their ampersands in the drop-down, so the number keys go on working as
    // shortcuts there.
    recent.Append(5051, wxS("&1 Strings.vsmpproj"));
    recent.Append(5052, wxS("&2 Piano.vsmpproj"));
    m_menu.m_script.assign(1, 5052);
    Click(p.Controls().m_dropOpen);
    EXPECT_EQ(Entries(m_menu.m_entries), "5051:&1 Strings.vsmpproj|5052:&2 Piano.vsmpproj");
    // The recent item's own id goes on to the frame, which opens that project.
    EXPECT_EQ(m_frameMenus, std::vector<int>{5052});
    // The menu is a local and ends before the harness, so the host must let go of it first.
    h->Host().m_recentMenu = nullptr;
}

TEST_F(SimpleCommands, ConsolidateIsOfferedOnlyForASavedProjectNotYetConsolidated)
{
    CTabSimple& p = Page();
    ASSERT_GE(h->AddStroke("tone", 60), 0);
    Project::CProjectManager* manager = Project::CProjectManager::Get();
    ASSERT_NE(manager, nullptr);
    VaskTest::CScratchDir folder;
    const wxString path = wxString::FromUTF8((folder / "Saved.vsmpproj").string());
    // The steps build on one another with one project: the unsaved state can only be tested first,
    // and consolidating writes to the path of the save before it.
    const struct {
        const char* step;
        int mode;  // -1: not saved
        bool offered;
    } cases[] = {
        {"never saved", -1, false},
        {"saved", Project::CProjectManager::kModeSave, true},
        {"consolidated", Project::CProjectManager::kModeConsolidate, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Mode -1 leaves out the save, so the first row sees the project as it was created.
        if (c.mode >= 0) {
            ASSERT_EQ(manager->SaveToPath(path, false, c.mode), Project::CProjectManager::kDone);
        }
        // No choice is scripted, so opening the menu only records its entries and doesn't
        // consolidate anything.
        Click(p.Controls().m_dropSave);
        // Looked up by id, so the check doesn't depend on where the entry stands in the menu.
        const Widgets::SMenuEntry* consolidate = Widgets::FindMenuEntry(m_menu.m_entries, 12);
        ASSERT_NE(consolidate, nullptr);
        EXPECT_EQ(consolidate->m_enabled, c.offered);
    }
}

TEST_F(SimpleCommands, PlayStopsARecordingOrAsksTheViewToPlayOrStop)
{
    CTabSimple& p = Page();
    std::vector<int> records;
    h->Frame()->Bind(wxEVT_RECORD_COMMAND, [&](wxCommandEvent& event) { records.push_back(event.GetId()); });
    Click(p.Controls().m_btnPlay);
    EXPECT_EQ(m_frameButtons, std::vector<int>{Id("ID_BUTTON_PLAY_AUDIO")});
    // The same button asks for the opposite once the page has been told that audio is playing.
    p.SetPlayState(1);
    m_frameButtons.clear();
    Click(p.Controls().m_btnPlay);
    EXPECT_EQ(m_frameButtons, std::vector<int>{Id("ID_BUTTON_STOP_AUDIO")});
    // Back to not playing, so that the recorder's state alone decides what the next clicks do.
    p.SetPlayState(0);
    // Armed or recording: play only asks the recorder to stop.
    TabSimple::CRecordHandler* recorder = Probe(p).GetRecordHandler();
    for (int state : {TabSimple::CRecordHandler::kArmed, TabSimple::CRecordHandler::kRecording}) {
        recorder->OnRecordStatus(state, state == TabSimple::CRecordHandler::kArmed ? 0 : -1);
        m_frameButtons.clear();
        records.clear();
        Click(p.Controls().m_btnPlay);
        EXPECT_TRUE(m_frameButtons.empty()) << state;
        // Request 2 is the recorder's stop. It goes out once in either state, and the empty button
        // list above shows that neither play nor stop was asked of the view as well.
        EXPECT_EQ(records, std::vector<int>{2}) << state;
    }
    // Idle again, as an active recorder would change what the page does with further clicks.
    recorder->OnRecordStatus(TabSimple::CRecordHandler::kIdle, 0);
    // The transfer click travels on to the main view.
    m_frameButtons.clear();
    Click(p.Controls().m_btnTransfer);
    EXPECT_EQ(m_frameButtons, std::vector<int>{p.Controls().m_btnTransfer->GetId()});
}

TEST_F(SimpleCommands, InstrumentFieldsWriteTheProject)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    const CCategoryList* categories = Probe(p).GetCategories();
    ASSERT_NE(categories, nullptr);
    ASSERT_GE(categories->m_entries.size(), 2u);
    // A chosen row writes its category pair; a row outside the list the first entry's.
    const auto choose = [&](int row) {
        // The row travels in the event's integer, as it does for a wxChoice. The box's own
        // selection isn't moved, which also allows a row that it doesn't have.
        wxCommandEvent event(wxEVT_CHOICE, p.Controls().m_comboCategory->GetId());
        event.SetInt(row);
        p.Controls().m_comboCategory->GetEventHandler()->ProcessEvent(event);
    };
    const int last = int(categories->m_entries.size()) - 1;
    for (int row : {last, 0, 999}) {
        SCOPED_TRACE(row);
        // A row isn't itself a category number: the entry holds the index that is turned into the
        // pair of category and subcategory. For 999 there is no entry to ask, so the expected
        // index is 0.
        const int index = row == 999 ? 0 : categories->m_entries[size_t(row)].index;
        const Kivo::Product::SCategoryPair pair = Kivo::Product::SoundCategoryIndex(uint32_t(index)).GetCategory();
        choose(row);
        EXPECT_EQ(int(project.GetInstrumentParamValue(kInstCategoryCategory).GetNumber()), pair.m_category);
        EXPECT_EQ(int(project.GetInstrumentParamValue(kInstCategorySubCategory).GetNumber()), pair.m_subCategory);
    }
    // The boxes write their state.
    const struct {
        // The system column tells where the value is read back, since the dynamics box belongs to
        // the instrument and the two loop boxes are system settings.
        Widgets::CCheckBox* box;
        bool system;
        int32_t param;
    } boxes[] = {{p.Controls().m_chkDynamics, false, kInstCategoryDynamicsEnable},
                 {p.Controls().m_chkLoopQuantize, true, kSystemLoopQuant},
                 {p.Controls().m_chkLoopOutline, true, kSystemLoopOut}};
    for (const auto& b : boxes) {
        // Both values are written in turn, so at least one of them changes the project whatever it
        // held before.
        for (bool on : {true, false}) {
            b.box->SetValue(on);
            // SetValue puts the box in the wanted state, and the click event then makes the page
            // read and store it.
            Click(b.box);
            const double value = b.system ? project.GetSystemParam(b.param).GetNumber()
                                          : project.GetInstrumentParamValue(b.param).GetNumber();
            EXPECT_EQ(value, on ? 1.0 : 0.0) << b.param;
        }
    }
}

TEST_F(SimpleCommands, TheReanalyseButtonReportsTheRootKey)
{
    CTabSimple& p = Page();
    // Catches the message boxes while in scope, so a failure message doesn't wait for a user.
    VaskTest::CScopedPrompt prompt;
    // Silence: no confident estimate.
    ASSERT_GE(h->AddStroke("quiet", 60, 440.0, 0.0), 0);
    // The page takes over the new stroke while events are handled; a click sent earlier could find
    // no stroke to analyse.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetStroke() != nullptr; }));
    Click(p.Controls().m_btnReanalyze);
    ASSERT_EQ(prompt.m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_title, "Reanalyze Root Key Failed");
}

TEST_F(SimpleCommands, ShowInFolderHandsTheFolderToTheDesktopAsOneArgument)
{
    CTabSimple& p = Page();
    VaskTest::CRecordingDocumentOpener opener;
    // The opener is declared before its guard, so it is still alive when the guard takes it out of
    // service.
    Kivo::TScopedService<Kivo::IDocumentOpener> guard(opener);
    // Without a focused file nothing opens.
    Click(p.Controls().m_btnShowFile);
    EXPECT_TRUE(opener.m_paths.empty());
    // A name holding double quotes and spaces reaches the opener untouched.
    const int stroke = h->AddStroke("say \"hi\" now", 60);
    ASSERT_GE(stroke, 0);
    const Project::CMediaFile* media = h->Project().GetFocusMediaFile();
    ASSERT_NE(media, nullptr);
    // A copy of the name, still needed for comparing the folder, for deleting the file and for
    // searching the message.
    const wxString full = media->GetFullName();
    Click(p.Controls().m_btnShowFile);
    ASSERT_EQ(opener.m_paths.size(), 1u);
    // The folder is handed over without the file name and with no quoting added.
    EXPECT_EQ(opener.m_paths[0], wxFileName(full).GetPath());
    // A file gone from the disk opens nothing, and a box says so.
    ASSERT_TRUE(wxRemoveFile(full));
    VaskTest::CScopedPrompt prompt;
    Click(p.Controls().m_btnShowFile);
    // Still the one call from before the file was deleted.
    EXPECT_EQ(opener.m_paths.size(), 1u);
    ASSERT_EQ(prompt.m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_title, "Show in Folder");
    EXPECT_TRUE(prompt.m_prompt.m_boxes[0].m_text.Contains(full)) << prompt.m_prompt.m_boxes[0].m_text;
}

TEST_F(SimpleCommands, OnlineHelpOpensTheManualAndGivesTheFocusBack)
{
    CTabSimple& p = Page();
    CRecordingUrlOpener urls;
    Kivo::TScopedService<TabSimple::IUrlOpener> guard(urls);
    const int focus = h->Host().m_focusCalls;
    // Scripts the choice that the fake menu returns when the next click opens it.
    m_menu.m_script.assign(1, int(TabSimple::kMenuOnlineHelp));
    Click(p.Controls().m_dropHelp);
    ASSERT_EQ(urls.m_urls.size(), 1u);
    EXPECT_TRUE(urls.m_urls[0].StartsWith("https://"));
    EXPECT_EQ(h->Host().m_focusCalls, focus + 1);
    // The page handles this entry itself, so the frame must not receive its id too.
    EXPECT_TRUE(m_frameMenus.empty());
}

TEST_F(SimpleCommands, HelpButtonAndItsMenuIdToggleHoverHelp)
{
    CTabSimple& p = Page();
    // Starts from on, so the click has to switch hover help off and the menu id has to switch it
    // on again.
    h->Host().m_toolTipEnable = true;
    const int focus = h->Host().m_focusCalls;
    Click(p.Controls().m_btnHelp);
    EXPECT_FALSE(h->Host().m_toolTipEnable);
    // An update loads the normal image first and the hover image second, so the last name is the
    // hover one, in the DISABLE set now that the help is off.
    EXPECT_EQ(p.GetLoadedImages().back(), "PNG_BTN_TOOLTIP_DISABLE_ON");
    wxCommandEvent menu(wxEVT_MENU, TabSimple::kMenuToggleHelp);
    p.GetEventHandler()->ProcessEvent(menu);
    EXPECT_TRUE(h->Host().m_toolTipEnable);
    EXPECT_EQ(p.GetLoadedImages().back(), "PNG_BTN_TOOLTIP_ENABLE_ON");
    // One for the button and one for the menu id: each toggle gives the focus back.
    EXPECT_EQ(h->Host().m_focusCalls, focus + 2);
    EXPECT_TRUE(m_frameMenus.empty());
}

TEST_F(SimpleCommands, ConnectionCallbacksSwitchTheTransferArea)
{
    CTabSimple& p = Page();
    // After the connection alone the page shows Cancel in place of the transfer button. That lasts
    // until it hears that the instrument changed or was disconnected, which is how the rows below
    // leave this state.
    Probe(p).OnInstrumentConnected();
    EXPECT_TRUE(p.Controls().m_btnCancel->IsShown());
    EXPECT_TRUE(p.Controls().m_btnCancel->IsEnabled());
    EXPECT_FALSE(p.Controls().m_btnTransfer->IsShown());
    EXPECT_FALSE(p.Controls().m_btnTransfer->IsEnabled());
    EXPECT_FALSE(p.Controls().m_btnManage->IsEnabled());

    // Without a valid focus the transfer button is off; with one it is on.
    const struct {
        bool focus;
        bool ready;
        const char* label;
    } cases[] = {
        {false, false, "GENERATE"},
        {false, true, "GENERATE & TRANSFER TO VASK"},
        {true, false, "GENERATE"},
        {true, true, "GENERATE & TRANSFER TO VASK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + std::string(c.focus ? " focused" : ""));
        // The rows without a focus come first because the stroke added here stays. It is added
        // once, for the third row, and the fourth finds the focus already there.
        if (c.focus && !h->Project().IsFocusValid()) {
            ASSERT_GE(h->AddStroke("tone", 60), 0);
        }
        // Each row goes through the connected state again, so the Cancel button is showing
        // beforehand and hiding it is really tested.
        Probe(p).OnInstrumentConnected();
        if (c.ready)
            p.OnInstrumentChanged();
        else
            p.OnInstrumentDisconnected();
        EXPECT_FALSE(p.Controls().m_btnCancel->IsShown());
        EXPECT_TRUE(p.Controls().m_btnTransfer->IsShown());
        EXPECT_EQ(p.Controls().m_btnTransfer->GetLabel(), c.label);
        // The transfer button follows the focus alone, since generating works without an
        // instrument, while the manager button below follows the instrument alone.
        EXPECT_EQ(p.Controls().m_btnTransfer->IsEnabled(), c.focus);
        EXPECT_EQ(p.Controls().m_btnManage->IsEnabled(), c.ready);
        EXPECT_EQ(Probe(p).IsInstrumentReady(), c.ready);
    }
    // A saved project says "SAVE".
    VaskTest::CScratchDir folder;
    ASSERT_EQ(Project::CProjectManager::Get()->SaveToPath(wxString::FromUTF8((folder / "p.vsmpproj").string()),
                                                          false, Project::CProjectManager::kModeSave),
              Project::CProjectManager::kDone);
    // The same two callbacks again after the save: the saved state changes the first word of the
    // label, and the instrument still decides whether the transfer part follows.
    p.OnInstrumentChanged();
    EXPECT_EQ(p.Controls().m_btnTransfer->GetLabel(), "SAVE & TRANSFER TO VASK");
    p.OnInstrumentDisconnected();
    EXPECT_EQ(p.Controls().m_btnTransfer->GetLabel(), "SAVE");
    // While the recorder is armed the manager stays off.
    Probe(p).GetRecordHandler()->OnRecordStatus(TabSimple::CRecordHandler::kArmed, 0);
    p.OnInstrumentChanged();
    EXPECT_FALSE(p.Controls().m_btnManage->IsEnabled());
    // Leaves the recorder idle before the page is taken down.
    Probe(p).GetRecordHandler()->OnRecordStatus(TabSimple::CRecordHandler::kIdle, 0);
}

// Counts the modal dialogs shown meanwhile and ends each at once.
class CCountingDialogHook : public wxModalDialogHook {
public:
    // Registered exactly as long as the object lives, so only dialogs opened within its scope are
    // counted.
    CCountingDialogHook() { Register(); }
    ~CCountingDialogHook() override { Unregister(); }
    int m_dialogs = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++m_dialogs;
        // Any result other than wxID_NONE makes ShowModal return it without showing the dialog, so
        // the test can't hang on one.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The texts a message box shows (its wrapped lines, without the buttons).
wxString ShownText(wxWindow* window)
{
    // Goes through the children depth first and joins their labels with nothing between them. A
    // button's own label is left out, though its children are still visited.
    wxString out;
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxButton*>(child) == nullptr)
            out += child->GetLabel();
        out += ShownText(child);
    }
    return out;
}

// Where a message breaks depends on font and width. With line breaks and spaces removed on both
// sides, only the wording is compared.
wxString Unwrapped(wxString text)
{
    text.Replace("\n", "");
    text.Replace(" ", "");
    return text;
}

TEST_F(SimpleCommands, AnInstrumentThatCannotPlayTheSamplesGetsTheUpdateWarning)
{
    CTabSimple& p = Page();
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> guard(factory);
    // The two products differ only in the build, 230 against 231, so nothing else can explain why
    // one gets the warning and the other doesn't.
    const auto caps = [](uint32_t build) {
        Kivo::Product::SCaps c;
        c.m_modelId = 43;
        c.m_osVersion = 150;
        c.m_build = build;
        c.m_keyboardVariant = 1;
        return c;
    };
    ASSERT_EQ(factory.SetCurrentProduct(caps(230)), 0);
    // Taken from the product just set, so the expected texts follow its real name.
    const wxString model = Kivo::Product::GetCurrentProduct()->GetName();
    wxString title;
    wxString text;
    wxWindow* parent = nullptr;
    long style = 0;
    // A typed null: the check gets no command object either time, and its result follows from the
    // current product.
    Kivo::FileManager::ICommandEx* none = nullptr;
    // Runs while the box is open and copies what it shows, because the box no longer exists when
    // the expectations are checked. The parent is kept only to compare the pointer.
    const auto run = [&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<Kivo::CDlgMsg*>(w)) {
                title = box->GetTitle();
                parent = box->GetParent();
                style = box->GetStyle();
                text = ShownText(box);
            }
    };
    // wxTEST_DIALOG fails if the call opens no dialog of this type, and wxID_OK closes the box
    // once its content has been copied.
    wxTEST_DIALOG(p.CheckInstrumentCompatibility(none), VaskTest::TRunInside<Kivo::CDlgMsg>(run, wxID_OK));
    EXPECT_EQ(title, "Please Update " + model + " OS");
    EXPECT_EQ(parent, &p);
    EXPECT_TRUE(style & wxOK);
    // The warning only informs: there is an OK button and nothing to decide.
    EXPECT_FALSE(style & (wxYES_NO | wxCANCEL));
    EXPECT_TRUE(Unwrapped(text).StartsWith(Unwrapped("Your " + model +
                                                      " OS is not compatible with Sample Instruments created with "
                                                      "Vask Sample Editor 4.Please update the OS in your " +
                                                      model + ".")))
        << text;
    // A model with the current sample format: no dialog.
    ASSERT_EQ(factory.SetCurrentProduct(caps(231)), 0);
    // Created only now, so it neither ends nor counts the warning box of the first check.
    CCountingDialogHook hook;
    p.CheckInstrumentCompatibility(none);
    EXPECT_EQ(hook.m_dialogs, 0);
}

}  // namespace
