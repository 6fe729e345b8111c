#pragma once
// The main frame's two accelerator tables: the frame's own 21 entries, and the child
// controls' 33 (twelve arrow-key entries, then the frame's 21). GUI thread (command ids
// come from the layout names).

#include <vector>

#include <wx/accel.h>

namespace MainFrameKeys {

struct SAcceleratorSpec {
    int m_flags;            // wxACCEL_CTRL, wxACCEL_SHIFT, wxACCEL_NORMAL
    int m_key;              // the toolkit's key code
    const char* m_command;  // layout name of the command, or null for a fixed id
    int m_id;               // the fixed id when m_command is null
};

// The tables as written, in order.
const std::vector<SAcceleratorSpec>& FrameTable();
const std::vector<SAcceleratorSpec>& ChildTable();

// The same with the command ids resolved.
std::vector<wxAcceleratorEntry> FrameAccelerators();
std::vector<wxAcceleratorEntry> ChildAccelerators();

}  // namespace MainFrameKeys
