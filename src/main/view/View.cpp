#include "src/main/view/View.h"

wxIMPLEMENT_DYNAMIC_CLASS(CView, Widgets::CPnlCustomBase);

bool CView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return wxPanel::Create(parent, id, pos, size, style, wxS("panel"));
}

void CView::SetAdvancedMode(bool) { Record("SetAdvancedMode"); }

bool CView::IsAdvancedMode() const
{
    Record("IsAdvancedMode");
    return false;
}

void CView::FinishStartup() { Record("FinishStartup"); }

void CView::FocusCurrentTab() { Record("FocusCurrentTab"); }

void CView::OnManagerCreated(Kivo::ProtocolManager::CManager*, Kivo::ProtocolManager::IProgress*)
{
    Record("OnManagerCreated");
}

void CView::OnConnected(int32_t) { Record("OnConnected"); }

void CView::OnOnline(int32_t) { Record("OnOnline"); }

void CView::OnOffline() { Record("OnOffline"); }

void CView::OnDisconnected() { Record("OnDisconnected"); }

void CView::RefreshConnection() { Record("RefreshConnection"); }

Kivo::FileManager::View::CPartitionCtrl* CView::GetPartitionCtrl() const
{
    Record("GetPartitionCtrl");
    return nullptr;
}

void CView::OnInstrumentEvent(const wxEvent&) { Record("OnInstrumentEvent"); }

void CView::OnSync(Project::CProject&, const Project::CSyncInfo&) { Record("OnSync"); }

void CView::OnProjectOpen(Project::CProject&) { Record("OnProjectOpen"); }

void CView::OnProjectClose(Project::CProject&) { Record("OnProjectClose"); }
