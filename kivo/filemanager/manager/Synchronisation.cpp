/*
 * Takes a new connection from the protocol reset to a filled partition model. Start sends the
 * reset, its reply triggers the partition list query, and the reply to that stores the descriptors
 * and returns the state to idle. The content version is a separate exchange. The shared request
 * state ties it together: it is set before each request, and a reply that does not match it is
 * ignored.
 */
#include "kivo/filemanager/manager/Synchronisation.h"

#include "kivo/filemanager/Codes.h"

namespace Kivo::FileManager {

namespace {
constexpr int32_t kFirstResetVersion = 5;
constexpr int32_t kFirstContentVersion = 8;
}  // namespace

int32_t CSynchronisation::Start(bool uniqueNames)
{
    m_state.EndRun();
    m_state.m_partitions.Create(uniqueNames);
    m_state.StateText(3, "Instrument connected.");
    // Set before the reset is sent or faked, because the faked reply arrives inside this call and
    // OnResetSent drops it in any other state.
    m_state.m_requestState = kStateWaitReset;
    if (m_state.GetVersion() < kFirstResetVersion) {
        m_self.OnResetSent(0, "Faking OnResetSent since not supported");
        return ICommand::kSuccess;
    }
    const uint32_t result = m_state.m_client->Reset();
    if (result != 0) {
        Fail(wxString::Format("Unable to execute SendResetAsync: %s", IFileTransferClient::GetStatusText(result)));
        return ICommand::kGenericError;
    }
    return ICommand::kSuccess;
}

void CSynchronisation::OnResetSent(int32_t status)
{
    if (m_state.m_requestState != kStateWaitReset)
        return;
    if (status != 0)
        Fail("Unable to initialize protocol. Please re-connect instrument and try again.");
    m_state.m_requestState = kStateWaitPartitionList;
    const uint32_t result = m_state.m_client->QueryPartitionList();
    if (result == 0)
        return;
    // No reply will come for a query that was not sent, so the wait is given up; otherwise later
    // commands would be refused as not ready.
    m_state.m_requestState = kStateIdle;
    const wxString pattern = "Unable to execute GetPartitionListAsync: %s";
    Fail(wxString::Format(pattern, IFileTransferClient::GetStatusText(result)));
    Fail(wxString::Format(pattern, GetResultText(ICommand::kGenericError)));
}

void CSynchronisation::OnPartitionListCompleted(int32_t status, const TPartitionTable& table, uint32_t count)
{
    if (m_state.m_requestState != kStateWaitPartitionList)
        return;
    // Idle before the back channel is told, so that a listener may start a command from within
    // OnContentChanged.
    m_state.m_requestState = kStateIdle;
    CPartitionSet& partitions = m_state.m_partitions;
    partitions.SetCount(count);
    if (status != 0) {
        Fail(wxString::Format("PartitionList failed: %d", status));
    } else {
        for (uint32_t i = 0; i < partitions.GetCount(); ++i) {
            // The progress needs the block size of each partition under the same index as its
            // descriptor.
            m_state.m_progress->SetBlockFactor(int32_t(i), int32_t(table[i].m_blockSize));
            partitions.Get(int32_t(i)).SetDescriptor(table[i]);
        }
    }
    // Told after a failed list as well, since the partition count has been set in either case.
    if (m_state.m_backChannel)
        m_state.m_backChannel->OnContentChanged();
}

int32_t CSynchronisation::QueryContentVersion()
{
    const int32_t requestState = m_state.m_requestState;
    // A link that is down does not stand in the way here, unlike for the commands that demand the
    // idle state.
    if (requestState != kStateIdle && requestState != kStateLinkDown)
        return ICommand::kNotReady;
    m_state.m_requestState = kStateWaitContentVersion;
    if (m_state.GetVersion() < kFirstContentVersion) {
        // The faked version 0 is delivered before this returns, and OnContentVersion has then
        // ended the wait. The non-zero result tells the caller that nothing is pending.
        m_self.OnContentVersion(0);
        return ICommand::kUnknownError;
    }
    const uint32_t result = m_state.m_client->QueryContentVersion();
    if (result != 0) {
        // Left waiting, every later command would answer 1 until the next connection.
        m_state.m_requestState = kStateIdle;
        Fail(wxString::Format("Unable to execute GetContentVersionAsync: %s",
                              IFileTransferClient::GetStatusText(result)));
        return ICommand::kGenericError;
    }
    return ICommand::kSuccess;
}

void CSynchronisation::OnContentVersion(uint32_t version)
{
    if (m_state.m_requestState != kStateWaitContentVersion)
        return;
    m_state.m_requestState = kStateIdle;
    if (m_state.m_backChannel)
        m_state.m_backChannel->OnContentVersion(int32_t(version));
}

}  // namespace Kivo::FileManager
