#include "src/tab/TabBase.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "widgets/Theme.h"

CTabBase::CTabBase(int tabId, const wxString& title) : m_tabId(tabId), m_title(title) {}

bool CTabBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    Bind(wxEVT_PAINT, &CTabBase::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
    return true;
}

void CTabBase::SetActive(bool active)
{
    m_active = active;
    OnActivate(active);
}

void CTabBase::OnActivate(bool) { Record("OnActivate"); }

void CTabBase::Relayout()
{
    Record("Relayout");
    Layout();
}

void CTabBase::OnViewReady() { Record("OnViewReady"); }

void CTabBase::OnSync(Project::CProject&, const Project::CSyncInfo& info)
{
    m_lastSync.emplace(info);
    ++m_syncCount;
}

void CTabBase::OnProjectOpen(Project::CProject&) { Record("OnProjectOpen"); }

void CTabBase::OnProjectClose(Project::CProject&) { Record("OnProjectClose"); }

void CTabBase::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(Widgets::CTheme::GetColour(2)));
    dc.Clear();
    if (const Widgets::CTheme* theme = Widgets::CTheme::Get()) {
        if (wxFont* font = theme->GetFont(0))
            dc.SetFont(*font);
    }
    dc.SetTextForeground(Widgets::CTheme::GetColour(51));
    const wxSize text = dc.GetTextExtent(m_title);
    const wxSize area = GetClientSize();
    dc.DrawText(m_title, (area.x - text.x) / 2, (area.y - text.y) / 2);
}
