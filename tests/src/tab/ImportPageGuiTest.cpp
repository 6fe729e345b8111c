// The import page in the page harness: its audio file list (sorting with the header images,
// the selection and remove events, type-ahead keys through the toolkit, the context menu and
// the drag out through their seams) and the page's file commands and import runs.

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "audio/ThumbFile.h"
#include "import/ui/AudioFileList.h"
#include "keyboard/KeyboardPanelBase.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/strips/TopPanel.h"
#include "kivo/app/ManualClock.h"
#include "project/ParamIds.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/Tabs.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/SpinCtrl.h"

namespace {

using namespace PageTest;

// The texts shown on the global progress panel.
class CTextPanel : public Progress::IProgressPanel {
public:
    // The interface must be implemented in full; calls that these tests do not examine are
    // accepted and ignored.
    void EnableCancel(bool) override {}
    // Texts are kept in the order shown, repeats included, so a test can check both the sequence
    // and how often a text appeared.
    void SetText(const wxString& text) override { m_texts.push_back(text); }
    void SetConnectedText(const wxString&) override {}
    void SetGauge(int percent) override
    {
        // The limit itself does not cancel: with 30, a gauge of 30 passes and 31 cancels. A
        // negative limit turns this off. Nothing in the class clears the flag again, so a
        // cancelled panel stays cancelled.
        if (m_cancelAbove >= 0 && percent > m_cancelAbove)
            m_cancelled = true;
    }
    void SetYield(bool yield) override { m_yield = yield; }
    bool IsYield() const override { return m_yield; }
    void RequestCancel() override { m_cancelled = true; }
    bool IsCancelled() const override { return m_cancelled; }
    void SetMouseCapture(bool) override {}
    void ShowPanel(bool) override {}
    // Counts exact matches of the whole text, not texts that merely contain it.
    int Count(const wxString& text) const { return int(std::count(m_texts.begin(), m_texts.end(), text)); }
    std::vector<wxString> m_texts;
    bool m_yield = false;
    bool m_cancelled = false;
    int m_cancelAbove = -1;  // the cancel button is pressed once the gauge passes this
};

// Counts the list's command events; bound after the page's own handlers, so it sees them first
// and passes them on.
struct SEvents {
    // The handlers keep this object's address, so it must stay in place and alive as long as the
    // window sends these events.
    explicit SEvents(wxWindow* window)
    {
        window->Bind(EVT_AUDIO_FILE_REMOVE, [this](wxCommandEvent& e) { removes++; e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_ENABLE, [this](wxCommandEvent& e) { enables++; e.Skip(); });
        window->Bind(EVT_AUDIO_FILE_DISABLE, [this](wxCommandEvent& e) { disables++; e.Skip(); });
        // For the two selection events the id carries the row index. Skip lets the event go on to
        // the page's handlers, without which a remove or disable event would be counted but have
        // no effect on the project.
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
        // The page and its harness are members and exist by now; the panel is attached before a
        // test does anything that might report progress.
        m_progress = Progress::CProgress::Create();
        m_progress->SetPanel(&m_panel);
    }
    // Runs before the members are destroyed. The progress object is not owned by the fixture and
    // must not be left holding the address of m_panel.
    void TearDown() override { m_progress->SetPanel(nullptr); }

    // Dereferences the cast directly, which relies on the harness having been created with the
    // name CTabImport.
    CTabImport& Page() { return *dynamic_cast<CTabImport*>(m_harness.Page()); }
    CAudioFileList& List() { return *Page().GetFileList(); }
    // Media files named as given, in that order; their ids.
    std::vector<int32_t> AddMedia(const std::vector<std::string>& names)
    {
        std::vector<int32_t> ids;
        for (const std::string& name : names) {
            const auto path = m_dir / name;
            // 441 zero samples at 44100 Hz, a hundredth of a second of silence: a real file on
            // disk, as short as these list tests can do with.
            VaskTest::WriteWav(path, std::vector<int32_t>(441, 0), 1, 16, 44100);
            // The ids come back in the order of the names, not in the order in which the list will
            // sort them. Tests must not take an index into this vector for a row.
            ids.push_back(m_harness.Project().AddMediaFile(Project::CMediaFile(wxString::FromUTF8(path.string()))));
        }
        Settle();  // the page has its notification before the test feeds the list
        return ids;
    }
    std::vector<wxString> Rows()
    {
        // Collects the texts as displayed, so a disabled file appears with its parentheses.
        std::vector<wxString> rows;
        for (long row = 0; row < List().GetItemCount(); ++row)
            rows.push_back(List().GetItemText(row));
        return rows;
    }
    void Select(std::initializer_list<long> rows)
    {
        // Deselects row by row before selecting, so the result does not depend on what a test did
        // earlier. An empty list therefore clears the selection.
        for (long row = 0; row < List().GetItemCount(); ++row)
            List().SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            List().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Delivers what the selection changes left in the queue, so it cannot arrive in the middle
        // of the next step.
        wxTheApp->ProcessPendingEvents();
    }
    void Settle()
    {
        // Queued events are handled first; the yield after it has a condition that holds at once,
        // so it is not a wait for anything in particular.
        wxTheApp->ProcessPendingEvents();
        VaskTest::YieldUntil([] { return true; });
    }
    wxKeyEvent Key(int code, wxChar unicode = 0)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        // Without a separate character the key code serves for both fields, as in Key('b'). The
        // list's handler can then read either one.
        key.m_uniChar = unicode ? unicode : wxChar(code);
        return key;
    }

    // Declared ahead of the harness, so the folder with the audio files is destroyed after the
    // project that refers to them.
    VaskTest::CScratchDir m_dir;
    CPageHarness m_harness{"CTabImport"};
    // Destroyed before the harness, as members go in reverse order; TearDown has detached it by
    // then.
    CTextPanel m_panel;
    Progress::CProgress* m_progress = nullptr;
};

TEST_F(ImportPage, ListRowsSortAndHeaderImages)
{
    // The mixed case matters: a comparison by character code would put B.wav in front of a.wav,
    // while the list is expected to ignore case.
    const std::vector<int32_t> ids = AddMedia({"B.wav", "a.wav", "c.wav"});
    List().SetFiles(ids);
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());
    EXPECT_EQ(1, List().GetHeaderImage(0)) << "ascending after the first SetFiles";
    // A click on the header of column 0, built by hand. The same event is sent twice: the first
    // turns the order round, the second turns it back.
    wxListEvent click(wxEVT_LIST_COL_CLICK, List().GetId());
    click.m_col = 0;
    click.SetEventObject(&List());
    List().GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ((std::vector<wxString>{"c.wav", "B.wav", "a.wav"}), Rows());
    // Image 2 stands for descending and image 1 for ascending.
    EXPECT_EQ(2, List().GetHeaderImage(0));
    List().GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());
    EXPECT_EQ(1, List().GetHeaderImage(0));

    // The same ids in the same order keep the selection and redraw nothing.
    Select({1});
    // The redraw counter tells an ignored SetFiles from one that rebuilt the same rows, which the
    // row texts alone could not show.
    const int redraws = List().GetRedrawCount();
    List().SetFiles(ids);
    EXPECT_EQ(redraws, List().GetRedrawCount());
    EXPECT_EQ(1, List().GetSelectedItemCount());
    // Another order rebuilds, sorts again and clears the selection.
    List().SetFiles({ids[2], ids[0], ids[1]});
    EXPECT_GT(List().GetRedrawCount(), redraws);
    EXPECT_EQ(0, List().GetSelectedItemCount());
    EXPECT_EQ((std::vector<wxString>{"a.wav", "B.wav", "c.wav"}), Rows());

    // The text is read with no Settle in between, so it has to reflect the project's state at
    // once.
    m_harness.Project().SetMediaFileEnabled(ids[0], false);
    EXPECT_EQ("(B.wav)", List().GetItemText(1)) << "a disabled file in parentheses";
}

TEST_F(ImportPage, ListSelectionAndRemoveEvents)
{
    // Sorted by name the rows are one, three, two, so row 2 is two.wav.
    List().SetFiles(AddMedia({"one.wav", "two.wav", "three.wav"}));
    // Cleared before the counters are attached, so the deselection is not counted.
    Select({});
    SEvents events(&List());
    wxKeyEvent del = Key(WXK_DELETE);
    // Calls the character handler directly. The same key event is used again below, once two rows
    // are selected.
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
    // Leaves row 0 selected alone. The event must name the row that was deselected, not the one
    // that remains.
    List().SetItemState(2, 0, wxLIST_STATE_SELECTED);
    Settle();
    EXPECT_EQ((std::vector<int>{2}), events.deselected) << "the toolkit's row index";
    List().SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Settle();
    List().OnChar(del);
    Settle();
    EXPECT_EQ(1, events.removes) << "one event for two rows";
    // Three files less the two selected ones. This also shows that the counters passed the event
    // on, since the page does the removing.
    EXPECT_EQ(1, int(m_harness.Project().MediaFileEnd() - m_harness.Project().MediaFileBegin()))
        << "the page removed both";
}

TEST_F(ImportPage, ListContextMenuAndDragOut)
{
    const std::vector<int32_t> ids = AddMedia({"kick.wav", "snare.wav"});
    List().SetFiles(ids);
    Select({});
    SEvents events(&List());
    // Stands in for the popup menu: it notes the entries it was given and returns m_answer as the
    // user's choice.
    WidgetsTest::CFakePopupMenu menu;
    wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, List().GetId());
    List().OnItemRightClick(click);
    EXPECT_EQ(0, menu.m_shows) << "no menu without a selection";

    Select({0});
    // Chosen in advance, because the menu is shown and answered inside OnItemRightClick.
    menu.m_answer = AudioFileList::kMenuDisable;
    List().OnItemRightClick(click);
    ASSERT_EQ(1, menu.m_shows);
    ASSERT_EQ(3u, menu.m_entries.size());
    EXPECT_EQ("Disable", menu.m_entries[0].m_text);
    EXPECT_TRUE(menu.m_entries[1].m_separator);
    EXPECT_EQ("Remove", menu.m_entries[2].m_text);
    EXPECT_EQ(0, events.disables) << "handled after the menu has closed";
    // The choice was only queued by the handler; this delivers it to the list and on to the page.
    Settle();
    EXPECT_EQ(1, events.disables);
    EXPECT_FALSE(m_harness.Project().GetMediaFile(ids[0])->GetParam(Project::kMediaIsEnabled).AsInt())
        << "the page disabled the file";
    // The user closes the menu without choosing, so its entries can be inspected while the project
    // stays as it is.
    menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    List().OnItemRightClick(click);
    EXPECT_EQ("Enable", menu.m_entries[0].m_text) << "a disabled first file offers Enable";

    std::vector<wxString> dragged;
    // Replaces the real drag and drop by a function that notes the path, so no mouse or drop
    // target is needed.
    List().SetDragOut([&dragged](const wxString& path) { dragged.push_back(path); });
    wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, List().GetId());
    List().OnBeginDrag(drag);
    ASSERT_EQ(1u, dragged.size());
    EXPECT_EQ(m_harness.Project().GetMediaFile(ids[0])->GetFullName(), dragged[0]);
}

TEST_F(ImportPage, TypeAheadKeysReachTheList)
{
    // Installed before the first key, so the list measures the pauses between keys on this clock
    // and the test decides how long they are.
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
    List().SetFiles(AddMedia({"bass.wav", "bell.wav", "drum.wav"}));
    Select({});
    int bells = 0;
    // Replaces the sound for a key without a match by a counter.
    List().SetBell([&bells] { ++bells; });
    // Keys typed by the toolkit reach the list's character handler.
    List().Show();
    m_harness.Frame()->Layout();
    // Simulated keys go to the window with the focus, so the list has to be visible, laid out and
    // focused before the key is sent.
    List().SetFocus();
    wxUIActionSimulator sim;
    sim.Char('b');
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return List().GetSelectedItemCount() == 1; }))
        << "the typed key reached the list";
    EXPECT_EQ(0, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "b selects bass";

    // The sorted rows are bass, bell, drum. A second b after a short pause moves on to the next
    // name with that letter, from row 0 to row 1.
    wxKeyEvent b = Key('b');
    clock.Advance(200);
    List().OnChar(b);
    EXPECT_EQ(1, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "b again: bell";
    // No name matches, which rings the bell once and leaves row 1 selected.
    wxKeyEvent x = Key('x');
    clock.Advance(200);
    List().OnChar(x);
    EXPECT_EQ(1, bells);
    EXPECT_EQ(1, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "the selection stays";
    wxKeyEvent d = Key('d');
    // After this longer pause the earlier keys no longer count. If they did, the d would extend a
    // prefix that matches nothing, instead of finding drum in row 2.
    clock.Advance(1000);
    List().OnChar(d);
    EXPECT_EQ(2, List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) << "a pause: a new prefix";
}

TEST_F(ImportPage, RemoveEnableAndDisableOverTheSelection)
{
    const std::vector<int32_t> ids = AddMedia({"a.wav", "b.wav", "c.wav", "d.wav"});
    List().SetFiles(ids);
    // Makes the selection mixed: a.wav is enabled and b.wav is not. Disabling must set both to
    // off, where switching each over would turn b.wav back on.
    m_harness.Project().SetMediaFileEnabled(ids[1], false);
    Select({0, 1});
    wxCommandEvent disable(wxEVT_MENU, AudioFileList::kMenuDisable);
    List().GetEventHandler()->ProcessEvent(disable);
    Settle();
    for (int i : {0, 1})
        EXPECT_EQ(0, m_harness.Project().GetMediaFile(ids[size_t(i)])->GetParam(Project::kMediaIsEnabled).AsInt());
    // c.wav was not selected and keeps its state.
    EXPECT_EQ(1, m_harness.Project().GetMediaFile(ids[2])->GetParam(Project::kMediaIsEnabled).AsInt());

    // The "Enabled" box over a mixed selection: the first file decides, all follow.
    m_harness.Project().SetMediaFileEnabled(ids[2], true);
    m_harness.Project().SetMediaFileEnabled(ids[3], false);
    Settle();
    Select({2, 3});
    Page().ToggleSelectedFilesEnabled();
    Settle();
    for (int i : {2, 3})
        EXPECT_EQ(0, m_harness.Project().GetMediaFile(ids[size_t(i)])->GetParam(Project::kMediaIsEnabled).AsInt()) << i;

    Select({0, 1, 2});
    // Sends the menu command straight to the list, the same route a choice from the context menu
    // takes.
    wxCommandEvent remove(wxEVT_MENU, AudioFileList::kMenuRemove);
    List().GetEventHandler()->ProcessEvent(remove);
    Settle();
    EXPECT_EQ(1, m_panel.Count("Audio file removed from project.")) << "once for three files";
    EXPECT_EQ(1, int(m_harness.Project().MediaFileEnd() - m_harness.Project().MediaFileBegin()));
}

// A cancel in the middle of a run (the progress yields to the event loop at each update): the
// files before it stay, and the page hears of the run once.
TEST_F(ImportPage, CancelledRunKeepsTheEarlierFilesInOneNotification)
{
    wxArrayString files;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        const auto path = m_dir / name;
        // The fixed value of 1000 makes these files non-silent, unlike those of AddMedia. They are
        // only written to disk here; the import run adds them to the project.
        VaskTest::WriteWav(path, std::vector<int32_t>(4410, 1000), 1, 16, 44100);
        files.Add(wxString::FromUTF8(path.string()));
    }
    Settle();
    // The fake presses cancel by itself at the first gauge value over 30 percent, which falls
    // within the run over four files.
    m_panel.m_cancelAbove = 30;
    // Read after Settle, so notifications from the setup are not counted as part of the run.
    const int syncs = Page().GetSyncCount();
    SImportSettings settings;
    settings.m_mode = int32_t(EImportMode::kAdd);
    // A cancelled run reports false although two of its files have been kept.
    EXPECT_FALSE(Page().RunImport(files, wxArrayString(), settings));
    Settle();
    EXPECT_EQ(10, Page().GetRun().GetLastResult());
    EXPECT_EQ(2, int(m_harness.Project().MediaFileEnd() - m_harness.Project().MediaFileBegin()))
        << "the files imported before the cancel stay";
    EXPECT_EQ(syncs + 1, Page().GetSyncCount()) << "one notification for the run";
    EXPECT_EQ(1, m_panel.Count("Add cancelled."));
    // The list follows the project, so it shows the two files that were kept.
    EXPECT_EQ(2, List().GetItemCount());
}

// The two single-style radio buttons of the single-sample box are coupled by the page.
TEST_F(ImportPage, NameAndNumberRadioButtons)
{
    auto* name = dynamic_cast<wxRadioButton*>(Page().FindWindow(wxXmlResource::GetXRCID("ID_RADIOBUTTON_ASSIGN_NAME")));
    auto* number = dynamic_cast<wxRadioButton*>(Page().FindWindow(wxXmlResource::GetXRCID("ID_RADIOBUTTON_ASSIGN_NUMBER")));
    // Both pointers are checked at once, because each pass of the loop below reads both buttons.
    ASSERT_TRUE(name && number);
    EXPECT_TRUE(name->GetValue());
    EXPECT_FALSE(number->GetValue());
    // The order covers a change in both directions. Buttons of the single style form no group, so
    // the toolkit does not clear the other one.
    for (wxRadioButton* clicked : {number, name, number}) {
        // Setting the value in code sends no event, so the radio button event a user's click would
        // cause is sent by hand after it.
        clicked->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, clicked->GetId());
        event.SetEventObject(clicked);
        clicked->GetEventHandler()->ProcessEvent(event);
        // Exactly the clicked button must be on; either one left wrong fails its own line.
        EXPECT_EQ(clicked == name, name->GetValue());
        EXPECT_EQ(clicked == number, number->GetValue());
    }
}

TEST_F(ImportPage, AddRunSelectsTheNewFilesInTheList)
{
    // A file that is already in the list, so that selecting the new one can be told from selecting
    // everything.
    const std::vector<int32_t> old = AddMedia({"old.wav"});
    List().SetFiles(old);
    VaskTest::CScriptedPrompt prompt;
    // The guard installs the scripted prompt for the rest of this test; the file dialog is then
    // answered from its queue without opening.
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard{prompt};
    const auto fresh = m_dir / "fresh.wav";
    VaskTest::WriteWav(fresh, std::vector<int32_t>(4410, 1000), 1, 16, 44100);
    Kivo::SFileAnswer answer;
    answer.m_paths = {wxString::FromUTF8(fresh.string())};
    answer.m_path = answer.m_paths[0];
    // The answer must be queued before AddAudioFiles asks for it.
    prompt.m_files.push_back(answer);
    EXPECT_TRUE(Page().AddAudioFiles(false));
    Settle();
    std::vector<int32_t> selected;
    // One file is selected, and the line after shows that it is not the old one.
    ASSERT_EQ(1u, List().GetSelectedFiles(selected));
    EXPECT_NE(old[0], selected[0]);
    EXPECT_EQ(1, m_panel.Count("Add completed successfully. Now assign the file(s) to the keyboard."));
    m_harness.Screenshot("import-page-panel");
}

// A focused file of 4410 frames at 44100 Hz (a tenth of a second) with one sample on key 60.
class ImportPageFile : public ImportPage {
protected:
    void SetUp() override
    {
        // The base comes first because it attaches the text panel; otherwise the texts announced
        // while the file opens would be missed.
        ImportPage::SetUp();
        m_stroke = m_harness.AddStroke("Piano C4", 60);
        // A negative id means that no stroke was made.
        ASSERT_GE(m_stroke, 0);
        Settle();
        ASSERT_NE(nullptr, Page().GetFileData());
        // The frame counts and times in the tests below rest on this length, so a different one
        // stops the test here.
        ASSERT_EQ(4410, Page().GetFileData()->GetFrameCount());
        // The opening texts are set aside and the panel is emptied, so a test can compare the
        // panel's texts with its own actions alone.
        m_openTexts = m_panel.m_texts;
        m_panel.m_texts.clear();
    }
    void DrawSelection(int32_t first, int32_t last)
    {
        // Plays the part of the graph reporting a marked range. The ends may come in either order,
        // and two equal ends clear the selection.
        CGraphMarkerEvent event(0);
        event.m_elementType = 13;
        event.m_range = {first, last};
        Page().OnGraphMarker(event);
    }
    wxTextCtrl& Text(const char* name)
    {
        return *dynamic_cast<wxTextCtrl*>(Page().FindWindow(wxXmlResource::GetXRCID(name)));
    }
    void TypeStart(const wxString& text)
    {
        // ChangeValue sends no text event, so the page takes the text over only through the call
        // after it, where true means the start and false the end.
        Text("ID_TEXTCTRL_SELECTION_START").ChangeValue(text);
        Page().SetSelectionFromText(true);
    }
    // The name must exist on the page, since the result is dereferenced unchecked.
    wxWindow& Control(const char* name) { return *Page().FindWindow(wxXmlResource::GetXRCID(name)); }
    const Project::CStroke& Stroke(int id) { return *m_harness.Project().GetStroke(id); }
    int m_stroke = -1;
    std::vector<wxString> m_openTexts;
};

TEST_F(ImportPageFile, OpeningTextsAndTheSelectionTexts)
{
    // Opening the file was announced when it became focused.
    const wxString name = m_harness.Project().GetFocusMediaFile()->GetFileName();
    const wxString full = m_harness.Project().GetFocusMediaFile()->GetFullName();
    // Exactly one announcement is expected, so opening the same file twice would fail.
    EXPECT_EQ(1, std::count(m_openTexts.begin(), m_openTexts.end(), "Opening " + name + "..."));
    EXPECT_EQ(1, std::count(m_openTexts.begin(), m_openTexts.end(), "File " + full + " opened successfully."));
    EXPECT_EQ("n/a", Text("ID_TEXTCTRL_SELECTION_START").GetValue());
    EXPECT_FALSE(Control("ID_BUTTON_MANUAL_ASSIGN").IsEnabled());
    TypeStart("0.05");
    EXPECT_EQ(-1, Page().GetSelectionStart()) << "no selection: a typed start changes nothing";

    // Drawn from right to left: the page has to store the smaller frame as the start.
    DrawSelection(3000, 1000);
    EXPECT_EQ(1000, Page().GetSelectionStart());
    EXPECT_EQ(3000, Page().GetSelectionEnd());
    // 1000 / 44100 is about 0.0227 s and 3000 / 44100 about 0.068 s, both shown rounded to two
    // decimals.
    EXPECT_EQ("0.02s", Text("ID_TEXTCTRL_SELECTION_START").GetValue());
    EXPECT_EQ("0.07s", Text("ID_TEXTCTRL_SELECTION_STOP").GetValue());
    EXPECT_TRUE(Control("ID_BUTTON_MANUAL_ASSIGN").IsEnabled());
    struct SCase {
        const char* text;
        int32_t start;
    };
    // The order matters, as the start carries over from case to case. 0.05 s times 44100 is frame
    // 2205, with or without the unit; nan and inf are ignored and leave that 2205 in place. 1e300
    // is limited to 2998, just short of the end at 3000, and 0.01 gives 441.
    const SCase cases[] = {{"0.05", 2205}, {"0.05s", 2205}, {"0.05 s", 2205}, {"nan", 2205}, {"inf", 2205},
                           {"1e300", 2998}, {"0.01", 441}};
    for (const SCase& c : cases) {
        TypeStart(c.text);
        EXPECT_EQ(c.start, Page().GetSelectionStart()) << c.text;
    }
    // The spin buttons step by a twentieth of a second.
    Page().StepSelection(true, true);
    // 0.05 s is 2205 frames, so the start goes to 2646, still before the end at 3000.
    EXPECT_EQ(441 + 2205, Page().GetSelectionStart());
    Page().StepSelection(true, false);
    EXPECT_EQ(441, Page().GetSelectionStart());
    Page().StepSelection(false, false);
    // Moves the end instead: 3000 - 2205 = 795, which still lies after the start at 441.
    EXPECT_EQ(3000 - 2205, Page().GetSelectionEnd());
    // Nine seconds would be frame 396900, far beyond the 4410 frames of the file.
    Text("ID_TEXTCTRL_SELECTION_STOP").ChangeValue("9");
    Page().SetSelectionFromText(false);
    EXPECT_EQ(4410, Page().GetSelectionEnd()) << "beyond the end: the file's frame count";
    DrawSelection(500, 500);
    EXPECT_EQ(-1, Page().GetSelectionStart()) << "zero length clears";
    EXPECT_EQ("n/a", Text("ID_TEXTCTRL_SELECTION_STOP").GetValue());
}

TEST_F(ImportPageFile, ManualAssignAndItsTexts)
{
    // Start and end are the same frame, so there is nothing to assign and no text is shown either.
    Page().AssignRange(100, 100, 62);
    EXPECT_TRUE(m_panel.m_texts.empty()) << "an empty range does nothing";
    // Both ends lie outside the file and are moved to its borders, so the sample covers frames 0
    // to 4410.
    Page().AssignRange(-50, 99999, 62);
    EXPECT_EQ((std::vector<wxString>{"Creating sample..", "Sample assigned."}), m_panel.m_texts);
    const Project::CZone* zone = m_harness.Project().GetZoneByRootKey(62);
    ASSERT_NE(nullptr, zone);
    const Project::CStroke& made = *zone->GetStrokes().front();
    EXPECT_DOUBLE_EQ(0.0, made.GetNumber(Project::kStrokeBegin)) << "raised to 0";
    EXPECT_DOUBLE_EQ(4410.0, made.GetNumber(Project::kStrokeEnd)) << "lowered to the frame count";
    // The new sample takes the focus; the test of the graph colours has to move it back for that
    // reason.
    EXPECT_EQ(made.GetId(), m_harness.Project().GetFocusStrokeId());
    m_panel.m_texts.clear();
    Page().AssignRange(0, 1000, 300);
    // Only the last text is compared, so a text shown before the failure does not matter.
    EXPECT_EQ("Sample assign failed.", m_panel.m_texts.back()) << "a key outside the keyboard";
}

TEST_F(ImportPageFile, SplitAtTheCursorShowsItsOutcome)
{
    struct SCase {
        int32_t cursor;
        const char* text;
    };
    // The sample spans 0 .. 4410.
    const SCase failures[] = {
        {0, "Split at cursor failed: Cursor is not inside the selected sample."},
        {4410, "Split at cursor failed: Cursor is not inside the selected sample."},
        {5000, "Split at cursor failed: No sample selected."},
    };
    for (const SCase& c : failures) {
        // A range of one frame stands for the cursor, which sits at its first frame.
        Page().SetTestSelection(c.cursor, c.cursor + 1, false);
        m_panel.m_texts.clear();
        Page().SplitAtCursor();
        EXPECT_EQ((std::vector<wxString>{c.text}), m_panel.m_texts) << c.cursor;
    }
    // A cut inside the sample (its parts and the zones it moves are the engine's tests).
    Page().SetTestSelection(2205, 2206, false);
    m_panel.m_texts.clear();
    m_harness.Edit([&] { Page().SplitAtCursor(); });
    EXPECT_EQ((std::vector<wxString>{"Split at cursor completed."}), m_panel.m_texts);
    // The first part stays on key 60, so the second goes to 61.
    EXPECT_NE(nullptr, m_harness.Project().GetZoneByRootKey(61)) << "the second part on the key above";
}

TEST_F(ImportPageFile, RemapTexts)
{
    auto* interval = dynamic_cast<Widgets::CSpinCtrl*>(&Control("ID_SPINCTRL_NOTE_ASSIGN_INTERVAL"));
    ASSERT_NE(nullptr, interval);
    // The control must accept 0, or the case of a zero interval could not be reached through the
    // page.
    ASSERT_TRUE(interval->SetValue(0));
    Page().Remap();
    EXPECT_EQ("Nothing to do since remap interval is 0.", m_panel.m_texts.back());
    ASSERT_TRUE(interval->SetValue(2));
    // This call changes the project, unlike the one with interval 0, and so runs inside Edit.
    m_harness.Edit([&] { Page().Remap(); });
    EXPECT_EQ("Remapping completed.", m_panel.m_texts.back());
    EXPECT_TRUE(Control("ID_BUTTON_MULTI_REMAP").IsEnabled()) << "the project has a zone";
}

TEST_F(ImportPageFile, GraphMenusAndRanges)
{
    DrawSelection(1000, 3000);
    std::vector<::ImportPage::SMenuItem> menu = Page().GraphMenuAt(1000);
    EXPECT_EQ(::ImportPage::kMenuAssignSample, menu.front().m_id) << "inside the selection, over a sample";
    // Zero length clears the selection, so the menu at frame 2000 is the one for the sample alone.
    DrawSelection(10, 10);
    menu = Page().GraphMenuAt(2000);
    ASSERT_EQ(9u, menu.size());
    EXPECT_EQ("Disable Sample", menu.front().m_text);
    // The first entry names the action that is possible next, so it changes with the sample's
    // state.
    m_harness.Edit([&] { m_harness.Project().SetStrokeEnabled(m_stroke, false); });
    EXPECT_EQ("Enable Sample", Page().GraphMenuAt(2000).front().m_text);

    // The focused sample keeps its key's colours although disabled.
    const Kbd::CKeyboardPanelBase* keyboard = Page().GetTopPanel()->GetKeyboard();
    ASSERT_NE(nullptr, keyboard);
    // The file has one sample so far, which makes index 0 the focused one.
    ASSERT_EQ(1u, Page().GetRangeColours().size());
    EXPECT_EQ(keyboard->GetKey(60).GetColour(), Page().GetRangeColours()[0].m_brush);
    EXPECT_EQ(keyboard->GetKeyPen(60).GetColour(), Page().GetRangeColours()[0].m_pen);
    // The caption strip under the range (it has no text) shows the key's colour, not black.
    CPnlWavePlot* plot = Page().GetGraph()->GetPlot();
    const Plot::CPlotGeometry& geometry = plot->Model().Geometry();
    // The rectangle of the last channel; the caption strip lies below its lower edge, hence the
    // ten pixels added when the colour is read.
    const Plot::SRect rows = geometry.GetRect(geometry.GetChannelCount() - 1);
    // Stays -1 if no matching element exists, and the ASSERT after the loop then stops the test
    // before a pixel is read. The middle is taken from the visible part: an element from -20 to
    // 300 in a plot 200 wide is cut to 0 and 200, giving 100.
    int middle = -1;
    for (const auto& element : plot->Model().GetElements())
        if (element->GetType() == 12)
            middle = (std::max(element->GetLeftPixel(), 0) + std::min(element->GetRightPixel(), rows.width)) / 2;
    ASSERT_GT(middle, 0);
    const wxColour strip = VaskTest::PixelAt(VaskTest::RenderWindow(plot), middle, rows.y + rows.height + 10);
    // Compared as text in the form #RRGGBB, so a failure prints both colours legibly.
    EXPECT_EQ(keyboard->GetKey(60).GetColour().GetAsString(wxC2S_HTML_SYNTAX), strip.GetAsString(wxC2S_HTML_SYNTAX));
    // A second, disabled and unfocused sample of the file is grey.
    Page().AssignRange(0, 1000, 64);
    Settle();
    // Assigning the range moved the focus to the new sample. It goes back to the first one,
    // because a focused sample keeps its key's colours even when disabled and would not turn grey.
    m_harness.Edit([&] { m_harness.Project().FocusStroke(m_stroke, true); });
    const int other = m_harness.Project().GetZoneByRootKey(64)->GetStrokes().front()->GetId();
    m_harness.Edit([&] { m_harness.Project().SetStrokeEnabled(other, false); });
    m_harness.Edit([&] { m_harness.Project().FocusStroke(m_stroke, true); });
    bool found = false;
    for (const CTabImport::SRangeColours& range : Page().GetRangeColours()) {
        // The range is looked up by its stroke id, so the test does not depend on the order of the
        // list.
        if (range.m_stroke != other)
            continue;
        found = true;
        EXPECT_EQ(wxColour(223, 223, 223), range.m_brush);
        EXPECT_EQ(wxColour(180, 180, 180), range.m_pen);
    }
    // Without this check the test would pass unnoticed if the list had no entry for the second
    // sample.
    EXPECT_TRUE(found);
    m_harness.Screenshot("import-page-samples");
}

}  // namespace
