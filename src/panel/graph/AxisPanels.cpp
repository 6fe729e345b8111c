/*
 * Both panels fill themselves from a named layout in Create and ignore the position, size and
 * style passed in.
 */
#include "src/panel/graph/AxisPanels.h"

#include <wx/sizer.h>

#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPnlGraphXAxisManager, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CPnlGraphYAxisManager, Widgets::CPnlCustomBase);

wxBEGIN_EVENT_TABLE(CPnlGraphXAxisManager, Widgets::CPnlCustomBase)
    EVT_SIZE(CPnlGraphXAxisManager::OnSize)
wxEND_EVENT_TABLE()

bool CPnlGraphXAxisManager::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    Widgets::LoadLayoutRoot(this, parent, wxS("ID_PNLGRAPHXAXISMANAGER"));
    return true;
}

void CPnlGraphXAxisManager::OnSize(wxSizeEvent& event)
{
    Refresh(true);
    // Lets wx's own size handling, which lays out the children, still run.
    event.Skip();
}

bool CPnlGraphYAxisManager::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    Widgets::LoadLayoutRoot(this, parent, wxS("ID_PNLGRAPHYAXISMANAGER"));
    // Makes the layout's minimum size the panel's own and fits the panel to it.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}
