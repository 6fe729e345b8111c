/*
 * Keeps the commands as one list of rows and works out the accelerator and menu lists from it on
 * each call, so neither can drift from the rows. Owners build rows with MakeRow and append them
 * with Register; lookups and derived lists then follow that order. Duplicates are stored as they
 * come, and the two Repeated checks report them afterwards.
 */
#include "src/main/logic/CommandTable.h"

#include <algorithm>

namespace ShellLogic {

namespace {

template <class T>
void AddOnce(std::vector<T>& list, const T& value)
{
    // A value written three times is still reported once.
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

}  // namespace

SCommandRow MakeRow(const char* name, const char* menu, int flags, std::vector<SKey> keys,
                    std::function<void(const SCommandCall&)> handler, ECommandEvent event)
{
    SCommandRow row;
    row.m_name = name;
    row.m_keys = std::move(keys);
    row.m_menu = menu;
    row.m_event = event;
    // The flags are independent bits: kLocked | kRefocus is 3 and sets both this and m_focus.
    row.m_locked = (flags & RowFlag::kLocked) != 0;
    row.m_focus = (flags & RowFlag::kRefocus) != 0;
    row.m_handler = std::move(handler);
    return row;
}

void CCommandTable::Register(std::vector<SCommandRow> rows)
{
    m_rows.reserve(m_rows.size() + rows.size());
    for (SCommandRow& row : rows)
        m_rows.push_back(std::move(row));
}

const SCommandRow* CCommandTable::Find(std::string_view name) const
{
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const SCommandRow& row) { return row.m_name == name; });
    // The pointer aims into m_rows, so a later Register may leave it dangling.
    return it == m_rows.end() ? nullptr : &*it;
}

std::vector<SKeyBinding> CCommandTable::Accelerators() const
{
    std::vector<SKeyBinding> keys;
    for (const SCommandRow& row : m_rows)
        for (const SKey& key : row.m_keys)
            keys.push_back({key, row.m_name});
    return keys;
}

std::vector<SMenuCommands> CCommandTable::Menus() const
{
    std::vector<SMenuCommands> menus;
    for (const SCommandRow& row : m_rows) {
        if (!row.m_menu)
            continue;
        // Compares the label's text, not its pointer, since m.m_menu is a std::string; equal
        // labels from different owners share one menu.
        auto it = std::find_if(menus.begin(), menus.end(), [&](const SMenuCommands& m) { return m.m_menu == row.m_menu; });
        if (it == menus.end())
            it = menus.insert(menus.end(), SMenuCommands{row.m_menu, {}});
        it->m_commands.push_back(row.m_name);
    }
    return menus;
}

std::vector<std::string> CCommandTable::RepeatedNames() const
{
    std::vector<std::string> seen;
    std::vector<std::string> repeated;
    for (const SCommandRow& row : m_rows) {
        // For the names A, B, A, A, seen ends as A, B and repeated as A.
        if (std::find(seen.begin(), seen.end(), row.m_name) != seen.end())
            AddOnce(repeated, row.m_name);
        else
            seen.push_back(row.m_name);
    }
    return repeated;
}

std::vector<SKey> CCommandTable::RepeatedKeys() const
{
    std::vector<SKey> seen;
    std::vector<SKey> repeated;
    for (const SKeyBinding& binding : Accelerators()) {
        if (std::find(seen.begin(), seen.end(), binding.m_key) != seen.end())
            AddOnce(repeated, binding.m_key);
        else
            seen.push_back(binding.m_key);
    }
    return repeated;
}

}  // namespace ShellLogic
