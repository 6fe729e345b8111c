#pragma once
// What the instrument actions need of the protocol manager, behind a narrow interface so
// that tests can make an idle manager look busy. CManagerLink is the real one. GUI thread.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager {
class ICommandEx;
}
namespace Kivo::ProtocolManager {
class CManager;
}

class ITransferLink {
public:
    virtual ~ITransferLink() = default;
    virtual bool IsIdle() const = 0;
    // 0 when the file fits at location; otherwise a file-manager result code, with the
    // number of blocks missing in missingBlocks.
    virtual int32_t CheckDownloadSpace(const Kivo::FileManager::CLocalFileRef& file,
                                       const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t replace,
                                       int32_t& missingBlocks) = 0;
    virtual wxString GetPartitionName(int32_t partition) = 0;
    virtual int32_t GetFileTransferVersion() const = 0;
    virtual Kivo::FileManager::ICommandEx& GetCommand() = 0;
};

class CManagerLink : public ITransferLink {
public:
    explicit CManagerLink(Kivo::ProtocolManager::CManager& manager) : m_manager(manager) {}
    bool IsIdle() const override;
    int32_t CheckDownloadSpace(const Kivo::FileManager::CLocalFileRef& file,
                               const Kivo::Protocol::FileTransfer::SFileLocation& location, int32_t replace,
                               int32_t& missingBlocks) override;
    wxString GetPartitionName(int32_t partition) override;
    int32_t GetFileTransferVersion() const override;
    Kivo::FileManager::ICommandEx& GetCommand() override;

private:
    Kivo::ProtocolManager::CManager& m_manager;
};
