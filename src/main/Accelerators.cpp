#include "src/main/Accelerators.h"

#include <wx/xrc/xmlres.h>

namespace MainFrameKeys {

namespace {

constexpr int kCtrl = wxACCEL_CTRL;
constexpr int kCtrlShift = wxACCEL_CTRL | wxACCEL_SHIFT;

std::vector<wxAcceleratorEntry> Resolve(const std::vector<SAcceleratorSpec>& specs)
{
    std::vector<wxAcceleratorEntry> entries;
    entries.reserve(specs.size());
    for (const SAcceleratorSpec& s : specs)
        entries.emplace_back(s.m_flags, s.m_key, s.m_command ? wxXmlResource::GetXRCID(s.m_command) : s.m_id);
    return entries;
}

}  // namespace

const std::vector<SAcceleratorSpec>& FrameTable()
{
    static const std::vector<SAcceleratorSpec> table{
        {kCtrl, 'N', "ID_MENUITEM_NEW_PROJECT", 0},
        {kCtrl, 'O', "ID_MENUITEM_OPEN_PROJECT", 0},
        {kCtrl, 'S', "ID_MENUITEM_SAVE_PROJECT", 0},
        {kCtrlShift, 'S', "ID_MENUITEM_SAVEAS_PROJECT", 0},
        {kCtrl, 'W', "ID_CLOSE_PROJECT", 0},
        {kCtrl, 'F', "ID_MENUITEM_IMPORT_SMART", 0},
        {kCtrl, 'D', "ID_MENUITEM_IMPORT_FOLDER", 0},
        {kCtrl, 'Q', "ID_MENUITEM_EXIT", 0},
        {kCtrl, 'Z', "ID_MENUITEM_UNDO", 0},
        {kCtrl, 'Y', "ID_MENUITEM_REDO", 0},
        {kCtrlShift, 'Z', "ID_MENUITEM_REDO", 0},
        {kCtrl, 'T', "ID_MENUITEM_ENCODE_AND_TRANSFER", 0},
        {kCtrl, 'G', "ID_MENUITEM_ENCODE_ONLY", 0},
        {kCtrl, 44, "ID_MENUITEM_SETTINGS", 0},
        {kCtrl, 'A', "ID_SELECT_ALL", 0},
        {kCtrl, 'I', "ID_MENUITEM_IMPORT_SMART", 0},
        {kCtrl, 'R', "ID_MENUITEM_RECORD", 0},
        {kCtrl, 43, "ID_MENUITEM_ZOOM_IN", 0},
        {kCtrl, 45, "ID_MENUITEM_ZOOM_OUT", 0},
        {kCtrl, WXK_NUMPAD_ADD, "ID_MENUITEM_ZOOM_IN", 0},
        {kCtrl, WXK_NUMPAD_SUBTRACT, "ID_MENUITEM_ZOOM_OUT", 0},
    };
    return table;
}

const std::vector<SAcceleratorSpec>& ChildTable()
{
    static const std::vector<SAcceleratorSpec> table = [] {
        std::vector<SAcceleratorSpec> t{
            {wxACCEL_NORMAL, WXK_UP, nullptr, 54300},   {wxACCEL_NORMAL, WXK_DOWN, nullptr, 54301},
            {wxACCEL_NORMAL, WXK_LEFT, nullptr, 54302}, {wxACCEL_NORMAL, WXK_RIGHT, nullptr, 54303},
            {kCtrl, WXK_UP, nullptr, 54305},            {kCtrl, WXK_DOWN, nullptr, 54306},
            {kCtrl, WXK_LEFT, nullptr, 54307},          {kCtrl, WXK_RIGHT, nullptr, 54308},
            {wxACCEL_SHIFT, WXK_UP, nullptr, 54309},    {wxACCEL_SHIFT, WXK_DOWN, nullptr, 54310},
            {wxACCEL_SHIFT, WXK_LEFT, nullptr, 54311},  {wxACCEL_SHIFT, WXK_RIGHT, nullptr, 54312},
        };
        t.insert(t.end(), FrameTable().begin(), FrameTable().end());
        return t;
    }();
    return table;
}

std::vector<wxAcceleratorEntry> FrameAccelerators() { return Resolve(FrameTable()); }

std::vector<wxAcceleratorEntry> ChildAccelerators() { return Resolve(ChildTable()); }

}  // namespace MainFrameKeys
