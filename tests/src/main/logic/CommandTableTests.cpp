// The command table headless: what it derives, the repeats it names, and the frame's rows.
// The full table (the pages' rows too) against the layout's menu bar is the program's test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "src/main/logic/CommandTable.h"
#include "src/main/logic/FrameCommands.h"
#include "src/main/logic/ProjectCommands.h"

using namespace ShellLogic;

namespace {

// Checks the command table without a window: rows go in through Register, and what the table
// derives from them (accelerators, menus, lookups, repeats) is compared with literal expectations.
// The first tests use small rows made by hand. The fixture tests register the frame's real rows
// against a fake frame that only logs the calls it gets, so running a row's handler shows which
// action it reaches. Order counts, since the derived lists are compared as vectors in row order.
constexpr int kTableCtrl = KeyFlag::kCtrl;
constexpr int kTableCtrlShift = KeyFlag::kCtrl | KeyFlag::kShift;

// Fills in only what the table derives from; the other fields, such as the handler, keep their
// defaults. A null menu keeps the row out of the menus.
SCommandRow Row(const char* name, std::vector<SKey> keys, const char* menu = nullptr)
{
    SCommandRow row;
    row.m_name = name;
    row.m_keys = std::move(keys);
    row.m_menu = menu;
    return row;
}

// Each call as "method" or "method argument".
class CFakeFrame : public IFrameCommands {
public:
    // Public, so that a test can clear it between two handlers and compare it as a whole.
    std::vector<std::string> m_calls;

    void OnNewProject(int id) override { Log("new", id); }
    void OnOpenProject(int id) override { Log("open", id); }
    void OnOpenDropped(int id) override { Log("open dropped", id); }
    void OnSaveProject() override { Log("save"); }
    void OnSaveProjectAs() override { Log("save as"); }
    void OnCloseProject(int id) override { Log("close", id); }
    void OnConsolidate() override { Log("consolidate"); }
    void OnExit() override { Log("exit"); }
    void OnAbout() override { Log("about"); }
    void OnUndo() override { Log("undo"); }
    void OnRedo() override { Log("redo"); }
    void OnImportAuto() override { Log("import auto"); }
    void OnImportManual() override { Log("import manual"); }
    void OnImportSingle() override { Log("import single"); }
    void OnImportFolder() override { Log("import folder"); }
    void OnImportSelection() override { Log("import selection"); }
    void OnEncodeAndTransfer() override { Log("encode and transfer"); }
    void OnEncodeOnly() override { Log("encode only"); }
    void OnShowSettings() override { Log("settings"); }
    void OnSelectAll() override { Log("select all"); }
    void OnRemoveSample() override { Log("remove"); }
    void OnCopyZone() override { Log("copy zone"); }
    void OnPasteZone() override { Log("paste zone"); }
    // The flag converts to int in the logging overload, so on reads "advanced 1" and off "advanced
    // 0". The play call logs its flag in the same way.
    void OnAdvancedMode(bool on) override { Log("advanced", on); }
    void OnToggleRecord() override { Log("record"); }
    void OnPlay(bool noLoop) override { Log("play", noLoop); }
    void OnStopPlay() override { Log("stop"); }
    void OnTransferInstrument() override { Log("transfer"); }

private:
    void Log(const char* what) { m_calls.emplace_back(what); }
    void Log(const char* what, int value) { m_calls.push_back(std::string(what) + " " + std::to_string(value)); }
};

class CommandTableFrame : public ::testing::Test {
protected:
    // Binds the rows to m_frame, so a handler run by a test ends up in m_frame.m_calls.
    void SetUp() override { RegisterFrameCommands(m_table, m_frame); }

    // Declared before the table, so it is built first and destroyed last; the handlers in the
    // table's rows call it.
    CFakeFrame m_frame;
    CCommandTable m_table;
};

}  // namespace

TEST(CommandTable, DerivesKeysAndMenusInRowOrder)
{
    CCommandTable table;
    // REDO has two keys and must give two accelerators but a single menu entry.
    table.Register({Row("NEW", {{kTableCtrl, 'N'}}, "File"), Row("REDO", {{kTableCtrl, 'Y'}, {kTableCtrlShift, 'Z'}}, "Edit")});
    // A second registration adds to the first. OPEN joins the File menu that NEW began, while
    // HIDDEN has neither key nor menu and shows up only through Find.
    table.Register({Row("HIDDEN", {}), Row("OPEN", {{kTableCtrl, 'O'}}, "File")});

    // Bindings follow the rows and, within a row, the order of its keys, so both REDO keys come
    // before OPEN from the later registration.
    const std::vector<SKeyBinding> keys{
        {{kTableCtrl, 'N'}, "NEW"}, {{kTableCtrl, 'Y'}, "REDO"}, {{kTableCtrlShift, 'Z'}, "REDO"}, {{kTableCtrl, 'O'}, "OPEN"}};
    EXPECT_EQ(keys, table.Accelerators());
    // Menus stand in the order in which a row first names them: File through NEW, then Edit
    // through REDO. OPEN comes after REDO but still goes into File.
    const std::vector<SMenuCommands> menus{{"File", {"NEW", "OPEN"}}, {"Edit", {"REDO"}}};
    EXPECT_EQ(menus, table.Menus());
    ASSERT_NE(nullptr, table.Find("HIDDEN"));
    // Names are matched exactly; one trailing space is enough to miss.
    EXPECT_EQ(nullptr, table.Find("NEW "));
    EXPECT_TRUE(table.RepeatedNames().empty());
    EXPECT_TRUE(table.RepeatedKeys().empty());
}

TEST(CommandTable, NamesRepeatedNamesAndKeys)
{
    // registrations holds one list of rows for each Register call; names and keys are the repeats
    // the table must report.
    struct SCase {
        const char* what;
        std::vector<std::vector<SCommandRow>> registrations;
        std::vector<std::string> names;
        std::vector<SKey> keys;
    };
    // UNDO stands three times over two registrations and is still reported once. Keys are compared
    // across rows and within a row: Ctrl+Z clashes although it is only REDO's second key, and
    // Ctrl++ given twice to ZOOM counts as well. Ctrl+S and Ctrl+Shift+S are no repeat, because
    // the modifiers belong to the key.
    const SCase cases[] = {
        {"a name in two registrations",
         {{Row("UNDO", {{kTableCtrl, 'Z'}})}, {Row("UNDO", {}), Row("UNDO", {})}},
         {"UNDO"},
         {}},
        {"one key on two commands",
         {{Row("UNDO", {{kTableCtrl, 'Z'}}), Row("REDO", {{kTableCtrlShift, 'Z'}, {kTableCtrl, 'Z'}})}},
         {},
         {{kTableCtrl, 'Z'}}},
        {"one key twice on a command",
         {{Row("ZOOM", {{kTableCtrl, '+'}, {kTableCtrl, '+'}})}},
         {},
         {{kTableCtrl, '+'}}},
        {"the same letter with other modifiers",
         {{Row("SAVE", {{kTableCtrl, 'S'}}), Row("SAVEAS", {{kTableCtrlShift, 'S'}})}},
         {},
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CCommandTable table;
        for (const std::vector<SCommandRow>& rows : c.registrations)
            table.Register(rows);
        EXPECT_EQ(c.names, table.RepeatedNames());
        EXPECT_EQ(c.keys, table.RepeatedKeys());
    }
}

// Every command name and every key is in the frame's rows once; the editor pages add theirs.
TEST_F(CommandTableFrame, NoNameOrKeyTwice)
{
    EXPECT_EQ(std::vector<std::string>{}, m_table.RepeatedNames());
    EXPECT_TRUE(m_table.RepeatedKeys().empty());
    // A fixed count: a row added to the frame or taken from it must be followed up here and in the
    // map of expected actions below.
    EXPECT_EQ(32u, m_table.Rows().size());
}

// The frame's accelerators as its rows derive them: 17 keys, the arrow commands and the
// pages' keys apart.
TEST_F(CommandTableFrame, Accelerators)
{
    // One entry for each key in row order. Import Smart and Redo have two keys each, so the 17
    // entries come from 15 commands, and moving a row changes the result as much as changing a key
    // does.
    const std::vector<SKeyBinding> expected{
        {{kTableCtrl, 'N'}, "ID_MENUITEM_NEW_PROJECT"},
        {{kTableCtrl, 'O'}, "ID_MENUITEM_OPEN_PROJECT"},
        {{kTableCtrl, 'S'}, "ID_MENUITEM_SAVE_PROJECT"},
        {{kTableCtrlShift, 'S'}, "ID_MENUITEM_SAVEAS_PROJECT"},
        {{kTableCtrl, 'W'}, "ID_CLOSE_PROJECT"},
        {{kTableCtrl, 'F'}, "ID_MENUITEM_IMPORT_SMART"},
        {{kTableCtrl, 'I'}, "ID_MENUITEM_IMPORT_SMART"},
        {{kTableCtrl, 'D'}, "ID_MENUITEM_IMPORT_FOLDER"},
        {{kTableCtrl, 'Q'}, "ID_MENUITEM_EXIT"},
        {{kTableCtrl, 'T'}, "ID_MENUITEM_ENCODE_AND_TRANSFER"},
        {{kTableCtrl, ','}, "ID_MENUITEM_SETTINGS"},
        {{kTableCtrl, 'G'}, "ID_MENUITEM_ENCODE_ONLY"},
        {{kTableCtrl, 'A'}, "ID_SELECT_ALL"},
        {{kTableCtrl, 'Z'}, "ID_MENUITEM_UNDO"},
        {{kTableCtrl, 'Y'}, "ID_MENUITEM_REDO"},
        {{kTableCtrlShift, 'Z'}, "ID_MENUITEM_REDO"},
        {{kTableCtrl, 'R'}, "ID_MENUITEM_RECORD"},
    };
    EXPECT_EQ(expected, m_table.Accelerators());
    // The arrow commands: ids 54300..54312 without the space bar's 54304, three modifier rows.
    const std::vector<SArrowKey>& arrows = ArrowKeys();
    // Four directions times three modifier rows. The test stops here on another size, because
    // back() below needs a list that is not empty.
    ASSERT_EQ(12u, arrows.size());
    std::set<int> ids;
    for (const SArrowKey& arrow : arrows) {
        // wxWidgets numbers the four arrow keys consecutively from WXK_LEFT to WXK_DOWN, so a
        // range check covers them.
        EXPECT_TRUE(arrow.m_key.m_code >= WXK_LEFT && arrow.m_key.m_code <= WXK_DOWN) << arrow.m_id;
        ids.insert(arrow.m_id);
        // The child controls' table holds both: a command's key there would shadow an arrow.
        for (const SKeyBinding& binding : expected)
            EXPECT_NE(binding.m_key, arrow.m_key) << binding.m_command;
    }
    // The set drops duplicates, so 12 entries mean that no two arrows share an id.
    EXPECT_EQ(12u, ids.size());
    // Together with the 12 distinct ids and the two ends checked below, this gap fixes the whole
    // set: each id from first to last apart from this one.
    EXPECT_EQ(0u, ids.count(kArrowCommandFirst + 4));
    EXPECT_EQ(kArrowCommandFirst, *ids.begin());
    EXPECT_EQ(kArrowCommandLast, *ids.rbegin());
    EXPECT_EQ((SKey{KeyFlag::kShift, WXK_RIGHT}), arrows.back().m_key);
}

// Each row reaches its own action, with the event's id or check state where it needs one.
TEST_F(CommandTableFrame, EachRowCallsItsAction)
{
    // The 77 is the id of the event sent below, and "advanced 1" carries its check state. "play 0"
    // and "play 1" differ by row, since the event is the same for both. An empty string means that
    // the handler must exist and run but call nothing on the frame.
    const std::map<std::string, std::string> expected{
        {"ID_MENUITEM_NEW_PROJECT", "new 77"},
        {"ID_MENUITEM_OPEN_PROJECT", "open 77"},
        {"ID_MENUITEM_DND_OPEN", "open dropped 77"},
        {"ID_MENUITEM_SAVE_PROJECT", "save"},
        {"ID_MENUITEM_SAVEAS_PROJECT", "save as"},
        {"ID_CLOSE_PROJECT", "close 77"},
        {"ID_MENUITEM_CONSOLIDATE_PROJECT", "consolidate"},
        {"ID_MENUITEM_IMPORT_SMART", "import auto"},
        {"ID_MENUITEM_IMPORT_MULTI", "import manual"},
        {"ID_MENUITEM_IMPORT_SINGLE", "import single"},
        {"ID_MENUITEM_IMPORT_FOLDER", "import folder"},
        {"ID_MENUITEM_IMPORT_SELECTION", "import selection"},
        {"ID_MENUITEM_EXIT", "exit"},
        {"ID_PROJECT_ENCODE_AND_TRANSFER", "encode and transfer"},
        {"ID_MENUITEM_ENCODE_AND_TRANSFER", "encode and transfer"},
        {"ID_MENUITEM_AUDIO_SETTINGS", ""},
        {"ID_MENUITEM_SETTINGS", "settings"},
        {"wxID_ABOUT", "about"},
        {"ID_MENUITEM_ENCODE_ONLY", "encode only"},
        {"ID_SELECT_ALL", "select all"},
        {"ID_MENUITEM_REMOVE", "remove"},
        {"ID_MENUITEM_UNDO", "undo"},
        {"ID_MENUITEM_REDO", "redo"},
        {"ID_MENUITEM_COPY_ZONE", "copy zone"},
        {"ID_MENUITEM_PASTE_ZONE", "paste zone"},
        {"ID_MENUITEM_ADVANCED", "advanced 1"},
        {"ID_MENUITEM_RECORD", "record"},
        {"ID_BUTTON_PLAY_AUDIO", "play 0"},
        {"ID_BUTTON_PLAY_AUDIO_NO_LOOP", "play 1"},
        {"ID_BUTTON_STOP_AUDIO", "stop"},
        {"ID_BUTTON_GLOBALPROGRESS_ENCODE", "encode and transfer"},
        {"ID_BUTTON_SAMPLE_TRANSFER", "transfer"},
    };
    // Equal sizes, together with the lookup of each row's name below, catch an expected command
    // that has no row.
    ASSERT_EQ(expected.size(), m_table.Rows().size());
    // The rows that must answer button events; the comparison in the loop also fails if a row
    // outside this set does.
    const std::set<std::string> buttons{"ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_PLAY_AUDIO_NO_LOOP", "ID_BUTTON_STOP_AUDIO",
                                        "ID_BUTTON_GLOBALPROGRESS_ENCODE", "ID_BUTTON_SAMPLE_TRANSFER"};
    for (const SCommandRow& row : m_table.Rows()) {
        SCOPED_TRACE(row.m_name);
        const auto it = expected.find(row.m_name);
        ASSERT_NE(expected.end(), it);
        // Cleared for each row, so the log holds the calls of one handler and a second, unwanted
        // call would show.
        m_frame.m_calls.clear();
        ASSERT_TRUE(row.m_handler);
        // Id 77 and checked, the same for each row, so a handler that passes either value on can
        // be told by its log line.
        row.m_handler({77, true});
        EXPECT_EQ(it->second.empty() ? std::vector<std::string>{} : std::vector<std::string>{it->second},
                  m_frame.m_calls);
        EXPECT_EQ(buttons.count(row.m_name) != 0, row.m_event == ECommandEvent::kButton);
    }
    m_frame.m_calls.clear();
    // The unchecked state must arrive as 0, which a handler passing a constant 1 would fail.
    m_table.Find("ID_MENUITEM_ADVANCED")->m_handler({0, false});
    EXPECT_EQ(std::vector<std::string>{"advanced 0"}, m_frame.m_calls);
}

TEST_F(CommandTableFrame, RecordingLockAndRefocusFlags)
{
    // Under the recording lock the encode commands, Record and the play buttons still act.
    for (const char* name : {"ID_MENUITEM_ENCODE_AND_TRANSFER", "ID_MENUITEM_ENCODE_ONLY", "ID_MENUITEM_RECORD",
                             "ID_BUTTON_PLAY_AUDIO", "ID_BUTTON_PLAY_AUDIO_NO_LOOP", "ID_BUTTON_STOP_AUDIO",
                             "ID_MENUITEM_EXIT"}) {
        const SCommandRow* row = m_table.Find(name);
        ASSERT_NE(nullptr, row) << name;
        EXPECT_FALSE(row->m_locked) << name;
    }
    for (const char* name : {"ID_MENUITEM_NEW_PROJECT", "ID_MENUITEM_OPEN_PROJECT", "ID_CLOSE_PROJECT",
                             "ID_MENUITEM_UNDO", "ID_PROJECT_ENCODE_AND_TRANSFER", "ID_SELECT_ALL"}) {
        const SCommandRow* row = m_table.Find(name);
        ASSERT_NE(nullptr, row) << name;
        // ID_PROJECT_ENCODE_AND_TRANSFER is locked although ID_MENUITEM_ENCODE_AND_TRANSFER in the
        // list above is not; both reach the same frame action, so the lock belongs to the row and
        // not to the action.
        EXPECT_TRUE(row->m_locked) << name;
    }
    // The page takes the focus back after the imports, Select All and Remove only.
    std::set<std::string> refocus;
    // Collected over the whole table, so a flag set on one row too many fails just as a missing
    // one does.
    for (const SCommandRow& row : m_table.Rows())
        if (row.m_focus)
            refocus.insert(row.m_name);
    EXPECT_EQ((std::set<std::string>{"ID_MENUITEM_IMPORT_SMART", "ID_MENUITEM_IMPORT_MULTI", "ID_MENUITEM_IMPORT_SINGLE",
                                     "ID_MENUITEM_IMPORT_FOLDER", "ID_MENUITEM_IMPORT_SELECTION", "ID_SELECT_ALL",
                                     "ID_MENUITEM_REMOVE"}),
              refocus);
    EXPECT_EQ(nullptr, m_table.Find("ID_NOT_A_COMMAND"));
}
