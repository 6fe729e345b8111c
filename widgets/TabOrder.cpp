#include "widgets/TabOrder.h"

#include <algorithm>
#include <utility>

#include <wx/event.h>
#include <wx/window.h>

#include "widgets/WidgetBase.h"

namespace Widgets {

namespace {

// The windows inside window that Tab may give the focus to, depth first. A window with
// children is a container (a spin control, a toolbar button): it takes the focus only
// through them.
void CollectLeaves(wxWindow* window, std::vector<wxWindow*>& out)
{
    if (!window->IsShown() || !window->IsEnabled())
        return;
    bool container = false;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        container = true;
        CollectLeaves(child, out);
    }
    if (!container && window->CanAcceptFocusFromKeyboard())
        out.push_back(window);
}

}  // namespace

CTabOrder::CTabOrder(wxWindow& owner, StopsFn stops) : m_owner(owner), m_stops(std::move(stops))
{
    m_owner.Bind(wxEVT_CHAR_HOOK, &CTabOrder::OnCharHook, this);
}

CTabOrder::~CTabOrder() { m_owner.Unbind(wxEVT_CHAR_HOOK, &CTabOrder::OnCharHook, this); }

std::vector<wxWindow*> CTabOrder::FocusTargets() const
{
    std::vector<wxWindow*> targets;
    for (wxWindow* stop : m_stops())
        if (stop && stop->IsShownOnScreen())
            CollectLeaves(stop, targets);
    return targets;
}

bool CTabOrder::Step(bool forward)
{
    const std::vector<wxWindow*> targets = FocusTargets();
    if (targets.empty())
        return false;
    const long count = static_cast<long>(targets.size());
    // The target holding the focus, or one of its ancestors; none: the walk starts at an end.
    long at = -1;
    for (wxWindow* focus = wxWindow::FindFocus(); focus && at < 0 && focus != &m_owner; focus = focus->GetParent()) {
        const auto it = std::find(targets.begin(), targets.end(), focus);
        if (it != targets.end())
            at = it - targets.begin();
    }
    const long next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    CWidgetBase::FocusFromTab(*targets[static_cast<size_t>(next)]);
    return true;
}

void CTabOrder::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown() || !Step(!event.ShiftDown()))
        event.Skip();
}

}  // namespace Widgets
