// The import page in the page harness: its audio file list (sorting with the header images,
// the selection and remove events, type-ahead keys through the toolkit, the context menu and
// the drag out through their seams) and the page's file commands and import runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "import/ui/AudioFileList.h"
#include "kivo/app/ManualClock.h"
#include "project/ParamIds.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/Tabs.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using namespace PageTest;

// The texts shown on the global progress panel.
class CTextPanel : public Progress::IProgressPanel {
public:
    void EnableCancel(bool) override {}
    void SetText(const wxString& text) override { m_texts.push_back(text); }
    void SetConnectedText(const wxString&) override {}
    void SetGauge(int) override {}
    void SetYield(bool yield) override { m_yield = yield; }
    bool IsYield() const override { return m_yield; }
    void RequestCancel() override {}
    bool IsCancelled() const override { return false; }
    void SetMouseCapture(bool) override {}
    void ShowPanel(bool) override {}
    int Count(const wxString& text) const { return int(std::count(m_texts.begin(), m_texts.end(), text)); }
    std::vector<wxString> m_texts;
    bool m_yield = false;
};

// Counts the list's command events; bound after the page's own handlers, so it sees them first
// and passes them on.
struct SEvents {
    explicit SEvents(wxWindow* window)
    {
        window->Bind(EVT_AUDIO_FILE_REMOVE, [this](wxCommandEvent& e) { removes++; e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_ENABLE, [this](wxCommandEvent& e) { enables++; e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_DISABLE, [this](wxCommandEvent& e) { disables++; e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_SELECTED, [this](wxCommandEvent& e) { selected.push_back(e.GetId()); e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_DESELECTED, [this](wxCommandEvent& e) { deselected.push_back(e.GetId()); e.Skip(); });
    }
    int removes = 0, enables = 0, disables = 0;
    std::vector<int> selected, deselected;
};

class ImportPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_progress = Progress::CProgress::Create();
        m_progress->SetPanel(&m_panel);
    }
    void TearDown() override { m_progress->SetPanel(nullptr); }

    CTabImport& Page() { return *dynamic_cast<CTabImport*>(m_harness.Page()); }
    CAudioFileList& List() { return *Page().GetFileList(); }
    // Media files named as given, in that order; their ids.
    std::vector<int32_t> AddMedia(const std::vector<std::string>& names)
    {
        std::vector<int32_t> ids;
        for (const std::string& name : names) {
            const auto path = m_dir / name;
            VaskTest::WriteWav(path, std::vector<int32_t>(441, 0), 1, 16, 44100);
            ids.push_back(m_harness.Project().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(path.string()))));
        }
        Settle();  // the page has its notification before the test feeds the list
        return ids;
    }
    std::vector<wxString> Rows()
    {
        std::vector<wxString> rows;
        for (long row = 0; row < List().GetItemCount(); ++row)
            rows.push_back(List().GetItemText(row));
        return rows;
    }
    void Select(std::initializer_list<long> rows)
    {
        for (long row = 0; row < List().GetItemCount(); ++row)
            List().SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            List().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxTheApp->ProcessPendingEvents();
    }
    void Settle()
    {
        wxTheApp->ProcessPendingEvents();
        VaskTest::YieldUntil([] { return true; });
    }
    wxKeyEvent Key(int code, wxChar unicode = 0)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_uniChar = unicode ? unicode : wxChar(code);
        return key;
    }

    VaskTest::CScratchDir m_dir;
    CPageHarness m_harness{"CTabImport"};
    CTextPanel m_panel;
    Progress::CProgress* m_progress = nullptr;
};

TEST_F(ImportPage, ListRowsSortAndHeaderImages)
{
    const std::vector<int32_t> ids = AddMedia({"B.wav", "a.wav", "c.wav"});
    List().SetFiles(ids);
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());
    EXPECT_EQ(1, List().GetHeaderImage(0)) << "ascending after the first SetFiles";
    wxListEvent click(wxEVT_LIST_COL_CLICK, List().GetId());
    click.m_col = 0;
    click.SetEventObject(&List());
    List().GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ((std::vector<wxString>{"c.wav", "B.wav", "a.wav"}), Rows());
    EXPECT_EQ(2, List().GetHeaderImage(0));
    List().GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());
    EXPECT_EQ(1, List().GetHeaderImage(0));

    // The same ids in the same order keep the selection and redraw nothing.
    Select({1});
    const int redraws = List().GetRedrawCount();
    List().SetFiles(ids);
    EXPECT_EQ(redraws, List().GetRedrawCount());
    EXPECT_EQ(1, List().GetSelectedItemCount());
    // Another order rebuilds, sorts again and clears the selection.
    List().SetFiles({ids[2], ids[0], ids[1]});
    EXPECT_GT(List().GetRedrawCount(), redraws);
    EXPECT_EQ(0, List().GetSelectedItemCount());
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());

    m_harness.Project().SetMediaFileEnabled(ids[0], false);
    EXPECT_EQ("(B.wav)", List().GetItemText(1)) << "a disabled file in parentheses";
}

TEST_F(ImportPage, ListSelectionAndRemoveEvents)
{
    List().SetFiles(AddMedia({"one.wav", "two.wav", "three.wav"}));
    Select({});
    SEvents events(&List());
    wxKeyEvent del = Key(WXK_DELETE);
    List().OnChar(del);
    Settle();
    EXPECT_EQ(0, events.removes) << "Delete with nothing selected";
    Select({0});
    Settle();
    EXPECT_EQ((std::vector<int>{0}), events.selected);
    events.selected.clear();
    List().SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // as Ctrl and click
    Settle();
    EXPECT_TRUE(events.selected.empty()) << "two rows selected: no selection event";
    List().SetItemState(2, 0, wxLIST_STATE_SELECTED);
    Settle();
    EXPECT_EQ((std::vector<int>{2}), events.deselected) << "the toolkit's row index";
    List().SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Settle();
    List().OnChar(del);
    Settle();
    EXPECT_EQ(1, events.removes) << "one event for two rows";
    EXPECT_EQ(1, int(m_harness.Project().MediaFileEnd() - m_harness.Project().MediaFileBegin()))
        << "the page removed both";
}

TEST_F(ImportPage, ListContextMenuAndDragOut)
{
    const std::vector<int32_t> ids = AddMedia({"kick.wav", "snare.wav"});
    List().SetFiles(ids);
    Select({});
    SEvents events(&List());
    WidgetsTest::CFakePopupMenu menu;
    wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, List().GetId());
    List().OnItemRightClick(click);
    EXPECT_EQ(0, menu.m_shows) << "no menu without a selection";

    Select({0});
    menu.m_answer = AudioFileList::kMenuDisable;
    List().OnItemRightClick(click);
    ASSERT_EQ(1, menu.m_shows);
    ASSERT_EQ(3u, menu.m_entries.size());
    EXPECT_EQ("Disable", menu.m_entries[0].m_text);
    EXPECT_TRUE(menu.m_entries[1].m_separator);
    EXPECT_EQ("Remove", menu.m_entries[2].m_text);
    EXPECT_EQ(0, events.disables) << "handled after the menu has closed";
    Settle();
    EXPECT_EQ(1, events.disables);
    EXPECT_FALSE(m_harness.Project().GetMediaFile(ids[0])->GetParam(Project::kMediaIsEnabled).AsInt())
        << "the page disabled the file";
    menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    List().OnItemRightClick(click);
    EXPECT_EQ("Enable", menu.m_entries[0].m_text) << "a disabled first file offers Enable";

    std::vector<wxString> dragged;
    List().SetDragOut([&dragged](const wxString& path) { dragged.push_back(path); });
    wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, List().GetId());
    List().OnBeginDrag(drag);
    ASSERT_EQ(1u, dragged.size());
    EXPECT_EQ(m_harness.Project().GetMediaFile(ids[0])->GetFullName(), dragged[0]);
}

TEST_F(ImportPage, TypeAheadKeysReachTheList)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
    List().SetFiles(AddMedia({"bass.wav", "bell.wav", "drum.wav"}));
    Select({});
    int bells = 0;
    List().SetBell([&bells] { ++bells; });
    // Keys typed by the toolkit reach the list's character handler.
    List().Show();
    m_harness.Frame()->Layout();
    List().SetFocus();
    wxUIActionSimulator sim;
    sim.Char('b');
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return List().GetSelectedItemCount() == 1; }))
        << "the typed key reached the list";
    EXPECT_EQ(0, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "b selects bass";

    wxKeyEvent b = Key('b');
    clock.Advance(200);
    List().OnChar(b);
    EXPECT_EQ(1, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "b again: bell";
    wxKeyEvent x = Key('x');
    clock.Advance(200);
    List().OnChar(x);
    EXPECT_EQ(1, bells);
    EXPECT_EQ(1, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "the selection stays";
    wxKeyEvent d = Key('d');
    clock.Advance(1000);
    List().OnChar(d);
    EXPECT_EQ(2, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "a pause: a new prefix";
}

TEST_F(ImportPage, RemoveEnableAndDisableOverTheSelection)
{
    const std::vector<int32_t> ids = AddMedia({"a.wav", "b.wav", "c.wav", "d.wav"});
    List().SetFiles(ids);
    m_harness.Project().SetMediaFileEnabled(ids[1], false);
    Select({0, 1});
    wxCommandEvent disable(wxEVT_MENU, AudioFileList::kMenuDisable);
    List().GetEventHandler()->ProcessEvent(disable);
    Settle();
    for (int i : {0, 1})
        EXPECT_EQ(0, m_harness.Project().GetMediaFile(ids[size_t(i)])->GetParam(Project::kMediaIsEnabled).AsInt());
    EXPECT_EQ(1, m_harness.Project().GetMediaFile(ids[2])->GetParam(Project::kMediaIsEnabled).AsInt());

    Select({0, 1, 2});
    wxCommandEvent remove(wxEVT_MENU, AudioFileList::kMenuRemove);
    List().GetEventHandler()->ProcessEvent(remove);
    Settle();
    EXPECT_EQ(1, m_panel.Count("Audio file removed from project.")) << "once for three files";
    EXPECT_EQ(1, int(m_harness.Project().MediaFileEnd() - m_harness.Project().MediaFileBegin()));
}

TEST_F(ImportPage, AddRunSelectsTheNewFilesInTheList)
{
    const std::vector<int32_t> old = AddMedia({"old.wav"});
    List().SetFiles(old);
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
    const auto fresh = m_dir / "fresh.wav";
    VaskTest::WriteWav(fresh, std::vector<int32_t>(4410, 1000), 1, 16, 44100);
    Kivo::SFileAnswer answer;
    answer.m_paths = {wxString::FromUTF8(fresh.string())};
    answer.m_path = answer.m_paths[0];
    prompt.m_files.push_back(answer);
    EXPECT_TRUE(Page().AddAudioFiles(false));
    Settle();
    std::vector<int32_t> selected;
    ASSERT_EQ(1u, List().GetSelectedFiles(selected));
    EXPECT_NE(old[0], selected[0]);
    EXPECT_EQ(1, m_panel.Count("Add completed successfully. Now assign the file(s) to the keyboard."));
    m_harness.Screenshot("import-page");
}

}  // namespace
