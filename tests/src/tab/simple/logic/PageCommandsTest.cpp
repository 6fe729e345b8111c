// The one-page editor's toolbar commands as data: forwarded commands, drop-down menus,
// connection states and the compatibility warning.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/tab/simple/logic/PageCommands.h"

namespace {

using namespace TabSimple;

// Flattens a menu into one string, so each menu test below can check ids, labels, enabled state
// and nesting in a single comparison. A submenu goes through the same function and lands in
// brackets after its parent, as in "-1:Level[5:Normalize|6:Reset]". An empty menu gives an empty
// string.
std::string Labels(const std::vector<SMenuItem>& items)
{
    std::string out;
    for (const SMenuItem& item : items) {
        // An empty out marks the first item, which works because every item writes at least its id
        // and a colon. The separator therefore never leads or trails.
        if (!out.empty())
            out += '|';
        out += std::to_string(item.id);
        out += ':';
        out += item.label.utf8_string();
        if (!item.enabled)
            out += "(off)";
        if (!item.sub.empty()) {
            out += '[';
            out += Labels(item.sub);
            out += ']';
        }
    }
    return out;
}

TEST(PageCommands, EveryButtonAndMenuIdForwardsOneCommand)
{
    // Each source appears once; the page's own ids lie within the menu range.
    std::set<std::string> buttons;
    std::set<int> menuIds;
    // insert().second is false when the value is already in the set, so a source listed twice
    // fails and gets printed. An entry with a null button is taken as a menu entry and identified
    // by its menuId.
    for (const SForwarder& f : Forwarders()) {
        EXPECT_FALSE(std::string(f.command).empty());
        if (f.button)
            EXPECT_TRUE(buttons.insert(f.button).second) << f.button;
        else
            EXPECT_TRUE(menuIds.insert(f.menuId).second) << f.menuId;
    }
    // The exact totals make a dropped or added forwarder fail here, so this line and the id set
    // below change together with the table. Id 13, which HelpMenu offers, is not in the set: no
    // forwarder has it.
    EXPECT_EQ(buttons.size(), 14u);
    EXPECT_EQ(menuIds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 19}));
    // Only the settings and the about box have follow-ups.
    for (const SForwarder& f : Forwarders()) {
        const std::string command = f.command;
        const EFollowUp expected = command == "ID_MENUITEM_SETTINGS" ? EFollowUp::kRefreshGraph
                                   : command == "wxID_ABOUT"         ? EFollowUp::kFocusPage
                                                                     : EFollowUp::kNone;
        EXPECT_EQ(f.followUp, expected) << command;
    }
}

TEST(PageCommands, DropDownMenus)
{
    const std::vector<SRecentItem> none;
    const std::vector<SRecentItem> two = {{5051, wxS("&1 a.vsmpproj")}, {5052, wxS("&2 b.vsmpproj")}};
    // A null list and an empty list differ: null yields no menu at all, while an empty list yields
    // a menu with one disabled line. The ids of real entries come through unchanged.
    EXPECT_FALSE(OpenMenu(nullptr).has_value());
    EXPECT_EQ(Labels(*OpenMenu(&none)), "-1:No Recent Projects(off)");
    EXPECT_EQ(Labels(*OpenMenu(&two)), "5051:&1 a.vsmpproj|5052:&2 b.vsmpproj");

    const struct {
        bool user, consolidated;
        bool enabled;
    } saves[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    // Consolidate Project is enabled in one of the four combinations, user set and consolidated
    // not set. Save As stays enabled in all of them.
    for (const auto& c : saves) {
        const std::vector<SMenuItem> menu = SaveMenu(c.user, c.consolidated);
        EXPECT_EQ(Labels(menu), std::string("11:Save As.. (Shift+Ctrl+S)|12:Consolidate Project") +
                                    (c.enabled ? "" : "(off)"))
            << c.user << c.consolidated;
    }
    EXPECT_EQ(Labels(ImportMenu()), "9:Manual Import...");
    EXPECT_EQ(Labels(HelpMenu()), "13:View Online Help|15:About...");
    EXPECT_EQ(Labels(ToolsMenu()), "-1:Level[5:Normalize|6:Reset]");
    // The x value passes through, and the expected y of 45 is 3 + 40 plus 2 more.
    const SMenuPlace place = DropDownPlace(57, 3, 40);
    EXPECT_EQ(place.x, 57);
    EXPECT_EQ(place.y, 45);
}

TEST(PageCommands, TransferAreaByConnection)
{
    const STransferState connecting = ConnectingState();
    EXPECT_TRUE(connecting.cancelShown);
    EXPECT_FALSE(connecting.transferEnabled);
    EXPECT_FALSE(connecting.managerEnabled);
    const struct {
        bool ready, user, focus, recording;
        const char* label;
        bool manager;
    } cases[] = {
        {false, true, true, false, "SAVE", false},
        {false, false, false, false, "GENERATE", false},
        {true, true, true, false, "SAVE & TRANSFER TO VASK", true},
        {true, false, false, false, "GENERATE & TRANSFER TO VASK", true},
        {true, false, true, true, "GENERATE & TRANSFER TO VASK", false},
    };
    // The first flag adds "& TRANSFER TO VASK" to the label and the second picks SAVE over
    // GENERATE. The transfer button follows the focus alone, so it is enabled even in the first
    // row, which is not ready. The manager needs ready without recording: the fourth row has it
    // without a focus, the last loses it to the recording.
    for (const auto& c : cases) {
        const STransferState s = ConnectionState(c.ready, c.user, c.focus, c.recording);
        EXPECT_FALSE(s.cancelShown);
        EXPECT_EQ(s.label, c.label);
        EXPECT_EQ(s.transferEnabled, c.focus) << c.label;
        EXPECT_EQ(s.managerEnabled, c.manager) << c.label;
    }
}

TEST(PageCommands, CompatibilityWarningNamesTheModel)
{
    const SMessage m = CompatibilityWarning(wxS("VX-9"));
    EXPECT_EQ(m.title, "Please Update VX-9 OS");
    const std::string text = m.text.utf8_string();
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix. The prefix ends in line breaks, so the full stop checked below must
    // belong to further text whose wording is left open.
    EXPECT_EQ(text.rfind("Your VX-9 OS is not compatible with Sample Instruments created with Vask Sample Editor 4.\n\n"
                         "Please update the OS in your VX-9.\n\n",
                         0),
              0u);
    // One more sentence after the two line breaks.
    EXPECT_EQ(text.back(), '.');
}

}  // namespace
