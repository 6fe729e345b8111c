#pragma once
// The operations the file manager calls on the file-transfer client. The program builds
// the real client on the port; tests put a scripted fake in its place. Every request
// answers 0 when sent, 3 while another is outstanding and 4 for a partition that is not
// the one opened by Begin; replies come back through the IFileTransfer listener given
// when the client was made. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filestream/Stream.h"
#include "kivo/protocol/filetransfer/IFileTransfer.h"

namespace Tumo::Port {
class CPortBase;
}

namespace Kivo::FileManager {

class IFileTransferClient {
public:
    using CFile = Kivo::Protocol::FileTransfer::CFile;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using TDepList = Kivo::Protocol::FileTransfer::TDepList;

    virtual uint32_t Begin(uint32_t partition) = 0;
    virtual uint32_t End(uint32_t partition) = 0;
    virtual uint32_t Reset() = 0;
    virtual uint32_t QueryContentVersion() = 0;
    virtual uint32_t QueryPartitionList() = 0;
    virtual uint32_t QueryPartitionState(uint32_t partition) = 0;
    virtual uint32_t QueryPartitionStateAndFileList(uint32_t partition) = 0;
    virtual uint32_t Download(const CFile& file, Kivo::Stream::IInput& source) = 0;
    virtual uint32_t Upload(const SFileLocation& location, CFile& file, Kivo::Stream::IOutput& sink) = 0;
    virtual uint32_t Delete(const SFileLocation& location) = 0;
    virtual uint32_t Convert(const SFileLocation& location) = 0;
    virtual uint32_t EraseBlocks(uint32_t partition, uint32_t blocks) = 0;
    virtual uint32_t EraseAll(uint32_t partition) = 0;
    virtual uint32_t Swap(const SFileLocation& first, const SFileLocation& second) = 0;
    virtual uint32_t Move(const SFileLocation& source, const SFileLocation& destination) = 0;
    virtual uint32_t Copy(const SFileLocation& source, const SFileLocation& destination) = 0;
    virtual uint32_t Rename(const SFileLocation& location, const wxString& name) = 0;
    virtual uint32_t SetCategory(const SFileLocation& location, int32_t category) = 0;
    virtual uint32_t SetFocus(const SFileLocation& location) = 0;
    virtual uint32_t GetFocus(uint32_t partition) = 0;
    virtual uint32_t GetDependency(const SFileLocation& location) = 0;
    virtual uint32_t SetDependency(const SFileLocation& location, const TDepList& dependencies) = 0;
    virtual uint32_t GetFileInfo(const SFileLocation& location) = 0;
    virtual uint32_t InvalidateEnable(uint32_t partition, int32_t enable) = 0;
    // Stops the reply timer and returns the client to idle.
    virtual void CancelRequest() = 0;
    // Whether the port's stream is open.
    virtual bool IsConnected() const = 0;
    // The negotiated file-transfer protocol version.
    virtual int32_t GetVersion() const = 0;
    virtual void SetVersion(int32_t version) = 0;
    virtual ~IFileTransferClient() = default;

    // "Success", "Error", "Busy", "Partition error", else "Unknown error".
    static wxString GetStatusText(uint32_t result);
};

// The real client on the port, reporting to listener.
std::unique_ptr<IFileTransferClient> CreateFileTransferClient(Tumo::Port::CPortBase& port,
                                                              Kivo::Protocol::FileTransfer::IFileTransfer& listener);

}  // namespace Kivo::FileManager
