#include "widgets/logic/ModifierKeys.h"

#include "kivo/app/Services.h"

namespace Widgets {

namespace {
class CNoKeys : public IKeyState {
public:
    bool IsAltDown() const override { return false; }
    bool IsControlDown() const override { return false; }
    bool IsShiftDown() const override { return false; }
};
}  // namespace

const IKeyState& GetKeyState()
{
    static CNoKeys standIn;
    return Kivo::TService<IKeyState>::GetOr(standIn);
}

CModifierKeys::CModifierKeys()
{
    const IKeyState& keys = GetKeyState();
    if (keys.IsAltDown())
        m_flags |= kModAlt;
    if (keys.IsControlDown())
        m_flags |= kModControl;
    if (keys.IsShiftDown())
        m_flags |= kModShift;
}

}  // namespace Widgets
