/*
 * Holds the top window frozen for the length of a modal run through a scope guard, so the thaw
 * follows a normal return and an exception alike.
 */
#include "kivo/app/ui/ShowModalFrozen.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/window.h>

namespace Kivo {

namespace {

class CFreezeTop {
public:
    CFreezeTop() : m_top(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
    {
        if (m_top)
            m_top->Freeze();
    }
    ~CFreezeTop()
    {
        // Freeze and Thaw calls must balance; the toolkit asserts on a thaw of a window that is
        // not frozen.
        if (m_top && m_top->IsFrozen())
            m_top->Thaw();
    }
    CFreezeTop(const CFreezeTop&) = delete;
    CFreezeTop& operator=(const CFreezeTop&) = delete;

private:
    wxWindow* m_top;
};

}  // namespace

int ShowModalFrozen(wxDialog& dialog)
{
    const CFreezeTop freeze;
    return dialog.ShowModal();
}

}  // namespace Kivo
