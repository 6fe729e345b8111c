#pragma once
// The main frame's two accelerator tables, derived from the command table: the frame's own
// (the table's keys in row order), and the child controls' (the fixed arrow-key commands,
// then the frame's). GUI thread (command ids come from the layout names).

#include <string>
#include <vector>

#include <wx/accel.h>

#include "src/main/logic/CommandTable.h"

namespace MainFrameKeys {

// The command's id: the layout name's, or the toolkit's stock id for "wxID_ABOUT".
int CommandId(const std::string& name);

std::vector<wxAcceleratorEntry> FrameAccelerators(const ShellLogic::CCommandTable& table);
std::vector<wxAcceleratorEntry> ChildAccelerators(const ShellLogic::CCommandTable& table);

}  // namespace MainFrameKeys
