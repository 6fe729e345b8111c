#pragma once
// Tab and Shift+Tab over a window's controls in an order the owner gives, in place of the
// toolkit's walk over the window tree (which also stops at decoration panels and leaves the
// window at its last child). The order wraps around; a control that cannot take the focus
// now (hidden, disabled) is passed over; a composite control takes the focus at its first
// descendant that Tab may reach (its last when going back). GUI thread only.
#include <functional>
#include <vector>

class wxKeyEvent;
class wxWindow;

namespace Widgets {

class CTabOrder {
public:
    // The controls in Tab order; asked anew at each key, so that they may change.
    using StopsFn = std::function<std::vector<wxWindow*>()>;

    // Takes Tab and Shift+Tab (without Ctrl or Alt) pressed anywhere inside owner.
    CTabOrder(wxWindow& owner, StopsFn stops);
    ~CTabOrder();
    CTabOrder(const CTabOrder&) = delete;
    CTabOrder& operator=(const CTabOrder&) = delete;

    // The windows that take the focus now, in Tab order: the stops' focusable leaves.
    std::vector<wxWindow*> FocusTargets() const;
    // Moves the focus one step on (back when forward is false) from the focused window,
    // as a Tab press does; false when no control can take it.
    bool Step(bool forward);

private:
    void OnCharHook(wxKeyEvent& event);

    wxWindow& m_owner;
    StopsFn m_stops;
};

}  // namespace Widgets
