/*
 * Supplies the page's commands, menus, connection states and message texts as plain data, so the
 * code that owns the windows only has to show them and act on the ids. A clicked id or button name
 * can be looked up in the forwarding table to find the command to run and what follows it. The
 * functions keep no state between calls apart from that constant table.
 */
#include "src/tab/simple/logic/PageCommands.h"

#include "src/tab/simple/logic/ChangeRules.h"

namespace TabSimple {

// A row is keyed either by button name with menu id 0, or by menu id with a null button, so a
// lookup must test the pointer before comparing names. Several rows may lead to the same command.
// kMenuOnlineHelp has no row and needs handling of its own.
const std::vector<SForwarder>& Forwarders()
{
    // Built on the first call and kept for the program's life, so references to it and its rows
    // stay valid.
    static const std::vector<SForwarder> table = {
        {"ID_TOOL_BUTTON_NEW", 0, "ID_MENUITEM_NEW_PROJECT"},
        {"ID_TOOL_BUTTON_OPEN", 0, "ID_MENUITEM_OPEN_PROJECT"},
        {"ID_TOOL_BUTTON_SAVE", 0, "ID_MENUITEM_SAVE_PROJECT"},
        {nullptr, kMenuSave, "ID_MENUITEM_SAVE_PROJECT"},
        {nullptr, kMenuSaveAs, "ID_MENUITEM_SAVEAS_PROJECT"},
        {nullptr, kMenuConsolidate, "ID_MENUITEM_CONSOLIDATE_PROJECT"},
        {"ID_TOOL_BUTTON_IMPORT", 0, "ID_MENUITEM_IMPORT_SMART"},
        {nullptr, kMenuManualImport, "ID_MENUITEM_IMPORT_MULTI"},
        {nullptr, kMenuImportSelection, "ID_MENUITEM_IMPORT_SELECTION"},
        {"ID_TOOL_BUTTON_CONFIG", 0, "ID_MENUITEM_SETTINGS", EFollowUp::kRefreshGraph},
        {"ID_TOOL_BUTTON_UNDO", 0, "ID_MENUITEM_UNDO"},
        {"ID_TOOL_BUTTON_REDO", 0, "ID_MENUITEM_REDO"},
        {"ID_TOOL_BUTTON_COPY", 0, "ID_MENUITEM_COPY_ZONE"},
        {nullptr, kMenuCopyZone, "ID_MENUITEM_COPY_ZONE"},
        {"ID_TOOL_BUTTON_PASTE", 0, "ID_MENUITEM_PASTE_ZONE"},
        {nullptr, kMenuPasteZone, "ID_MENUITEM_PASTE_ZONE"},
        {nullptr, kMenuNormalize, "ID_MENUITEM_STROKE_GAIN_NORMALIZE"},
        {nullptr, kMenuGainReset, "ID_MENUITEM_STROKE_GAIN_RESET"},
        {"ID_BUTTON_TRANSPOSE_INC", 0, "ID_MENUITEM_TRANS_SEM_UP"},
        {nullptr, kMenuTransposeUp, "ID_MENUITEM_TRANS_SEM_UP"},
        {"ID_BUTTON_TRANSPOSE_DEC", 0, "ID_MENUITEM_TRANS_SEM_DOWN"},
        {nullptr, kMenuTransposeDown, "ID_MENUITEM_TRANS_SEM_DOWN"},
        {nullptr, kMenuOctaveUp, "ID_MENUITEM_TRANS_OCT_UP"},
        {nullptr, kMenuOctaveDown, "ID_MENUITEM_TRANS_OCT_DOWN"},
        {"ID_BUTTON_ZONE_SELECT_ALL", 0, "ID_SELECT_ALL"},
        {"ID_BUTTON_REMOVE_ZONE", 0, "ID_MENUITEM_REMOVE"},
        {"ID_BUTTON_MANAGE_VASK", 0, "ID_OPEN_MANAGER"},
        {nullptr, kMenuAbout, "wxID_ABOUT", EFollowUp::kFocusPage},
    };
    return table;
}

std::optional<std::vector<SMenuItem>> OpenMenu(const std::vector<SRecentItem>* recent)
{
    // A missing menu and an empty one differ: null gives no menu at all, an empty list gives a
    // menu with one disabled row.
    if (!recent)
        return std::nullopt;
    std::vector<SMenuItem> items;
    // Keeps the ids and the order of the source list, so a chosen id can be handed back unchanged.
    for (const SRecentItem& entry : *recent)
        items.push_back({entry.id, entry.label});
    // The placeholder is disabled, so its id of -1 never has to stand for a project.
    if (items.empty())
        items.push_back({-1, wxS("No Recent Projects"), false});
    return items;
}

std::vector<SMenuItem> SaveMenu(bool userFileName, bool consolidated)
{
    wxString saveAs = wxS("Save As.. (");
    saveAs += wxS("Shift+");
    saveAs += wxS("Ctrl+");
    saveAs += wxS("S)");
    // Consolidating is offered only for a project that has a user file name and is not
    // consolidated yet; Save As is always enabled.
    return {{kMenuSaveAs, saveAs}, {kMenuConsolidate, wxS("Consolidate Project"), userFileName && !consolidated}};
}

std::vector<SMenuItem> ImportMenu() { return {{kMenuManualImport, wxS("Manual Import...")}}; }

std::vector<SMenuItem> HelpMenu() { return {{kMenuOnlineHelp, wxS("View Online Help")}, {kMenuAbout, wxS("About...")}}; }

std::vector<SMenuItem> ToolsMenu()
{
    // The parent row only opens its sub-menu and needs no id of its own; the two entries below
    // carry the ids that are forwarded.
    SMenuItem level{-1, wxS("Level")};
    level.sub = {{kMenuNormalize, wxS("Normalize")}, {kMenuGainReset, wxS("Reset")}};
    return {level};
}

SMenuPlace DropDownPlace(int buttonX, int toolbarY, int toolbarHeight)
{
    // A button at x 120 and a toolbar at y 10 with height 40 give the place 120, 52.
    return {buttonX, toolbarY + toolbarHeight + 2};
}

STransferState ConnectingState() { return {true, wxString(), false, false}; }

STransferState ConnectionState(bool ready, bool userFileName, bool validFocus, bool recorderActive)
{
    // Transfer follows the focus alone, even when no instrument is ready; the manager button needs
    // a ready instrument and an idle recorder.
    return {false, TransferLabel(ready, userFileName), validFocus, ready && !recorderActive};
}

// The model name goes in three times, once in the title and twice in the text, and is used exactly
// as passed.
SMessage CompatibilityWarning(const wxString& model)
{
    SMessage message;
    message.title = wxS("Please Update ");
    message.title += model;
    message.title += wxS(" OS");
    message.text = wxS("Your ");
    message.text += model;
    message.text += wxS(" OS is not compatible with Sample Instruments created with Vask Sample Editor 4.\n\n"
                        "Please update the OS in your ");
    message.text += model;
    message.text += wxS(".\n\nVisit the Vask support site at https://support.vask.example/updates for the latest "
                        "software updates.");
    return message;
}

// Points to a string literal: the caller must not free it and may keep it.
const char* OnlineHelpAddress() { return "https://support.vask.example/manuals/sample-editor"; }

}  // namespace TabSimple
