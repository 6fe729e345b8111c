#pragma once
// The notification that carries one change set from a project to its views.

#include <memory>

#include <wx/event.h>

#include "project/SyncInfo.h"

namespace Project {

class CProject;

class CSyncEvent : public wxEvent {
public:
    CSyncEvent(CProject* project, const CSyncInfo& info);
    CSyncEvent(const CSyncEvent& other);

    wxEvent* Clone() const override { return new CSyncEvent(*this); }

    CProject* GetProject() const { return m_project; }
    const CSyncInfo& GetInfo() const { return *m_info; }
    ESync GetLevel() const { return m_info->GetLevel(); }

private:
    CProject* m_project;
    std::unique_ptr<CSyncInfo> m_info;
};

wxDECLARE_EVENT(EVT_PROJECT_SYNC, CSyncEvent);

}  // namespace Project
