/*
 * Turns the command table's key bindings into toolkit accelerator entries. Ids come from
 * CommandId, except those of the arrow keys, which carry their own.
 */
#include "src/main/Accelerators.h"

#include <wx/xrc/xmlres.h>

#include "src/main/logic/FrameCommands.h"

namespace MainFrameKeys {

// The flags go into wxAcceleratorEntry unconverted, so the build must stop if the two sets of
// values differ.
static_assert(ShellLogic::KeyFlag::kNormal == wxACCEL_NORMAL && ShellLogic::KeyFlag::kAlt == wxACCEL_ALT &&
              ShellLogic::KeyFlag::kCtrl == wxACCEL_CTRL && ShellLogic::KeyFlag::kShift == wxACCEL_SHIFT);

int CommandId(const std::string& name)
{
    // GetXRCID makes a new id for an unknown name instead of failing, so a misspelt command is not
    // reported here.
    return name == "wxID_ABOUT" ? static_cast<int>(wxID_ABOUT) : static_cast<int>(wxXmlResource::GetXRCID(name));
}

std::vector<wxAcceleratorEntry> FrameAccelerators(const ShellLogic::CCommandTable& table)
{
    std::vector<wxAcceleratorEntry> entries;
    for (const ShellLogic::SKeyBinding& binding : table.Accelerators())
        entries.emplace_back(binding.m_key.m_flags, binding.m_key.m_code, CommandId(binding.m_command));
    return entries;
}

std::vector<wxAcceleratorEntry> ChildAccelerators(const ShellLogic::CCommandTable& table)
{
    std::vector<wxAcceleratorEntry> entries;
    for (const ShellLogic::SArrowKey& arrow : ShellLogic::ArrowKeys())
        entries.emplace_back(arrow.m_key.m_flags, arrow.m_key.m_code, arrow.m_id);
    for (const wxAcceleratorEntry& entry : FrameAccelerators(table))
        entries.push_back(entry);
    return entries;
}

}  // namespace MainFrameKeys
