/*
 * Defines the event type that jobs post under and stores the posting job.
 */
#include "kivo/thread/ThreadEvent.h"

namespace Kivo::Thread {

wxDEFINE_EVENT(EVT_THREAD_JOB, CThreadEvent);

CThreadEvent::CThreadEvent(wxEventType type, int id, CThreadBase* job)
    : wxThreadEvent(type, id), m_job(job)
{
}

}  // namespace Kivo::Thread
