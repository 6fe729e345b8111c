/*
 * Adapts the protocol library's file-transfer client to the abstract interface the file manager
 * calls. The adapter owns one CFileTransfer bound to a port and a listener; each call is forwarded
 * to it, and a request's status code comes back unchanged. The adapter class is hidden in an
 * unnamed namespace, so the factory at the end is the way to get one.
 */
#include "kivo/filemanager/manager/FileTransferClient.h"

#include "kivo/protocol/filetransfer/FileTransfer.h"

namespace Kivo::FileManager {

using Kivo::Protocol::FileTransfer::CFileTransfer;

// Static on the interface, so a status can be turned into text without a client object at hand.
wxString IFileTransferClient::GetStatusText(uint32_t result)
{
    return CFileTransfer::GetStatusText(result);
}

namespace {

class CPortClient final : public IFileTransferClient {
public:
    // The listener is handed on as a raw pointer and replies arrive through it after the request
    // calls have returned, so it has to outlive this object.
    CPortClient(Tumo::Port::CPortBase& port, Kivo::Protocol::FileTransfer::IFileTransfer& listener)
        : m_client(port, &listener)
    {
    }

    uint32_t Begin(uint32_t partition) override { return m_client.Begin(partition); }
    uint32_t End(uint32_t partition) override { return m_client.End(partition); }
    uint32_t Reset() override { return m_client.Reset(); }
    uint32_t QueryContentVersion() override { return m_client.QueryContentVersion(); }
    uint32_t QueryPartitionList() override { return m_client.QueryPartitionList(); }
    uint32_t QueryPartitionState(uint32_t partition) override { return m_client.QueryPartitionState(partition); }
    uint32_t QueryPartitionStateAndFileList(uint32_t partition) override
    {
        return m_client.QueryPartitionStateAndFileList(partition);
    }
    // A result of 0 means only that the request went out. The queue executor keeps both arguments
    // beyond this call: the record is its member and the stream comes from the current step's
    // local file.
    uint32_t Download(const CFile& file, Kivo::Stream::IInput& source) override
    {
        return m_client.Download(file, source);
    }
    uint32_t Upload(const SFileLocation& location, CFile& file, Kivo::Stream::IOutput& sink) override
    {
        return m_client.Upload(location, file, sink);
    }
    uint32_t Delete(const SFileLocation& location) override { return m_client.Delete(location); }
    uint32_t Convert(const SFileLocation& location) override { return m_client.Convert(location); }
    // The client tells the two erasures apart by name: Erase takes a block count, while Format,
    // used by EraseAll, takes the partition alone.
    uint32_t EraseBlocks(uint32_t partition, uint32_t blocks) override { return m_client.Erase(partition, blocks); }
    uint32_t EraseAll(uint32_t partition) override { return m_client.Format(partition); }
    uint32_t Swap(const SFileLocation& first, const SFileLocation& second) override
    {
        return m_client.Swap(first, second);
    }
    uint32_t Move(const SFileLocation& source, const SFileLocation& destination) override
    {
        return m_client.Move(source, destination);
    }
    uint32_t Copy(const SFileLocation& source, const SFileLocation& destination) override
    {
        return m_client.Copy(source, destination);
    }
    uint32_t Rename(const SFileLocation& location, const wxString& name) override
    {
        return m_client.Rename(location, name);
    }
    uint32_t SetCategory(const SFileLocation& location, int32_t category) override
    {
        return m_client.SetCategory(location, category);
    }
    uint32_t SetFocus(const SFileLocation& location) override { return m_client.SetFocus(location); }
    uint32_t GetFocus(uint32_t partition) override { return m_client.GetFocus(partition); }
    uint32_t GetDependency(const SFileLocation& location) override { return m_client.GetDependency(location); }
    uint32_t SetDependency(const SFileLocation& location, const TDepList& dependencies) override
    {
        return m_client.SetDependency(location, dependencies);
    }
    uint32_t GetFileInfo(const SFileLocation& location) override { return m_client.GetFileInfo(location); }
    uint32_t InvalidateEnable(uint32_t partition, int32_t enable) override
    {
        return m_client.InvalidateEnable(partition, enable);
    }
    // The queue executor calls this before it starts a recovery run. A request still outstanding
    // would otherwise make the first recovery step come back with 3.
    void CancelRequest() override { m_client.ClearError(); }
    bool IsConnected() const override { return m_client.IsConnected(); }
    int32_t GetVersion() const override { return m_client.GetVersion(); }
    void SetVersion(int32_t version) override { m_client.SetVersion(version); }

private:
    CFileTransfer m_client;
};

}  // namespace

// The caller owns the client through the interface, whose virtual destructor lets it be deleted
// without knowing the hidden class.
std::unique_ptr<IFileTransferClient> CreateFileTransferClient(Tumo::Port::CPortBase& port,
                                                              Kivo::Protocol::FileTransfer::IFileTransfer& listener)
{
    return std::make_unique<CPortClient>(port, listener);
}

}  // namespace Kivo::FileManager
