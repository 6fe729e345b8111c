/*
 * Forwards the questions of the transfer link to the protocol manager, which must outlive the link
 * because only a reference is held.
 */
#include "src/framework/instrument/TransferLink.h"

#include "kivo/protocolmanager/Manager.h"

bool CManagerLink::IsIdle() const { return m_manager.IsIdle(); }

int32_t CManagerLink::CheckDownloadSpace(const Kivo::FileManager::CLocalFileRef& file,
                                         const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t replace,
                                         int32_t& missingBlocks)
{
    // Only the block count of the shortage is passed on, and it is written whatever the result, so
    // callers decide by the returned code.
    Kivo::ProtocolManager::SSpaceShortage shortage;
    const int32_t result = m_manager.CheckFreeSpace(file, location, replace, shortage);
    missingBlocks = shortage.m_missingBlocks;
    return result;
}

wxString CManagerLink::GetPartitionName(int32_t partition) { return m_manager.GetPartitionName(partition); }

int32_t CManagerLink::GetFileTransferVersion() const { return m_manager.GetFileTransferVersion(); }

// The manager is itself the command interface, so the returned reference does not depend on the
// link's lifetime.
Kivo::FileManager::ICommandEx& CManagerLink::GetCommand() { return m_manager; }
