/*
 * Fills the command table with the main frame's own rows and supplies the arrow keys that the
 * child controls use. Each row's handler is a small function object that forwards the event to one
 * IFrameCommands method, passing on the id or the check state only where that method wants it. The
 * arrow keys stay outside the table: they carry numeric ids counted from kArrowCommandFirst, which
 * RouteArrowCommand turns back into focus moves.
 */
#include "src/main/logic/FrameCommands.h"

#include <utility>

#include <wx/defs.h>

#include "src/main/logic/ProjectCommands.h"

namespace ShellLogic {

namespace {

using KeyFlag::kCtrl;
using KeyFlag::kNormal;
using KeyFlag::kShift;
// Modifier flags combine as bits: 2 | 4 gives 6, which is a different key from plain Ctrl with the
// same letter.
constexpr int kCtrlShift = kCtrl | kShift;

using RowFlag::kLocked;
using RowFlag::kPlain;
using RowFlag::kRefocus;

}  // namespace

void RegisterFrameCommands(CCommandTable& table, IFrameCommands& host)
{
    // The handlers live in the table after this function returns, so they copy this pointer
    // instead of referring to a local. The host must therefore outlive every use of the table's
    // handlers.
    IFrameCommands* h = &host;
    // A handler that ignores the call's details.
    auto call = [h](void (IFrameCommands::*method)()) {
        // Captures the method pointer by value, because the parameter is gone by the time the
        // command runs.
        return [h, method](const SCommandCall&) { (h->*method)(); };
    };
    // For methods that need to know which command called them; c.m_id is the id the event arrived
    // with.
    auto withId = [h](void (IFrameCommands::*method)(int)) {
        return [h, method](const SCommandCall& c) { (h->*method)(c.m_id); };
    };
    // For check items: the method receives the item's new state, so it sets a mode rather than
    // toggling it.
    auto checked = [h](void (IFrameCommands::*method)(bool)) {
        return [h, method](const SCommandCall& c) { (h->*method)(c.m_checked); };
    };
    // Both play buttons share OnPlay and differ only in the flag fixed here when the row is made.
    auto play = [h](bool noLoop) { return [h, noLoop](const SCommandCall&) { h->OnPlay(noLoop); }; };
    const ECommandEvent button = ECommandEvent::kButton;
    using I = IFrameCommands;
    // Row order matters, because Menus() lists menus by their first command: here File,
    // Instrument, Settings, &Help, Edit, Tools. A row with a null menu stays out of the catalogue
    // but keeps its keys. Rows that do not name an event are menu commands; the buttons must pass
    // kButton. A row may hold two keys, as redo does with Ctrl+Y and Ctrl+Shift+Z, and both reach
    // the same handler.
    table.Register({
        MakeRow("ID_MENUITEM_NEW_PROJECT", "File", kLocked, {{kCtrl, 'N'}}, withId(&I::OnNewProject)),
        MakeRow("ID_MENUITEM_OPEN_PROJECT", "File", kLocked, {{kCtrl, 'O'}}, withId(&I::OnOpenProject)),
        MakeRow("ID_MENUITEM_DND_OPEN", "File", kLocked, {}, withId(&I::OnOpenDropped)),
        MakeRow("ID_MENUITEM_SAVE_PROJECT", "File", kLocked, {{kCtrl, 'S'}}, call(&I::OnSaveProject)),
        MakeRow("ID_MENUITEM_SAVEAS_PROJECT", "File", kLocked, {{kCtrlShift, 'S'}}, call(&I::OnSaveProjectAs)),
        MakeRow("ID_CLOSE_PROJECT", "File", kLocked, {{kCtrl, 'W'}}, withId(&I::OnCloseProject)),
        MakeRow("ID_MENUITEM_CONSOLIDATE_PROJECT", "File", kLocked, {}, call(&I::OnConsolidate)),
        MakeRow("ID_MENUITEM_IMPORT_SMART", "File", kLocked | kRefocus, {{kCtrl, 'F'}, {kCtrl, 'I'}},
            call(&I::OnImportAuto)),
        MakeRow("ID_MENUITEM_IMPORT_MULTI", "File", kLocked | kRefocus, {}, call(&I::OnImportManual)),
        MakeRow("ID_MENUITEM_IMPORT_SINGLE", nullptr, kLocked | kRefocus, {}, call(&I::OnImportSingle)),
        MakeRow("ID_MENUITEM_IMPORT_FOLDER", nullptr, kLocked | kRefocus, {{kCtrl, 'D'}}, call(&I::OnImportFolder)),
        MakeRow("ID_MENUITEM_IMPORT_SELECTION", nullptr, kLocked | kRefocus, {}, call(&I::OnImportSelection)),
        MakeRow("ID_MENUITEM_EXIT", "File", kPlain, {{kCtrl, 'Q'}}, call(&I::OnExit)),
        MakeRow("ID_PROJECT_ENCODE_AND_TRANSFER", nullptr, kLocked, {}, call(&I::OnEncodeAndTransfer)),
        MakeRow("ID_MENUITEM_ENCODE_AND_TRANSFER", "Instrument", kPlain, {{kCtrl, 'T'}}, call(&I::OnEncodeAndTransfer)),
        MakeRow("ID_MENUITEM_AUDIO_SETTINGS", "Settings", kPlain, {}, [](const SCommandCall&) {}),
        MakeRow("ID_MENUITEM_SETTINGS", "Settings", kLocked, {{kCtrl, ','}}, call(&I::OnShowSettings)),
        MakeRow("wxID_ABOUT", "&Help", kLocked, {}, call(&I::OnAbout)),
        MakeRow("ID_MENUITEM_ENCODE_ONLY", nullptr, kPlain, {{kCtrl, 'G'}}, call(&I::OnEncodeOnly)),
        MakeRow("ID_SELECT_ALL", "Edit", kLocked | kRefocus, {{kCtrl, 'A'}}, call(&I::OnSelectAll)),
        MakeRow("ID_MENUITEM_REMOVE", "Edit", kLocked | kRefocus, {}, call(&I::OnRemoveSample)),
        MakeRow("ID_MENUITEM_UNDO", "Edit", kLocked, {{kCtrl, 'Z'}}, call(&I::OnUndo)),
        MakeRow("ID_MENUITEM_REDO", "Edit", kLocked, {{kCtrl, 'Y'}, {kCtrlShift, 'Z'}}, call(&I::OnRedo)),
        MakeRow("ID_MENUITEM_COPY_ZONE", "Edit", kLocked, {}, call(&I::OnCopyZone)),
        MakeRow("ID_MENUITEM_PASTE_ZONE", "Edit", kLocked, {}, call(&I::OnPasteZone)),
        MakeRow("ID_MENUITEM_ADVANCED", "Settings", kPlain, {}, checked(&I::OnAdvancedMode)),
        MakeRow("ID_MENUITEM_RECORD", "Tools", kPlain, {{kCtrl, 'R'}}, call(&I::OnToggleRecord)),
        MakeRow("ID_BUTTON_PLAY_AUDIO", nullptr, kPlain, {}, play(false), button),
        MakeRow("ID_BUTTON_PLAY_AUDIO_NO_LOOP", nullptr, kPlain, {}, play(true), button),
        MakeRow("ID_BUTTON_STOP_AUDIO", nullptr, kPlain, {}, call(&I::OnStopPlay), button),
        MakeRow("ID_BUTTON_GLOBALPROGRESS_ENCODE", nullptr, kPlain, {}, call(&I::OnEncodeAndTransfer), button),
        MakeRow("ID_BUTTON_SAMPLE_TRANSFER", nullptr, kPlain, {}, call(&I::OnTransferInstrument), button),
    });
}

const std::vector<SArrowKey>& ArrowKeys()
{
    // Id kArrowCommandFirst + 4 (the space bar's play toggle) has no key here.
    static const std::vector<SArrowKey> keys = [] {
        // The offsets must agree with the order of kRows in RouteArrowCommand. Shift+Left, for
        // example, has offset 11, and row 11 there moves the focus left with shift set.
        const struct {
            int flags;
            int code;
            int offset;
        } rows[] = {
            {kNormal, WXK_UP, 0}, {kNormal, WXK_DOWN, 1}, {kNormal, WXK_LEFT, 2}, {kNormal, WXK_RIGHT, 3},
            {kCtrl, WXK_UP, 5},   {kCtrl, WXK_DOWN, 6},   {kCtrl, WXK_LEFT, 7},   {kCtrl, WXK_RIGHT, 8},
            {kShift, WXK_UP, 9},  {kShift, WXK_DOWN, 10}, {kShift, WXK_LEFT, 11}, {kShift, WXK_RIGHT, 12},
        };
        std::vector<SArrowKey> list;
        for (const auto& r : rows)
            list.push_back({{r.flags, r.code}, kArrowCommandFirst + r.offset});
        return list;
    }();
    // The list is built on the first call and kept for the rest of the run, so the reference stays
    // valid.
    return keys;
}

}  // namespace ShellLogic
