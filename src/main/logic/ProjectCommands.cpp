/*
 * Makes the decisions behind the project commands and keyboard input, apart from the window: hosts
 * and callbacks supply the facts, and the answers are result codes, texts or key routes.
 * CloseProject is the one with a memory, kept in its host: a transfer can leave the command
 * pending, and a later call completes it. RouteKeyDown and RouteArrowCommand are two ways to the
 * same focus moves, the first from raw key codes, the second from the ids in ArrowKeys. The
 * functions at the end write the outcome of such decisions into the project's parameters.
 */
#include "src/main/logic/ProjectCommands.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/SyncScope.h"

namespace ShellLogic {

// Saves if needed, transfers if needed, then replaces the project through NewProject. An answer of
// kDeferred means the project is still open and commandId is stored as the pending close; the next
// call then skips the save and the transfer. A commandId of -1 would read as nothing pending.
int CloseProject(ICloseProjectHost& host, int mode, int commandId)
{
    // Refused while a generation runs or a progress yield is active, as a cancelled save.
    if (host.IsProjectCommandRefused()) {
        host.ShowStatus("Project close cancelled.");
        return CloseCode::kCancelled;
    }
    int result = 0;
    if (host.GetPendingClose() != -1) {
        // Cleared before NewProject, so the finished close does not stay pending and the next
        // command starts with a save again.
        host.SetPendingClose(-1);
        result = host.NewProject(mode);
        // Runs whatever NewProject answered, so a window close that waited for the transfer is
        // taken up again even when the result is not 0.
        host.ResumeDeferredWindowClose();
    } else {
        const int saved = host.SaveIfChanged();
        if (saved == 2) {
            host.ShowStatus("Project close cancelled.");
            return CloseCode::kCancelled;
        }
        if (saved != 0 && saved != 1) {
            // A failed save keeps the project and its changes.
            host.ShowStatus("Project close failed.");
            return CloseCode::kFailed;
        }
        // Only an answer of 0 outside advanced mode goes through the transfer; advanced mode or an
        // answer of 1 replaces the project at once.
        if (host.IsAdvancedMode() || saved != 0) {
            result = host.NewProject(mode);
        } else {
            host.NameInstrumentAfterFile();
            // Stored before the transfer starts, because the deferred return below relies on it
            // being in place.
            host.SetPendingClose(commandId);
            if (host.TransferInstrument(false))
                return CloseCode::kDeferred;
            // Nothing was generated, so nothing will replay the command: complete it now.
            host.SetPendingClose(-1);
            result = host.NewProject(mode);
        }
    }
    // Only NewProject's own answers get here; the earlier refusals have already shown their text.
    if (result == 2)
        host.ShowStatus("Project close cancelled.");
    else if (result == 3)
        host.ShowStatus("Project close failed.");
    return result;
}

wxString OpenResultText(int code)
{
    switch (code) {
    case 0:
        return "Project opened successfully.";
    case 2:
        return "Project open cancelled.";
    case 3:
        return "Project open failed.";
    case 4:
        return "Project open failed: Invalid file type.";
    // Code 1 has no text of its own and lands here, while SaveResultText words each code other
    // than 0 and 2 as a failure.
    default:
        return "Undefined returncode.";
    }
}

wxString SaveResultText(int code)
{
    if (code == 0)
        return "Project saved successfully.";
    if (code == 2)
        return "Project save cancelled.";
    return "Project save failed.";
}

bool IsSampleFileExtension(const wxString& extension) { return extension == "vsmp3" || extension == "vsmp4"; }

wxString ReplaceExtension(const wxString& path, const wxString& extension)
{
    // Only the last extension is replaced: a.b.vsmp4 becomes a.b plus the new extension, in the
    // same folder.
    wxFileName name(path);
    name.SetExt(extension);
    return name.GetFullPath();
}

std::optional<wxString> FindMatchingProject(const wxString& samplePath, const wxString& firstExtension,
                                            const wxString& secondExtension,
                                            const std::function<bool(const wxString&)>& exists)
{
    // The order is a preference: when both files exist, the one with firstExtension is returned
    // and the second is not looked up.
    for (const wxString& extension : {firstExtension, secondExtension}) {
        wxString candidate = ReplaceExtension(samplePath, extension);
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

wxString MatchingProjectQuestion(const wxString& candidatePath)
{
    wxString text = "The sample you dropped has a matching project file\n \"";
    text += wxFileName(candidatePath).GetFullName();
    text += "\".\n\nWould you like to open it?";
    return text;
}

wxString CannotOpenSampleText(const wxString& firstExtension, const wxString& secondExtension)
{
    wxString text =
        "Vask Sample Editor does not support opening sample files, and could not find a matching project "
        "file.\n\nPlease find a project file with extension \"";
    text += firstExtension;
    text += "\" or \"";
    text += secondExtension;
    text += "\" and try again.";
    return text;
}

bool IsSingleOpenableDrop(const std::vector<wxString>& paths,
                          const std::function<bool(const wxString&)>& isProjectExtension)
{
    // Refuses an empty drop as well as several files, which also makes front() valid below.
    if (paths.size() != 1)
        return false;
    const wxString extension = wxFileName(paths.front()).GetExt();
    return IsSampleFileExtension(extension) || isProjectExtension(extension);
}

std::vector<wxString> AboutFileTypes() { return {"vsmp4", "vsmp3", "vsmp"}; }

// Takes the last four characters, which suits a date that ends in its year, as __DATE__ does;
// shorter text comes back whole.
wxString BuildYear(const wxString& buildDate) { return buildDate.length() >= 4 ? buildDate.Right(4) : buildDate; }

namespace {

// Matched by index with the entries of m_products; the loops in MakeAboutText and MakeAboutTable
// run over exactly these three.
const char* const kAboutLabels[] = {"- VSMP 4 ", "- VSMP 3 ", "- VSMP 2 "};
const char* const kAboutTitle = "Supported Products:";
const char* const kAboutColumn = "Min OS";

wxString AboutHeader(const SAboutInput& input)
{
    // Build 7 with tag 3 reads 7_3; a tag of 0 adds nothing.
    wxString build = wxString::Format("%d", input.m_build);
    if (input.m_tag != 0)
        build += wxString::Format("_%d", input.m_tag);
    // The version is held in hundredths: 412 prints as 4.12.
    wxString text = wxString::Format("%s v%.02f build %s [%s].\n", input.m_appName, input.m_version / 100.0, build,
                                     input.m_platform);
    text += "Copyright (C) 2008-";
    text += BuildYear(input.m_buildDate);
    text += ". All rights reserved.";
    return text;
}

}  // namespace

wxString MakeAboutText(const SAboutInput& input)
{
    wxString products = kAboutTitle;
    products += "\n\n";
    for (size_t i = 0; i < 3; ++i) {
        products += kAboutLabels[i];
        products += "Products -\t\t";
        products += kAboutColumn;
        products += "\n";
        // A null or short product list is allowed and leaves the heading without rows.
        if (input.m_products && i < input.m_products->size())
            products += (*input.m_products)[i];
        if (i < 2)
            products += "\n";
    }
    wxString text = AboutHeader(input);
    text += "\n\n";
    text += products;
    return text;
}

std::vector<SAboutRow> AboutRows(const wxString& products)
{
    std::vector<SAboutRow> rows;
    // The '\0' turns off wxSplit's escape character, so a backslash in a line stays ordinary text.
    for (const wxString& line : wxSplit(products, '\n', '\0')) {
        if (line.Strip(wxString::both).empty())
            continue;
        SAboutRow row;
        // Everything before the first tab is the name; a line without a tab is all name and has an
        // empty m_minOs.
        row.m_name = line.BeforeFirst('\t').Strip(wxString::both);
        row.m_minOs = line.AfterFirst('\t');
        // Columns may be padded with several tabs. "Name\t\tX" leaves "\tX" here, which becomes "
        // X" and then "X".
        row.m_minOs.Replace("\t", " ");
        row.m_minOs = row.m_minOs.Strip(wxString::both);
        rows.push_back(row);
    }
    return rows;
}

SAboutTable MakeAboutTable(const SAboutInput& input)
{
    SAboutTable table;
    table.m_header = AboutHeader(input);
    table.m_title = kAboutTitle;
    for (size_t i = 0; i < 3; ++i) {
        SAboutBlock block;
        block.m_heading = {wxString(kAboutLabels[i]) + "Products -", kAboutColumn};
        if (input.m_products && i < input.m_products->size())
            block.m_rows = AboutRows((*input.m_products)[i]);
        // Added even without rows, so the table has a block for each label.
        table.m_blocks.push_back(std::move(block));
    }
    return table;
}

namespace {

bool IsModifier(int code) { return code == Key::kShift || code == Key::kAlt || code == Key::kControl; }

SKeyRoute Skip()
{
    SKeyRoute route;
    route.m_skip = true;
    return route;
}

SKeyRoute Act(EKeyAction action, bool refocus = false)
{
    SKeyRoute route;
    route.m_action = action;
    route.m_refocus = refocus;
    return route;
}

SKeyRoute Focus(EKeyAction action, bool ctrl, bool shift)
{
    SKeyRoute route;
    route.m_action = action;
    route.m_focusCtrl = ctrl;
    route.m_focusShift = shift;
    return route;
}

}  // namespace

// Passes the key through a chain of filters in which the first match decides: busy cursor, editor,
// Alt, recording lock, code range, text control, focus. Each later test relies on the earlier ones
// having removed their keys. The callback can act on the key, so it is called at most once per key
// press.
SKeyRoute RouteKeyDown(const SKeyState& key, const std::function<bool()>& editorConsumes)
{
    // Under the hourglass only the focus moves of a running generation go on: the page
    // follows them while the job runs in the background. Escape goes to the editor alone,
    // which takes it for the job's CANCEL button.
    const bool arrow = key.m_code >= Key::kLeft && key.m_code <= Key::kDown;
    const bool cancelKey = !key.m_cursorIdle && key.m_generating && key.m_code == Key::kEscape;
    if (cancelKey) {
        // The editor's answer is not used: Escape ends here whether or not it was taken.
        if (key.m_hasView && editorConsumes)
            editorConsumes();
        return {};
    }
    if (!key.m_cursorIdle && !(key.m_generating && arrow))
        return {};
    // The editor has first claim, on modifier keys too. The idle test keeps a running generation's
    // arrow keys from it, so they go straight to the focus moves.
    if (key.m_cursorIdle && key.m_hasView && editorConsumes && editorConsumes())
        return {};
    bool report = false;
    if (IsModifier(key.m_code)) {
        report = key.m_hasView;
        if (key.m_code == Key::kAlt) {
            SKeyRoute route;
            route.m_reportModifiers = report;
            // Alt stops here without a skip, whereas Shift and Control carry on through the chain
            // and have their report added at the end.
            return route;
        }
    }
    SKeyRoute route;
    const int code = key.m_code;
    if (key.m_recordingLock) {
        if (code == Key::kEscape)
            route = Act(EKeyAction::kEscape, true);
        else if (code == Key::kSpace)
            route = key.m_focusFree ? Act(EKeyAction::kPlayToggle) : SKeyRoute{};
        else
            route = Skip();
    } else if (code > Key::kSpace && code != Key::kC && code != Key::kV && code != Key::kDelete &&
               (code < Key::kLeft || code > Key::kDown)) {
        // Above the space code only C, V, Delete and the four arrows get past this test, which is
        // what lets the last branch assume an arrow.
        route = Skip();
    } else if (code < Key::kSpace && code != Key::kCtrlC && code != Key::kBack && code != Key::kCtrlV) {
        route = code == Key::kEscape ? Act(EKeyAction::kEscape, true) : Skip();
    } else if (key.m_targetIsTextCtrl) {
        // Comes before the zone commands and Delete, so that typing and editing in a text control
        // do not change the project.
        route = Skip();
    } else if (!key.m_focusFree) {
        route = {};
    } else if (code == Key::kBack || code == Key::kDelete) {
        route = Act(EKeyAction::kRemove, true);
    } else if (code == Key::kSpace) {
        route = Act(EKeyAction::kPlayToggle);
    } else if (code == Key::kCtrlC || code == Key::kC) {
        // Copying can arrive as the control code itself or as the letter with Ctrl held; both
        // count, and a plain C does nothing. Paste below follows the same rule.
        route = (code == Key::kCtrlC || key.m_ctrl) ? Act(EKeyAction::kCopyZone) : SKeyRoute{};
    } else if (code == Key::kCtrlV || code == Key::kV) {
        route = (code == Key::kCtrlV || key.m_ctrl) ? Act(EKeyAction::kPasteZone) : SKeyRoute{};
    } else {
        // Listed in key code order from kLeft to kDown. Only those four codes are left by now, so
        // the index runs from 0 to 3.
        static const EKeyAction kMoves[] = {EKeyAction::kFocusLeft, EKeyAction::kFocusUp, EKeyAction::kFocusRight,
                                            EKeyAction::kFocusDown};
        const bool ctrl = key.m_ctrl;
        // Ctrl wins when both are held: Ctrl+Shift+Left gives a Ctrl move with shift off.
        route = Focus(kMoves[code - Key::kLeft], ctrl, !ctrl && key.m_shift);
    }
    // Set last because the branches above replace the whole route.
    route.m_reportModifiers = report;
    return route;
}

// Unlike a key press, a release is shown to the editor without asking whether it was consumed, and
// a busy cursor drops it even during a generation.
SKeyRoute RouteKeyUp(const SKeyState& key, const std::function<void()>& editorSees)
{
    if (!key.m_cursorIdle)
        return {};
    if (key.m_hasView && editorSees)
        editorSees();
    SKeyRoute route;
    if (IsModifier(key.m_code))
        route.m_reportModifiers = key.m_hasView;
    // Alt is held back here as in RouteKeyDown, so its press and release are treated alike.
    route.m_skip = key.m_code != Key::kAlt;
    return route;
}

SKeyRoute RouteArrowCommand(int id, bool cursorIdle, bool focusFree, bool generating)
{
    // Must come before the table lookup, which uses the id as an index without another check.
    if (id < kArrowCommandFirst || id > kArrowCommandLast)
        return Skip();
    constexpr int kSpaceCommand = kArrowCommandFirst + 4;
    // With a busy cursor, a running generation lets the focus moves through but not the play
    // toggle.
    if (!cursorIdle && !(generating && id != kSpaceCommand))
        return {};
    if (!focusFree)
        return Skip();
    struct SRow {
        EKeyAction m_action;
        bool m_ctrl;
        bool m_shift;
    };
    // One row per id from kArrowCommandFirst up to kArrowCommandLast, in the order ArrowKeys
    // numbers them; a new id needs a row in the same place.
    static const SRow kRows[] = {
        {EKeyAction::kFocusUp, false, false},   {EKeyAction::kFocusDown, false, false},
        {EKeyAction::kFocusLeft, false, false}, {EKeyAction::kFocusRight, false, false},
        {EKeyAction::kPlayToggle, false, false}, {EKeyAction::kFocusUp, true, false},
        {EKeyAction::kFocusDown, true, false},  {EKeyAction::kFocusLeft, true, false},
        {EKeyAction::kFocusRight, true, false}, {EKeyAction::kFocusUp, false, true},
        {EKeyAction::kFocusDown, false, true},  {EKeyAction::kFocusLeft, false, true},
        {EKeyAction::kFocusRight, false, true},
    };
    // An offset of 6 picks the Ctrl move down.
    const SRow& row = kRows[id - kArrowCommandFirst];
    return Focus(row.m_action, row.m_ctrl, row.m_shift);
}

// A known instrument overrides the setting: with outputCodec 1 the base is 0, but a partition that
// takes only vsmp3 gives 3. The types are tried from vsmp4 downwards, so the highest accepted one
// wins, and the base remains when none is accepted.
int ChooseCodecVersion(int outputCodec, bool instrumentKnown,
                       const std::function<bool(const wxString&)>& partitionAccepts)
{
    const int base = outputCodec == 1 ? 0 : outputCodec == 2 ? 4 : 3;
    if (!instrumentKnown || !partitionAccepts)
        return base;
    if (partitionAccepts("vsmp4"))
        return 4;
    if (partitionAccepts("vsmp3"))
        return 3;
    if (partitionAccepts("vsmp"))
        return 0;
    return base;
}

// Reverses the base choice in ChooseCodecVersion: 1 gives 0 and back 1, 2 gives 4 and back 2, and
// 0 gives 3 and back 0.
int OutputCodecForVersion(int versionIndex)
{
    if (versionIndex == 0)
        return 1;
    if (versionIndex == 4)
        return 2;
    return 0;
}

bool MustAskFileMismatch(const SExistingOutput& output, uint32_t recordedCrc,
                         const std::function<bool(uint32_t)>& inUndoHistory)
{
    if (!output.m_exists)
        return false;
    if (!output.m_crc)
        return true;  // an unreadable header counts as foreign
    const uint32_t crc = *output.m_crc;
    // kCrcNone means nothing is recorded, so it must not match a file whose header happens to hold
    // that value.
    if (recordedCrc != kCrcNone && crc == recordedCrc)
        return false;
    // A project that never generated a file owns no file: ask unless the history knows it.
    return !(inUndoHistory && inUndoHistory(crc));
}

wxString FileMismatchText(const wxString& outputFile)
{
    return wxString::Format("The file %s\nis not generated by the current project.\n\nDo you want to overwrite?",
                            outputFile);
}

void StoreFocusedTab(Project::CProject& project, int tabId)
{
    // MakePageSync tests for a change of this parameter and then opens its filters to everything.
    project.SetSystemParam(Project::kSystemTabFocus, Project::CParamValue::Int(tabId));
}

void StorePlayKeyboard(Project::CProject& project, bool play)
{
    project.SetSystemParam(Project::kSystemPlayKbd, Project::CParamValue::Flag(play));
}

void StoreInstrumentKeys(Project::CProject& project, int lowest, int highest)
{
    // The scope lasts until the function returns and so spans both writes, which belong together
    // as one key range.
    Project::CSyncScope scope(project);
    project.SetSystemParam(Project::kSystemInstLoNote, Project::CParamValue::Int(lowest));
    project.SetSystemParam(Project::kSystemInstHiNote, Project::CParamValue::Int(highest));
}

void ForgetEncodedSize(Project::CProject& project)
{
    project.SetSystemParam(Project::kSystemVsmpSize, Project::CParamValue::UInt(0));
}

void StoreEncodedCrc(Project::CProject& project, uint32_t crc, const std::function<void()>& then)
{
    Project::CSyncScope scope(project);
    project.SetInstrumentParamValue(Project::kInstCrc, Project::CParamValue::UInt(crc));
    project.SetInstrumentParamValue(Project::kInstCrcProj, Project::CParamValue::UInt(crc));
    // Runs after both values are stored and while the scope is still open, so it can read the new
    // CRC and add its own changes to the same scope. An empty function is allowed.
    if (then)
        then();
}

}  // namespace ShellLogic
