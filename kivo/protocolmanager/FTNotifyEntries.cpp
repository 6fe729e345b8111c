/*
 * Replays the stored values of each step as a single listener call. Execute returns 0, the value
 * the request steps use for success, and whatever the listener does has no influence on it.
 */
#include "kivo/protocolmanager/FTNotifyEntries.h"

namespace Kivo::ProtocolManager {

int32_t CFTNotifyState::Execute()
{
    m_listener->OnState(m_partition, m_state, m_detail, m_value);
    return 0;
}

int32_t CFTNotifyStarted::Execute()
{
    m_listener->OnStarted(m_partition, m_command, m_value);
    return 0;
}

int32_t CFTNotifyProgress::Execute()
{
    m_listener->OnProgress(m_partition, m_command, m_progress);
    return 0;
}

int32_t CFTNotifyCompleted::Execute()
{
    m_listener->OnCompleted(m_record);
    return 0;
}

CFTNotifyPartitionState::CFTNotifyPartitionState(Kivo::FileManager::ICallback* listener, int32_t partition,
                                                 int32_t state, const Kivo::Protocol::FileTransfer::CFileMap& files,
                                                 const Kivo::FileManager::SPartitionInfo& info, const wxString& text)
    : CFTNotifyBase(listener, partition), m_state(state), m_info(info), m_value(text)
{
    // The step takes its own files here, so the caller's map may change or go away before the step
    // runs.
    m_files.CopyFrom(files);
}

CFTNotifyPartitionState::~CFTNotifyPartitionState()
{
    // Frees the files taken by CopyFrom, whether or not the step was executed.
    m_files.DeleteAll();
}

int32_t CFTNotifyPartitionState::Execute()
{
    m_listener->OnPartitionState(m_partition, m_state, m_info, m_files, m_value, 0);
    return 0;
}

}  // namespace Kivo::ProtocolManager
