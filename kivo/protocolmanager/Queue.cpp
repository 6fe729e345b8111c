#include "kivo/protocolmanager/Queue.h"

namespace Kivo::ProtocolManager {

std::unique_ptr<CQueueEntry> CQueue::Pop()
{
    std::unique_ptr<CQueueEntry> entry = std::move(m_entries.front());
    m_entries.pop_front();
    return entry;
}

CQueueProcessor::CQueueProcessor(std::unique_ptr<CQueue> queue, IQueueProcessor* processor)
    : m_queue(std::move(queue)), m_processor(processor)
{
}

CQueueProcessor::~CQueueProcessor()
{
    // The current entry goes first, then the queue with the entries left in it.
    m_current.reset();
    m_queue.reset();
}

void CQueueProcessor::Run()
{
    if (m_busy)
        return;
    for (;;) {
        m_current.reset();
        if (!m_queue)
            return;
        if (m_queue->IsEmpty()) {
            Close();
            const int32_t result = m_error ? kQueueFailed : m_cancelled ? kQueueCancelled : kQueueSucceeded;
            // The owner may delete this processor inside the call: touch nothing after it.
            m_processor->OnFinished(result);
            return;
        }
        m_current = m_queue->Pop();
        if (!StartCurrent())
            continue;
        if (!m_current->IsDone())
            return;
    }
}

bool CQueueProcessor::StartCurrent()
{
    m_busy = true;
    const int32_t code = m_current->Execute();
    m_busy = false;
    if (code == 0)
        return true;
    m_error = true;
    const SQueueError error{m_current->GetText(), m_current->GetTitle(), m_current->GetDetails()};
    m_processor->OnError(kErrorKind, error);
    return false;
}

void CQueueProcessor::Resume(bool abort)
{
    if (abort)
        Close();
    else
        Run();
}

void CQueueProcessor::Abort()
{
    Close();
}

void CQueueProcessor::Close()
{
    // From inside the current entry's Execute that entry stays alive until Execute has
    // returned; Run deletes it then.
    if (!m_busy)
        m_current.reset();
    m_queue.reset();
}

}  // namespace Kivo::ProtocolManager
