// The change bracket of a project and the delivery of its notifications.

#include "project/Project.h"
#include "project/SyncScope.h"

namespace Project {

void CProject::BeginSync()
{
    if (m_syncDepth != 0) {
        ++m_syncDepth;
        return;
    }
    m_syncInfo = std::make_unique<CSyncInfo>(ESync::kNone);
    m_deliverAtOnce = false;
    m_syncDepth = 1;
}

void CProject::AddSync(const CSyncItem& item)
{
    if (m_syncDepth > 0 && m_syncInfo) {
        m_syncInfo->Add(item);
    }
}

void CProject::EndSync(int32_t mode)
{
    if (m_syncDepth <= 0) {
        return;  // no bracket open
    }
    --m_syncDepth;
    if (!m_deliverAtOnce && mode == 1) {
        m_deliverAtOnce = true;
    }
    if (m_syncDepth > 0) {
        return;
    }
    // Close the bracket before delivery, so that views may open brackets of their own.
    std::unique_ptr<CSyncInfo> info = std::move(m_syncInfo);
    const bool atOnce = m_deliverAtOnce;
    m_syncDepth = 0;
    m_deliverAtOnce = false;
    if (!info || (info->IsEmpty() && info->GetLevel() <= ESync::kNone)) {
        return;
    }
    CSyncEvent event(this, *info);
    if (atOnce) {
        ProcessEvent(event);
    } else {
        AddPendingEvent(event);
    }
}

bool CProject::RemoveView(IView* view)
{
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (*it == view) {
            m_views.erase(it);
            return true;
        }
    }
    return false;
}

void CProject::OnSyncEvent(CSyncEvent& event)
{
    if (event.GetProject() != this) {
        return;
    }
    // A view may unregister itself while it is told; the length is read at every step.
    for (size_t i = 0; i < m_views.size(); ++i) {
        m_views[i]->OnSync(*this, event.GetInfo());
    }
}

void CProject::NotifyProjectOpen()
{
    BeginSync();
    for (size_t i = 0; i < m_views.size(); ++i) {
        m_views[i]->OnProjectOpen(*this);
    }
    RefreshAll();
    EndSync(0);
}

void CProject::NotifyProjectClose()
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        m_views[i]->OnProjectClose(*this);
    }
}

void CProject::RefreshAll()
{
    BeginSync();
    m_syncInfo->SetLevel(ESync::kAll);
    EndSync(0);
}

void CProject::RefreshGraph()
{
    BeginSync();
    m_syncInfo->SetLevel(ESync::kGraph);
    EndSync(0);
}

void CProject::PostSync(const CSyncInfo& info)
{
    if (m_syncDepth == 0) {
        m_syncInfo = std::make_unique<CSyncInfo>();
        *m_syncInfo = info;
        m_deliverAtOnce = false;
    } else {
        // A bracket is open: its items stay and the given ones join them.
        m_syncInfo->SetLevel(info.GetLevel());
        for (const CSyncItem& item : info.GetItems()) {
            m_syncInfo->Add(item);
        }
    }
    ++m_syncDepth;
    EndSync(0);
}

void CProject::CancelSyncScopes()
{
    CSyncScope::CancelScopesOf(this);
}

}  // namespace Project
