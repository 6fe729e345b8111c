#pragma once
// The program's command table: one row per command, written once, with its layout name,
// its accelerators, the menu of the layout it shows in and its handler. The frame binds the
// rows, and its accelerator table and menu catalogue are derived from them. Owners register
// their rows in one call each: the frame, then each editor page the rows it handles.
// GUI thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ShellLogic {

// The modifier flags of an accelerator, with the toolkit's values (wxACCEL_*).
namespace KeyFlag {
constexpr int kNormal = 0;
constexpr int kAlt = 1;
constexpr int kCtrl = 2;
constexpr int kShift = 4;
}  // namespace KeyFlag

struct SKey {
    int m_flags = KeyFlag::kNormal;
    int m_code = 0;  // the toolkit's key code
    bool operator==(const SKey&) const = default;
};

// A row's flags: does nothing while the recording lock is set; the current page takes the
// focus back afterwards.
namespace RowFlag {
constexpr int kPlain = 0;
constexpr int kLocked = 1;
constexpr int kRefocus = 2;
}  // namespace RowFlag

// Which event the command's source sends: a menu item (and accelerator) or a button.
enum class ECommandEvent { kMenu, kButton };

// What a handler learns of the event.
struct SCommandCall {
    int m_id = 0;
    bool m_checked = false;  // a check item's new state
};

struct SCommandRow {
    std::string m_name;  // the layout name; "wxID_ABOUT" is the toolkit's stock id
    std::vector<SKey> m_keys;
    const char* m_menu = nullptr;  // the layout menu that shows it, null for none
    ECommandEvent m_event = ECommandEvent::kMenu;
    bool m_locked = false;  // does nothing while the recording lock is set
    bool m_focus = false;   // the current page takes the focus back afterwards
    std::function<void(const SCommandCall&)> m_handler;
};

// An accelerator of the derived table: the key and the command's layout name.
struct SKeyBinding {
    SKey m_key;
    std::string m_command;
    bool operator==(const SKeyBinding&) const = default;
};

// A menu of the derived catalogue: its layout label and its commands in row order.
struct SMenuCommands {
    std::string m_menu;
    std::vector<std::string> m_commands;
    bool operator==(const SMenuCommands&) const = default;
};

// A row as its owner writes it, flags from RowFlag.
SCommandRow MakeRow(const char* name, const char* menu, int flags, std::vector<SKey> keys,
                    std::function<void(const SCommandCall&)> handler, ECommandEvent event = ECommandEvent::kMenu);

class CCommandTable {
public:
    // Appends the rows in order. A name or key already in the table is kept as written, so
    // that the checks below can name it.
    void Register(std::vector<SCommandRow> rows);

    const std::vector<SCommandRow>& Rows() const { return m_rows; }
    const SCommandRow* Find(std::string_view name) const;

    // The accelerators, row by row and each row's keys in order.
    std::vector<SKeyBinding> Accelerators() const;
    // The menus in the order of their first command.
    std::vector<SMenuCommands> Menus() const;

    // Names written more than once, and keys given to more than one command or twice to
    // one, each named once in table order. Both are empty in a sound table.
    std::vector<std::string> RepeatedNames() const;
    std::vector<SKey> RepeatedKeys() const;

private:
    std::vector<SCommandRow> m_rows;
};

}  // namespace ShellLogic
