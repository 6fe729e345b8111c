#include "src/main/logic/FrameCommands.h"

#include <utility>

#include <wx/defs.h>

#include "src/main/logic/ProjectCommands.h"

namespace ShellLogic {

namespace {

using KeyFlag::kCtrl;
using KeyFlag::kNormal;
using KeyFlag::kShift;
constexpr int kCtrlShift = kCtrl | kShift;

// The row's flags, in the order the table writes them.
enum ERowFlags { kPlain = 0, kLocked = 1, kRefocus = 2 };

SCommandRow Row(const char* name, const char* menu, int flags, std::vector<SKey> keys,
                std::function<void(const SCommandCall&)> handler, ECommandEvent event = ECommandEvent::kMenu)
{
    SCommandRow row;
    row.m_name = name;
    row.m_keys = std::move(keys);
    row.m_menu = menu;
    row.m_event = event;
    row.m_locked = (flags & kLocked) != 0;
    row.m_focus = (flags & kRefocus) != 0;
    row.m_handler = std::move(handler);
    return row;
}

}  // namespace

void RegisterFrameCommands(CCommandTable& table, IFrameCommands& host)
{
    IFrameCommands* h = &host;
    // A handler that ignores the call's details.
    auto call = [h](void (IFrameCommands::*method)()) {
        return [h, method](const SCommandCall&) { (h->*method)(); };
    };
    auto withId = [h](void (IFrameCommands::*method)(int)) {
        return [h, method](const SCommandCall& c) { (h->*method)(c.m_id); };
    };
    auto checked = [h](void (IFrameCommands::*method)(bool)) {
        return [h, method](const SCommandCall& c) { (h->*method)(c.m_checked); };
    };
    auto transpose = [h](int step) { return [h, step](const SCommandCall&) { h->OnTranspose(step); }; };
    auto play = [h](bool noLoop) { return [h, noLoop](const SCommandCall&) { h->OnPlay(noLoop); }; };
    const ECommandEvent button = ECommandEvent::kButton;
    using I = IFrameCommands;
    table.Register({
        Row("ID_MENUITEM_NEW_PROJECT", "File", kLocked, {{kCtrl, 'N'}}, withId(&I::OnNewProject)),
        Row("ID_MENUITEM_OPEN_PROJECT", "File", kLocked, {{kCtrl, 'O'}}, withId(&I::OnOpenProject)),
        Row("ID_MENUITEM_DND_OPEN", "File", kLocked, {}, withId(&I::OnOpenDropped)),
        Row("ID_MENUITEM_SAVE_PROJECT", "File", kLocked, {{kCtrl, 'S'}}, call(&I::OnSaveProject)),
        Row("ID_MENUITEM_SAVEAS_PROJECT", "File", kLocked, {{kCtrlShift, 'S'}}, call(&I::OnSaveProjectAs)),
        Row("ID_CLOSE_PROJECT", "File", kLocked, {{kCtrl, 'W'}}, withId(&I::OnCloseProject)),
        Row("ID_MENUITEM_CONSOLIDATE_PROJECT", "File", kLocked, {}, call(&I::OnConsolidate)),
        Row("ID_MENUITEM_IMPORT_SMART", "File", kLocked | kRefocus, {{kCtrl, 'F'}, {kCtrl, 'I'}},
            call(&I::OnImportAuto)),
        Row("ID_MENUITEM_IMPORT_MULTI", "File", kLocked | kRefocus, {}, call(&I::OnImportManual)),
        Row("ID_MENUITEM_IMPORT_SINGLE", nullptr, kLocked | kRefocus, {}, call(&I::OnImportSingle)),
        Row("ID_MENUITEM_IMPORT_FOLDER", nullptr, kLocked | kRefocus, {{kCtrl, 'D'}}, call(&I::OnImportFolder)),
        Row("ID_MENUITEM_IMPORT_SELECTION", nullptr, kLocked | kRefocus, {}, call(&I::OnImportSelection)),
        Row("ID_MENUITEM_EXIT", "File", kPlain, {{kCtrl, 'Q'}}, call(&I::OnExit)),
        Row("ID_OPEN_MANAGER", "Manager", kLocked, {}, call(&I::OnOpenManager)),
        Row("ID_PROJECT_ENCODE_AND_TRANSFER", nullptr, kLocked, {}, call(&I::OnEncodeAndTransfer)),
        Row("ID_MENUITEM_ENCODE_AND_TRANSFER", "Instrument", kPlain, {{kCtrl, 'T'}}, call(&I::OnEncodeAndTransfer)),
        Row("ID_MENUITEM_AUDIO_SETTINGS", "Settings", kPlain, {}, [](const SCommandCall&) {}),
        Row("ID_MENUITEM_SETTINGS", "Settings", kLocked, {{kCtrl, ','}}, call(&I::OnShowSettings)),
        Row("wxID_ABOUT", "&Help", kLocked, {}, call(&I::OnAbout)),
        Row("ID_MENUITEM_ENCODE_ONLY", nullptr, kPlain, {{kCtrl, 'G'}}, call(&I::OnEncodeOnly)),
        Row("ID_SELECT_ALL", "Edit", kLocked | kRefocus, {{kCtrl, 'A'}}, call(&I::OnSelectAll)),
        Row("ID_MENUITEM_REMOVE", "Edit", kLocked | kRefocus, {}, call(&I::OnRemoveSample)),
        Row("ID_MENUITEM_UNDO", "Edit", kLocked, {{kCtrl, 'Z'}}, call(&I::OnUndo)),
        Row("ID_MENUITEM_REDO", "Edit", kLocked, {{kCtrl, 'Y'}, {kCtrlShift, 'Z'}}, call(&I::OnRedo)),
        Row("ID_MENUITEM_TRANS_SEM_UP", nullptr, kLocked, {}, transpose(1)),
        Row("ID_MENUITEM_TRANS_SEM_DOWN", nullptr, kLocked, {}, transpose(-1)),
        Row("ID_MENUITEM_TRANS_OCT_UP", nullptr, kLocked, {}, transpose(12)),
        Row("ID_MENUITEM_TRANS_OCT_DOWN", nullptr, kLocked, {}, transpose(-12)),
        Row("ID_MENUITEM_STROKE_GAIN_NORMALIZE", "Tools", kLocked, {}, call(&I::OnNormalizeGain)),
        Row("ID_MENUITEM_STROKE_GAIN_RESET", "Tools", kLocked, {}, call(&I::OnResetGain)),
        Row("ID_MENUITEM_LOOP_ENABLE_ALL", nullptr, kLocked, {}, call(&I::OnEnableAllLoops)),
        Row("ID_MENUITEM_LOOP_DISABLE_ALL", nullptr, kLocked, {}, call(&I::OnDisableAllLoops)),
        Row("ID_MENUITEM_LOOP_COPY_ALL", nullptr, kLocked, {}, call(&I::OnCopyLoopToAll)),
        Row("ID_MENUITEM_COPY_ZONE", "Edit", kLocked, {}, call(&I::OnCopyZone)),
        Row("ID_MENUITEM_PASTE_ZONE", "Edit", kLocked, {}, call(&I::OnPasteZone)),
        Row("ID_MENUITEM_ZOOM_IN", "Tools", kLocked, {{kCtrl, '+'}, {kCtrl, WXK_NUMPAD_ADD}}, call(&I::OnZoomIn)),
        Row("ID_MENUITEM_ZOOM_OUT", "Tools", kLocked, {{kCtrl, '-'}, {kCtrl, WXK_NUMPAD_SUBTRACT}},
            call(&I::OnZoomOut)),
        Row("ID_MENUITEM_DO_CLEAN", "Manager", kPlain, {}, call(&I::OnManagerClean)),
        Row("ID_MENUITEM_DO_FORMAT", "Manager", kPlain, {}, call(&I::OnManagerFormat)),
        Row("ID_MENUITEM_DO_UPLOAD", "Manager", kPlain, {}, call(&I::OnManagerUpload)),
        Row("ID_MENUITEM_DO_DOWNLOAD", "Manager", kPlain, {}, call(&I::OnManagerDownload)),
        Row("ID_MENUITEM_DO_SHOWFREE", "Manager", kPlain, {}, checked(&I::OnManagerOrganize)),
        Row("ID_MENUITEM_DO_LOAD", nullptr, kPlain, {}, checked(&I::OnManagerLoadOnArrowKeys)),
        Row("ID_MENUITEM_DO_DELETE", "Manager", kPlain, {}, call(&I::OnManagerDelete)),
        Row("ID_MENUITEM_DO_REFRESH", "Manager", kPlain, {{kNormal, WXK_F5}}, call(&I::OnManagerRefresh)),
        Row("ID_MENUITEM_ADVANCED", "Settings", kPlain, {}, checked(&I::OnAdvancedMode)),
        Row("ID_MENUITEM_RECORD", "Tools", kPlain, {{kCtrl, 'R'}}, call(&I::OnToggleRecord)),
        Row("ID_BUTTON_PLAY_AUDIO", nullptr, kPlain, {}, play(false), button),
        Row("ID_BUTTON_PLAY_AUDIO_NO_LOOP", nullptr, kPlain, {}, play(true), button),
        Row("ID_BUTTON_STOP_AUDIO", nullptr, kPlain, {}, call(&I::OnStopPlay), button),
        Row("ID_BUTTON_GLOBALPROGRESS_ENCODE", nullptr, kPlain, {}, call(&I::OnEncodeAndTransfer), button),
        Row("ID_BUTTON_SAMPLE_TRANSFER", nullptr, kPlain, {}, call(&I::OnTransferInstrument), button),
    });
}

const std::vector<SArrowKey>& ArrowKeys()
{
    // Id kArrowCommandFirst + 4 (the space bar's play toggle) has no key here.
    static const std::vector<SArrowKey> keys = [] {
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
    return keys;
}

}  // namespace ShellLogic
