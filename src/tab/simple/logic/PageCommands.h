#pragma once
// The one-page editor's toolbar commands without windows: which main-frame command each
// button and pop-up menu id forwards, the drop-down menus as data, and the texts of the
// connection states and of the compatibility warning.

#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

namespace TabSimple {

// The page's own pop-up menu ids (not layout ids).
enum EPageMenuId : int {
    kMenuTransposeUp = 1,
    kMenuTransposeDown = 2,
    kMenuOctaveUp = 3,
    kMenuOctaveDown = 4,
    kMenuNormalize = 5,
    kMenuGainReset = 6,
    kMenuCopyZone = 7,
    kMenuPasteZone = 8,
    kMenuManualImport = 9,
    kMenuSave = 10,
    kMenuSaveAs = 11,
    kMenuConsolidate = 12,
    kMenuOnlineHelp = 13,
    kMenuToggleHelp = 14,
    kMenuAbout = 15,
    kMenuImportSelection = 19,
};

// What the page does after a forwarded command has run.
enum class EFollowUp { kNone, kRefreshGraph, kFocusPage };

// A button (layout name) or a pop-up menu id whose click becomes a main-frame menu command.
struct SForwarder {
    const char* button = nullptr;  // null for a menu id
    int menuId = 0;
    const char* command = "";  // the layout name of the main frame's command
    EFollowUp followUp = EFollowUp::kNone;
};
const std::vector<SForwarder>& Forwarders();

// One entry of a drop-down menu; a non-empty sub list makes it a sub-menu titled label.
struct SMenuItem {
    int id = 0;  // -1: an id the toolkit assigns
    wxString label;
    bool enabled = true;
    std::vector<SMenuItem> sub{};
};

// A recent project as the main frame's recent-projects menu lists it.
struct SRecentItem {
    int id = 0;
    wxString label;
};
// Nothing without a recent-projects menu; its entries, or one disabled "No Recent Projects".
std::optional<std::vector<SMenuItem>> OpenMenu(const std::vector<SRecentItem>* recent);
std::vector<SMenuItem> SaveMenu(bool userFileName, bool consolidated);
std::vector<SMenuItem> ImportMenu();
std::vector<SMenuItem> HelpMenu();
std::vector<SMenuItem> ToolsMenu();

// Where a drop-down opens: at the button's x, 2 pixels below the toolbar panel.
struct SMenuPlace {
    int x = 0;
    int y = 0;
};
SMenuPlace DropDownPlace(int buttonX, int toolbarY, int toolbarHeight);

// The transfer area by connection state.
struct STransferState {
    bool cancelShown = false;
    wxString label;  // empty: unchanged
    bool transferEnabled = false;
    bool managerEnabled = false;
};
// The instrument is being connected: cancel in place of transfer, both buttons off.
STransferState ConnectingState();
// Connection gone, or the instrument is available (ready).
STransferState ConnectionState(bool ready, bool userFileName, bool validFocus, bool recorderActive);

// The warning for an instrument whose OS cannot play this program's samples.
struct SMessage {
    wxString title;
    wxString text;
};
SMessage CompatibilityWarning(const wxString& model);

// The manual page that "View Online Help" opens.
const char* OnlineHelpAddress();

}  // namespace TabSimple
