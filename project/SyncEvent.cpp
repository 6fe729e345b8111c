/*
 * Packs a project pointer, which it does not own, and a private copy of the change set, filters
 * included, into an event.
 */
#include "project/SyncEvent.h"

namespace Project {

wxDEFINE_EVENT(EVT_PROJECT_SYNC, CSyncEvent);

CSyncEvent::CSyncEvent(CProject* project, const CSyncInfo& info)
    : wxEvent(-1, EVT_PROJECT_SYNC), m_project(project), m_info(std::make_unique<CSyncInfo>(info))
{
}

CSyncEvent::CSyncEvent(const CSyncEvent& other)
    : wxEvent(other), m_project(other.m_project), m_info(std::make_unique<CSyncInfo>(*other.m_info))
{
}

}  // namespace Project
