// The main window's project-command, key, version and overwrite decisions, headless.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/main/logic/ProjectCommands.h"
#include "tests/project/ProjectFixture.h"

using namespace ShellLogic;

namespace {

// Checks the decisions behind the main window's commands as plain function calls, with the host,
// the disk, the editor page and the instrument replaced by fakes or callbacks. The close tests run
// CloseProject against a host that logs requests and gives preset answers; the pending command id
// kept in that host carries a deferred close from one call to the next. The key tests compare
// whole SKeyRoute values, so a wrong flag fails just as a wrong action does. The last test writes
// to a project fixture and reads the values and notifications back.
class CFakeCloseHost : public ICloseProjectHost {
public:
    void ShowStatus(const wxString& text) override { m_log.push_back("status " + text.utf8_string()); }
    bool IsProjectCommandRefused() const override { return m_refused; }
    int GetPendingClose() const override { return m_pending; }
    // Kept as state and not logged, so that a second CloseProject call on the same host finds what
    // the first one left.
    void SetPendingClose(int commandId) override { m_pending = commandId; }
    int NewProject(int mode) override
    {
        m_log.push_back("new " + std::to_string(mode));
        // Counted as well as logged, so a refused close can show directly that no project was
        // created.
        ++m_projectsCreated;
        return m_newAnswer;
    }
    int SaveIfChanged() override
    {
        m_log.emplace_back("save");
        return m_saveAnswer;
    }
    bool IsAdvancedMode() const override { return m_advanced; }
    void NameInstrumentAfterFile() override { m_log.emplace_back("name"); }
    bool TransferInstrument(bool transfer) override
    {
        m_log.push_back(transfer ? "transfer 1" : "transfer 0");
        return m_generationStarts;
    }
    void ResumeDeferredWindowClose() override { m_log.emplace_back("resume"); }

    bool m_refused = false;
    // -1 means that no close is pending.
    int m_pending = -1;
    int m_newAnswer = 0;
    // The answers used below: 0 saved, 1 nothing to save, 2 cancelled, 3 failed. The default 1
    // lets a close run through without a generation.
    int m_saveAnswer = 1;
    bool m_advanced = false;
    // True makes a close after a save wait for the generation; false means that nothing was
    // started, so the close can complete at once.
    bool m_generationStarts = true;
    int m_projectsCreated = 0;
    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(ProjectCommands, CloseProjectFollowsModeSaveAnswerAndGeneration)
{
    // advanced, save and generationStarts set up the host. expected is CloseProject's result, and
    // pendingAfter is the command id left in the host, -1 for none.
    struct SCase {
        const char* name;
        bool advanced;
        int save;
        bool generationStarts;
        int expected;
        int pendingAfter;
        Log log;
    };
    // Only the simple mode with a real save (answer 0) names the instrument and asks for a
    // transfer. If a generation starts, the result is 5, command 77 stays pending and there is no
    // "new" line yet; if none starts, the close goes straight on to "new 1". Answers 2 and 3 come
    // back unchanged in both modes, with a status line and no new project, so unsaved work is
    // kept.
    const SCase cases[] = {
        {"advanced saved", true, 0, true, 0, -1, {"save", "new 1"}},
        {"advanced nothing to save", true, 1, true, 0, -1, {"save", "new 1"}},
        {"advanced cancelled", true, 2, true, 2, -1, {"save", "status Project close cancelled."}},
        {"advanced failed save keeps the project", true, 3, true, 3, -1, {"save", "status Project close failed."}},
        {"simple saved defers", false, 0, true, 5, 77, {"save", "name", "transfer 0"}},
        {"simple saved, nothing generated, completes", false, 0, false, 0, -1,
         {"save", "name", "transfer 0", "new 1"}},
        {"simple nothing to save", false, 1, true, 0, -1, {"save", "new 1"}},
        {"simple cancelled", false, 2, true, 2, -1, {"save", "status Project close cancelled."}},
        {"simple failed save keeps the project", false, 3, true, 3, -1, {"save", "status Project close failed."}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeCloseHost host;
        host.m_advanced = c.advanced;
        host.m_saveAnswer = c.save;
        host.m_generationStarts = c.generationStarts;
        // The 1 is the mode that reappears in "new 1"; 77 is the command id that is kept when the
        // close has to wait.
        EXPECT_EQ(c.expected, CloseProject(host, 1, 77));
        EXPECT_EQ(c.pendingAfter, host.m_pending);
        EXPECT_EQ(c.log, host.m_log);
    }
}

TEST(ProjectCommands, PendingCloseIsReplayedWithoutAQuestion)
{
    CFakeCloseHost host;
    // Saved, in the simple mode and with a generation starting, which are the fake's defaults: the
    // combination that defers.
    host.m_saveAnswer = 0;
    ASSERT_EQ(5, CloseProject(host, 1, 77));
    host.m_log.clear();
    // The replay (or the next command) finds the pending close.
    EXPECT_EQ(0, CloseProject(host, 0, 77));
    EXPECT_EQ((Log{"new 0", "resume"}), host.m_log);
    EXPECT_EQ(-1, host.m_pending);
    // A later command asks as usual.
    host.m_log.clear();
    // Nothing to save this time, so the close completes at once and leaves nothing pending.
    host.m_saveAnswer = 1;
    EXPECT_EQ(0, CloseProject(host, 1, 78));
    EXPECT_EQ((Log{"save", "new 1"}), host.m_log);
}

TEST(ProjectCommands, NewProjectCodesPassThroughWithTheirStatus)
{
    // NewProject's answer and the log it must leave. The new project is tried in each row; 2 and 3
    // add their status line afterwards, while 7 has no text and is passed on without one.
    const std::pair<int, Log> cases[] = {
        {0, {"save", "new 1"}},
        {2, {"save", "new 1", "status Project close cancelled."}},
        {3, {"save", "new 1", "status Project close failed."}},
        {7, {"save", "new 1"}},
    };
    for (const auto& [code, log] : cases) {
        // The fake's defaults have nothing to save, so each close gets as far as NewProject and
        // its answer becomes the result.
        CFakeCloseHost host;
        host.m_newAnswer = code;
        EXPECT_EQ(code, CloseProject(host, 1, 1));
        EXPECT_EQ(log, host.m_log);
    }
}

TEST(ProjectCommands, RefusedWhileGeneratingOrYieldingAndTouchesNothing)
{
    CFakeCloseHost host;
    host.m_refused = true;
    // A close that is already waiting must survive the refusal, or its replay would be lost.
    host.m_pending = 42;
    // The refusal gives the same code and status text as a cancelled save, but the log shows that
    // no save was asked for.
    EXPECT_EQ(2, CloseProject(host, 1, 1));
    EXPECT_EQ((Log{"status Project close cancelled."}), host.m_log);
    EXPECT_EQ(42, host.m_pending);
    EXPECT_EQ(0, host.m_projectsCreated);
    // Once the refusal ends, the pending close replays.
    host.m_refused = false;
    host.m_log.clear();
    // Works as any replay does, since the refused call left the pending id in place.
    EXPECT_EQ(0, CloseProject(host, 0, 42));
    EXPECT_EQ((Log{"new 0", "resume"}), host.m_log);
}

TEST(ProjectCommands, StatusTexts)
{
    // Codes without a text of their own, here 1 and -1, share the fallback text.
    const std::pair<int, const char*> open[] = {
        {0, "Project opened successfully."},      {1, "Undefined returncode."},
        {2, "Project open cancelled."},           {3, "Project open failed."},
        {4, "Project open failed: Invalid file type."}, {-1, "Undefined returncode."},
    };
    for (const auto& [code, text] : open)
        EXPECT_EQ(wxString(text), OpenResultText(code)) << code;
    // Here 1 reads as a failure just as 3 does, whereas for opening a project it is an undefined
    // code.
    const std::pair<int, const char*> save[] = {
        {0, "Project saved successfully."}, {1, "Project save failed."},
        {2, "Project save cancelled."},     {3, "Project save failed."},
    };
    for (const auto& [code, text] : save)
        EXPECT_EQ(wxString(text), SaveResultText(code)) << code;
}

TEST(ProjectCommands, MatchingProjectOfASampleFile)
{
    // files plays the disk: the paths that exist for this row.
    struct SCase {
        const char* path;
        std::set<std::string> files;
        const char* expected;  // nullptr: none
    };
    // The .vsmpproj file wins when both exist, and .vriproj is taken when it is the only one. In
    // the third row the folder name contains the sample's extension too: only the extension at the
    // end may be replaced, so the result stays under /d/x.vsmp3.d although a file under the
    // rewritten folder exists as well. A project with another base name is no match.
    const SCase cases[] = {
        {"/d/a.vsmp3", {"/d/a.vriproj"}, "/d/a.vriproj"},
        {"/d/a.vsmp4", {"/d/a.vriproj", "/d/a.vsmpproj"}, "/d/a.vsmpproj"},
        {"/d/x.vsmp3.d/a.vsmp3", {"/d/x.vsmp3.d/a.vsmpproj", "/d/x.vsmpproj.d/a.vsmpproj"},
         "/d/x.vsmp3.d/a.vsmpproj"},
        {"/d/a.vsmp3", {"/d/b.vsmpproj"}, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The existence check is handed in as a callback, so the search runs against the row's set
        // and needs no real files.
        auto found = FindMatchingProject(c.path, "vsmpproj", "vriproj",
                                         [&](const wxString& p) { return c.files.count(p.utf8_string()) != 0; });
        if (c.expected == nullptr) {
            EXPECT_FALSE(found.has_value());
        } else {
            // Stops the test before an empty optional is dereferenced.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(wxString(c.expected), *found);
        }
    }
    // The match is exact and in lower case. Plain vsmp is not taken as a sample extension here,
    // although AboutFileTypes lists it.
    const std::pair<const char*, bool> extensions[] = {
        {"vsmp3", true}, {"vsmp4", true}, {"VSMP3", false}, {"vsmp", false}, {"wav", false}, {"", false},
    };
    for (const auto& [ext, sample] : extensions)
        EXPECT_EQ(sample, IsSampleFileExtension(ext)) << ext;

    // The question shows the file name without its folder.
    EXPECT_EQ(wxString("The sample you dropped has a matching project file\n \"a.vriproj\".\n\nWould you like to open it?"),
              MatchingProjectQuestion("/d/a.vriproj"));
    EXPECT_EQ(wxString("Vask Sample Editor does not support opening sample files, and could not find a matching "
                       "project file.\n\nPlease find a project file with extension \"vsmpproj\" or \"vriproj\" and "
                       "try again."),
              CannotOpenSampleText("vsmpproj", "vriproj"));
}

TEST(ProjectCommands, SingleDropOpensOnlyOneExactSampleOrProjectFile)
{
    // The project extensions are decided by the caller through this callback, while the function
    // knows the sample extensions itself.
    auto isProject = [](const wxString& ext) { return ext == "vsmpproj" || ext == "vriproj"; };
    // Upper case is refused for both kinds. Two samples are refused although each would open
    // alone, and an empty list opens nothing.
    const std::pair<std::vector<wxString>, bool> cases[] = {
        {{"/d/a.vsmp3"}, true},
        {{"/d/a.vsmp4"}, true},
        {{"/d/p.vsmpproj"}, true},
        {{"/d/P.VSMPPROJ"}, false},
        {{"/d/A.VSMP3"}, false},
        {{"/d/a.vsmp3", "/d/b.vsmp3"}, false},
        {{"/d/a.wav"}, false},
        {{}, false},
    };
    for (const auto& [paths, opens] : cases)
        EXPECT_EQ(opens, IsSingleOpenableDrop(paths, isProject)) << (paths.empty() ? "" : paths[0].utf8_string());
}

TEST(ProjectCommands, AboutText)
{
    SAboutInput input;
    input.m_appName = "Vask Sample Editor";
    // The version is a whole number in hundredths: 436 is shown as v4.36.
    input.m_version = 436;
    input.m_build = 1616;
    input.m_buildDate = "Dec 13 2026";
    // One text for each product block, in the order in which the blocks are printed: VSMP 4, VSMP
    // 3, VSMP 2.
    input.m_products = std::vector<wxString>{"A\t\t1.0\n", "B\t\t2.0\n", "C\t\t3.0\n"};
    EXPECT_EQ(wxString("Vask Sample Editor v4.36 build 1616 [Linux].\n"
                       "Copyright (C) 2008-2026. All rights reserved.\n"
                       "\n"
                       "Supported Products:\n\n"
                       "- VSMP 4 Products -\t\tMin OS\nA\t\t1.0\n\n"
                       "- VSMP 3 Products -\t\tMin OS\nB\t\t2.0\n\n"
                       "- VSMP 2 Products -\t\tMin OS\nC\t\t3.0\n"),
              MakeAboutText(input));

    // A tag is joined to the build with an underscore, giving 1616_3; in the text above, where
    // none was set, the build stands alone.
    input.m_tag = 3;
    // Without the product texts the three headings still appear, and only the lines under them
    // fall away.
    input.m_products.reset();
    EXPECT_EQ(wxString("Vask Sample Editor v4.36 build 1616_3 [Linux].\n"
                       "Copyright (C) 2008-2026. All rights reserved.\n"
                       "\n"
                       "Supported Products:\n\n"
                       "- VSMP 4 Products -\t\tMin OS\n\n"
                       "- VSMP 3 Products -\t\tMin OS\n\n"
                       "- VSMP 2 Products -\t\tMin OS\n"),
              MakeAboutText(input));
    // The compiler's __DATE__ pads a one-digit day with a blank, hence the two spaces; the year
    // must come out all the same.
    EXPECT_EQ(wxString("2031"), BuildYear("Jan  1 2031"));
    EXPECT_EQ((std::vector<wxString>{"vsmp4", "vsmp3", "vsmp"}), AboutFileTypes());
}

// The About box's table: the text's lines split into the two columns, tabs gone.
TEST(ProjectCommands, AboutTable)
{
    SAboutInput input;
    input.m_appName = "Vask Sample Editor";
    input.m_version = 436;
    input.m_build = 1616;
    input.m_buildDate = "Dec 13 2026";
    // The lines have a leading space and different runs of tabs, and the middle text is empty, so
    // both the trimming and the place of an empty block are tested.
    input.m_products =
        std::vector<wxString>{" Vask Tovin 3\t\t\t v1.05\n Vask Tovin EX\t\t v2.10\n", "", " B\t\t\t\t v3.00\n"};
    const SAboutTable table = MakeAboutTable(input);
    EXPECT_EQ("Vask Sample Editor v4.36 build 1616 [Linux].\nCopyright (C) 2008-2026. All rights reserved.",
              table.m_header);
    EXPECT_EQ("Supported Products:", table.m_title);
    // Must hold before the blocks are read by index below.
    ASSERT_EQ(3u, table.m_blocks.size());
    const char* const headings[] = {"- VSMP 4 Products -", "- VSMP 3 Products -", "- VSMP 2 Products -"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ((SAboutRow{headings[i], "Min OS"}), table.m_blocks[i].m_heading) << i;
    // Three tabs or two between name and version give the same two columns, the leading space is
    // dropped, and the line break at the end adds no empty row.
    EXPECT_EQ((std::vector<SAboutRow>{{"Vask Tovin 3", "v1.05"}, {"Vask Tovin EX", "v2.10"}}),
              table.m_blocks[0].m_rows);
    // The empty text keeps its block, so the third product text still lands under the VSMP 2
    // heading.
    EXPECT_TRUE(table.m_blocks[1].m_rows.empty());
    EXPECT_EQ((std::vector<SAboutRow>{{"B", "v3.00"}}), table.m_blocks[2].m_rows);
    // The mode with the recommended version keeps both in the second column.
    EXPECT_EQ((std::vector<SAboutRow>{{"A", "v1.00  v1.20"}}), AboutRows(" A\t\t v1.00\t v1.20\n"));
    input.m_products.reset();
    for (const SAboutBlock& block : MakeAboutTable(input).m_blocks)
        EXPECT_TRUE(block.m_rows.empty());
}

namespace {

// Builds an expected route from flags given by position: refocus, skip, report modifiers, Ctrl,
// Shift. Each is off unless given, so Route(EKeyAction::kFocusDown, false, false, false, false,
// true) is a move down with Shift.
SKeyRoute Route(EKeyAction action, bool refocus = false, bool skip = false, bool report = false, bool ctrl = false,
                bool shift = false)
{
    SKeyRoute r;
    r.m_action = action;
    r.m_refocus = refocus;
    r.m_skip = skip;
    r.m_reportModifiers = report;
    r.m_focusCtrl = ctrl;
    r.m_focusShift = shift;
    return r;
}

// The key counts as handled although nothing is done; with the skip flag off it goes no further.
const SKeyRoute kSwallow = Route(EKeyAction::kNone);
// No action either, but the key is passed on. In wxWidgets a skipped event goes on to the next
// handler, which is how a text field still gets its keys.
const SKeyRoute kSkip = Route(EKeyAction::kNone, false, true);

}  // namespace

TEST(ProjectCommands, KeyDownRouting)
{
    // editorTakes is what the editor page answers when it is offered the key.
    struct SCase {
        const char* name;
        SKeyState key;
        bool editorTakes;
        SKeyRoute expected;
    };
    // Sets the code alone; the other fields keep their defaults, and the rows change just the ones
    // they are about.
    auto key = [](int code) {
        SKeyState k;
        k.m_code = code;
        return k;
    };
    // Changes a copy and returns it, so calls can be nested around busy or generating and no row
    // affects another.
    auto with = [](SKeyState k, auto change) {
        change(k);
        return k;
    };
    // The hourglass shows; generating: a generation runs under it.
    auto busy = [&](int code) { return with(key(code), [](SKeyState& k) { k.m_cursorIdle = false; }); };
    // Built on busy, so the cursor is not idle here either; only the additional flag lets the
    // arrows through.
    auto generating = [&](int code) { return with(busy(code), [](SKeyState& k) { k.m_generating = true; }); };
    // Where two conditions meet, the rows fix which one wins. The editor page's claim comes before
    // the play on Space, and a text field as the target passes the arrows on even during a
    // generation. Ctrl beats Shift on an arrow, so Ctrl+Shift+Left carries Ctrl alone. Under the
    // recording lock Space and Escape still act, while Delete and the arrows are passed on instead
    // of being swallowed.
    const SCase cases[] = {
        {"hourglass swallows escape", busy(Key::kEscape), false, kSwallow},
        {"hourglass swallows space", busy(Key::kSpace), false, kSwallow},
        {"hourglass swallows left", busy(Key::kLeft), false, kSwallow},
        {"generating: left moves the focus", generating(Key::kLeft), false, Route(EKeyAction::kFocusLeft)},
        {"generating: shift down extends the selection",
         with(generating(Key::kDown), [](SKeyState& k) { k.m_shift = true; }), false,
         Route(EKeyAction::kFocusDown, false, false, false, false, true)},
        {"generating: space swallowed", generating(Key::kSpace), false, kSwallow},
        {"generating: delete swallowed", generating(Key::kDelete), false, kSwallow},
        {"generating: arrows in a text field pass",
         with(generating(Key::kRight), [](SKeyState& k) { k.m_targetIsTextCtrl = true; }), false, kSkip},
        {"generating: escape goes to the editor", generating(Key::kEscape), true, kSwallow},
        {"generating: escape the editor leaves does nothing else", generating(Key::kEscape), false, kSwallow},
        {"editor page takes the key", key(Key::kSpace), true, kSwallow},
        {"space plays", key(Key::kSpace), false, Route(EKeyAction::kPlayToggle)},
        {"escape clears and refocuses", key(Key::kEscape), false, Route(EKeyAction::kEscape, true)},
        {"delete removes", key(Key::kDelete), false, Route(EKeyAction::kRemove, true)},
        {"backspace removes", key(Key::kBack), false, Route(EKeyAction::kRemove, true)},
        {"plain C swallowed", key(Key::kC), false, kSwallow},
        {"plain V swallowed", key(Key::kV), false, kSwallow},
        {"ctrl C copies", with(key(Key::kC), [](SKeyState& k) { k.m_ctrl = true; }), false,
         Route(EKeyAction::kCopyZone)},
        {"control char 3 copies", key(Key::kCtrlC), false, Route(EKeyAction::kCopyZone)},
        {"ctrl V pastes", with(key(Key::kV), [](SKeyState& k) { k.m_ctrl = true; }), false,
         Route(EKeyAction::kPasteZone)},
        {"control char 22 pastes", key(Key::kCtrlV), false, Route(EKeyAction::kPasteZone)},
        {"other letters pass", key('A'), false, kSkip},
        {"tab passes", key(9), false, kSkip},
        {"left", key(Key::kLeft), false, Route(EKeyAction::kFocusLeft)},
        {"shift up", with(key(Key::kUp), [](SKeyState& k) { k.m_shift = true; }), false,
         Route(EKeyAction::kFocusUp, false, false, false, false, true)},
        {"ctrl shift left is ctrl left", with(key(Key::kLeft), [](SKeyState& k) { k.m_ctrl = k.m_shift = true; }),
         false, Route(EKeyAction::kFocusLeft, false, false, false, true, false)},
        {"ctrl down", with(key(Key::kDown), [](SKeyState& k) { k.m_ctrl = true; }), false,
         Route(EKeyAction::kFocusDown, false, false, false, true, false)},
        {"right", key(Key::kRight), false, Route(EKeyAction::kFocusRight)},
        {"in a text field arrows pass", with(key(Key::kLeft), [](SKeyState& k) { k.m_targetIsTextCtrl = true; }),
         false, kSkip},
        {"in a text field space passes", with(key(Key::kSpace), [](SKeyState& k) { k.m_targetIsTextCtrl = true; }),
         false, kSkip},
        {"in a text field ctrl V passes", with(key(Key::kCtrlV), [](SKeyState& k) { k.m_targetIsTextCtrl = true; }),
         false, kSkip},
        {"focus in a text field elsewhere: handled, no action",
         with(key(Key::kDelete), [](SKeyState& k) { k.m_focusFree = false; }), false, kSwallow},
        {"shift reports and passes", key(Key::kShift), false, Route(EKeyAction::kNone, false, true, true)},
        {"control reports and passes", key(Key::kControl), false, Route(EKeyAction::kNone, false, true, true)},
        {"alt reports and is swallowed", key(Key::kAlt), false, Route(EKeyAction::kNone, false, false, true)},
        {"no view: shift not reported", with(key(Key::kShift), [](SKeyState& k) { k.m_hasView = false; }), false,
         kSkip},
        {"locked space plays", with(key(Key::kSpace), [](SKeyState& k) { k.m_recordingLock = true; }), false,
         Route(EKeyAction::kPlayToggle)},
        {"locked space, focus in text field", with(key(Key::kSpace), [](SKeyState& k) {
             // The lock does not change the focus rule: with the focus in a text field, Space is
             // swallowed and does not play.
             k.m_recordingLock = true;
             k.m_focusFree = false;
         }),
         false, kSwallow},
        {"locked escape", with(key(Key::kEscape), [](SKeyState& k) { k.m_recordingLock = true; }), false,
         Route(EKeyAction::kEscape, true)},
        {"locked delete passes", with(key(Key::kDelete), [](SKeyState& k) { k.m_recordingLock = true; }), false,
         kSkip},
        {"locked left passes", with(key(Key::kLeft), [](SKeyState& k) { k.m_recordingLock = true; }), false, kSkip},
        {"locked shift reports and passes", with(key(Key::kShift), [](SKeyState& k) { k.m_recordingLock = true; }),
         false, Route(EKeyAction::kNone, false, true, true)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows whether the editor page was offered the key at all, which the route alone does not
        // tell.
        bool asked = false;
        SKeyRoute route = RouteKeyDown(c.key, [&] {
            asked = true;
            return c.editorTakes;
        });
        EXPECT_EQ(c.expected, route);
        // Escape is the one key that still reaches the editor page while a generation runs.
        const bool cancelKey = c.key.m_generating && c.key.m_code == Key::kEscape;
        // The page is asked if there is a view and either the cursor is idle or Escape arrives
        // during a generation. Escape under a plain hourglass is therefore not offered, whereas
        // keys aimed at a text field or pressed under the recording lock are.
        EXPECT_EQ((c.key.m_cursorIdle || cancelKey) && c.key.m_hasView, asked);
    }
}

TEST(ProjectCommands, KeyUpRouting)
{
    // Releasing Shift, Control or Alt gives the same route as pressing it; the releases of Space
    // and Left are simply passed on.
    const std::pair<int, SKeyRoute> cases[] = {
        {Key::kShift, Route(EKeyAction::kNone, false, true, true)},
        {Key::kControl, Route(EKeyAction::kNone, false, true, true)},
        {Key::kAlt, Route(EKeyAction::kNone, false, false, true)},
        {Key::kSpace, kSkip},
        {Key::kLeft, kSkip},
    };
    for (const auto& [code, expected] : cases) {
        SKeyState k;
        k.m_code = code;
        // Counts the calls of the callback: one for each release while the cursor is idle,
        // whatever the key.
        int told = 0;
        EXPECT_EQ(expected, RouteKeyUp(k, [&] { ++told; })) << code;
        EXPECT_EQ(1, told);
        // Under the hourglass even the modifier keys are swallowed without a report, and the
        // callback is not called, so the count stays at 1.
        k.m_cursorIdle = false;
        EXPECT_EQ(kSwallow, RouteKeyUp(k, [&] { ++told; })) << code;
        EXPECT_EQ(1, told);
    }
}

TEST(ProjectCommands, ArrowCommands)
{
    // ctrl and shift follow from the id itself; the call is given no key state to read them from.
    struct SCase {
        int id;
        EKeyAction action;
        bool ctrl;
        bool shift;
    };
    // The ids run in groups of four in the order up, down, left, right: from 54300 plain, from
    // 54305 with Ctrl and from 54309 with Shift. Space sits between the first two groups at 54304.
    const SCase cases[] = {
        {54300, EKeyAction::kFocusUp, false, false},    {54301, EKeyAction::kFocusDown, false, false},
        {54302, EKeyAction::kFocusLeft, false, false},  {54303, EKeyAction::kFocusRight, false, false},
        {54304, EKeyAction::kPlayToggle, false, false}, {54305, EKeyAction::kFocusUp, true, false},
        {54306, EKeyAction::kFocusDown, true, false},   {54307, EKeyAction::kFocusLeft, true, false},
        {54308, EKeyAction::kFocusRight, true, false},  {54309, EKeyAction::kFocusUp, false, true},
        {54310, EKeyAction::kFocusDown, false, true},   {54311, EKeyAction::kFocusLeft, false, true},
        {54312, EKeyAction::kFocusRight, false, true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Route(c.action, false, false, false, c.ctrl, c.shift), RouteArrowCommand(c.id, true, true)) << c.id;
        // False as the second argument swallows the command, while false as the third, checked
        // last in this loop, passes it on.
        EXPECT_EQ(kSwallow, RouteArrowCommand(c.id, false, true)) << c.id;
        // A running generation keeps the focus moves; Space stays refused.
        const SKeyRoute generating = c.action == EKeyAction::kPlayToggle
                                         ? kSwallow
                                         : Route(c.action, false, false, false, c.ctrl, c.shift);
        EXPECT_EQ(generating, RouteArrowCommand(c.id, false, true, true)) << c.id;
        EXPECT_EQ(kSkip, RouteArrowCommand(c.id, true, false)) << c.id;
    }
    // One past the last id and one before the first: neither belongs to the arrow commands, so
    // both are passed on.
    EXPECT_EQ(kSkip, RouteArrowCommand(54313, true, true));
    EXPECT_EQ(kSkip, RouteArrowCommand(54299, true, true));
}

TEST(ProjectCommands, CodecVersionChoice)
{
    // accepted holds the file extensions the instrument takes; it plays no part in the rows
    // without an instrument.
    struct SCase {
        const char* name;
        int setting;
        bool instrument;
        std::set<std::string> accepted;
        int expected;
    };
    // Without an instrument the setting decides: 1 gives 0, 2 gives 4, and 0 or the out-of-range 7
    // gives 3. With one, the extensions are preferred in the order vsmp4, vsmp3, vsmp, whatever
    // the setting: setting 1 still gives 4 when vsmp4 is accepted, and setting 2 gives 3 or 0 when
    // it is not. An instrument that takes none of them ends at 4 under setting 2, the same as
    // without an instrument.
    const SCase cases[] = {
        {"setting 1", 1, false, {}, 0},
        {"setting 2", 2, false, {}, 4},
        {"setting 0", 0, false, {}, 3},
        {"setting out of range", 7, false, {}, 3},
        {"instrument takes vsmp4", 1, true, {"vsmp4", "vsmp3", "vsmp"}, 4},
        {"instrument takes vsmp3 only", 2, true, {"vsmp3", "vsmp"}, 3},
        {"instrument takes vsmp only", 2, true, {"vsmp"}, 0},
        {"instrument takes none", 2, true, {}, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ChooseCodecVersion(c.setting, c.instrument, [&](const wxString& ext) {
                      return c.accepted.count(ext.utf8_string()) != 0;
                  }));
    }
    // The way back from index to setting. 0, 3 and 4 are the results expected above and return to
    // 1, 0 and 2; the indexes 1 and 2 are not among those results and fall to setting 0.
    const std::pair<int, int> settings[] = {{0, 1}, {3, 0}, {4, 2}, {1, 0}, {2, 0}};
    for (const auto& [index, setting] : settings)
        EXPECT_EQ(setting, OutputCodecForVersion(index)) << index;
    // The choice and the setting written back round-trip for the selectable indexes.
    for (int index : {0, 3, 4})
        EXPECT_EQ(index, ChooseCodecVersion(OutputCodecForVersion(index), false, nullptr));
}

TEST(ProjectCommands, FileMismatchQuestion)
{
    // output describes the file already on disk, recorded is the CRC the project remembers, and
    // asked tells whether the user must confirm the overwrite.
    struct SCase {
        const char* name;
        SExistingOutput output;
        uint32_t recorded;
        bool asked;
    };
    const std::set<uint32_t> history = {111u, 222u};
    // No question is needed if there is no file, if its CRC equals the recorded one, or if the
    // undo history knows it, even when nothing is recorded. A file whose CRC cannot be read has
    // nothing to compare, so it leads to the question. The marker for a missing file does not
    // excuse a foreign file that is there now.
    const SCase cases[] = {
        {"no file", {false, std::nullopt}, 111u, false},
        {"no file, never generated", {false, std::nullopt}, kCrcNone, false},
        {"recorded CRC", {true, 5u}, 5u, false},
        {"foreign CRC", {true, 6u}, 5u, true},
        {"CRC in the undo history", {true, 222u}, 5u, false},
        {"unreadable header", {true, std::nullopt}, 5u, true},
        {"never generated, file exists", {true, 6u}, kCrcNone, true},
        {"never generated, unreadable file", {true, std::nullopt}, kCrcNone, true},
        {"never generated, file in the history", {true, 111u}, kCrcNone, false},
        {"missing-file marker recorded, foreign file", {true, 6u}, kCrcMissing, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The undo history is asked through a callback, so the rule can be tested without a
        // project.
        EXPECT_EQ(c.asked, MustAskFileMismatch(c.output, c.recorded, [&](uint32_t crc) { return history.count(crc) != 0; }));
    }
    EXPECT_EQ(wxString("The file /d/a.vsmp4\nis not generated by the current project.\n\nDo you want to overwrite?"),
              FileMismatchText("/d/a.vsmp4"));
}

namespace {

using ViewValues = ProjectTest::CProjectFixture;

// The view's writes of system and instrument values: the key range and the CRCs each in one
// notification, the CRCs' follow-up (the simple mode's save) still inside that change.
TEST_F(ViewValues, SystemAndInstrumentValues)
{
    // Each value is stored through the view's helper and read back from the project parameter in
    // which it must land.
    StoreFocusedTab(*m_project, 3);
    StorePlayKeyboard(*m_project, true);
    EXPECT_EQ(3, m_project->GetSystemParam(Project::kSystemTabFocus).AsInt());
    EXPECT_TRUE(m_project->GetSystemParam(Project::kSystemPlayKbd).AsBool());
    // Set to something other than 0 first, so that the 0 read below can only come from
    // ForgetEncodedSize.
    m_project->SetSystemParam(Project::kSystemVsmpSize, Project::CParamValue::UInt(1234));
    ForgetEncodedSize(*m_project);
    EXPECT_EQ(0u, m_project->GetSystemParam(Project::kSystemVsmpSize).AsUInt());

    // Changes still waiting are flushed before the reset, so that the single change counted below
    // comes from the keys alone.
    Flush();
    Reset();
    StoreInstrumentKeys(*m_project, 21, 108);
    Flush();
    EXPECT_EQ(21, m_project->GetSystemParam(Project::kSystemInstLoNote).AsInt());
    EXPECT_EQ(108, m_project->GetSystemParam(Project::kSystemInstHiNote).AsInt());
    // Writing the two notes as separate changes would leave two entries here.
    EXPECT_EQ(1u, m_view.m_infos.size()) << "one change for both keys";

    // Starts as false, so the check below also fails if the follow-up is never run.
    bool insideTheChange = false;
    StoreEncodedCrc(*m_project, 0xCAFEu, [&] { insideTheChange = m_project->IsSyncOpen(); });
    EXPECT_TRUE(insideTheChange);
    // The one CRC must reach both instrument parameters; writing only one of them would let them
    // drift apart.
    EXPECT_EQ(0xCAFEu, m_project->GetInstrumentParamValue(Project::kInstCrc).AsUInt());
    EXPECT_EQ(0xCAFEu, m_project->GetInstrumentParamValue(Project::kInstCrcProj).AsUInt());
    // An empty follow-up is allowed: the CRC is stored and there is nothing more to call.
    StoreEncodedCrc(*m_project, 7u, {});
    EXPECT_EQ(7u, m_project->GetInstrumentParamValue(Project::kInstCrc).AsUInt());
}

}  // namespace
