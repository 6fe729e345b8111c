#pragma once
// A command interface over partition models alone, with no instrument behind it: the
// models answer as they were added, and every queueing or refreshing command is refused
// with kNotAllowed. For checks run outside a connection.

#include <memory>
#include <vector>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/Partition.h"

namespace Kivo::FileManager::Util {

class CModelsOnlyCommand : public ICommandEx {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    // A model described by info; its index becomes the next partition's.
    CPartition& AddPartition(SPartitionInfo info);

    int32_t AddCallback(int32_t, ICallback*) override { return kNotAllowed; }
    int32_t DownloadFiles(const SFileLocation&, const CLocalFileCollection&, int32_t) override { return kNotAllowed; }
    int32_t Download(const SDownloadDestination&, const CLocalFileCollection&, int32_t) override { return kNotAllowed; }
    int32_t Upload(const TLocations&, int32_t, const wxString&) override { return kNotAllowed; }
    int32_t UploadStream(const SFileLocation&, Kivo::Stream::IOutput*) override { return kNotAllowed; }
    int32_t Delete(const TLocations&) override { return kNotAllowed; }
    int32_t Swap(const TLocations&, const TLocations&) override { return kNotAllowed; }
    int32_t Move(const TLocations&, const TLocations&) override { return kNotAllowed; }
    int32_t Copy(const TLocations&, const TLocations&) override { return kNotAllowed; }
    int32_t SetFileProps(int32_t, const TLocations&, const wxArrayString&, const std::vector<int32_t>&) override
    {
        return kNotAllowed;
    }
    int32_t Convert(const TLocations&) override { return kNotAllowed; }
    int32_t Erase(int32_t) override { return kNotAllowed; }
    int32_t Format(int32_t) override { return kNotAllowed; }
    int32_t GetDependency(const TLocations&) override { return kNotAllowed; }
    int32_t SetDependency(const SFileLocation&, const TDepSpecs&) override { return kNotAllowed; }
    int32_t GetPartitionState(int32_t) override { return kNotAllowed; }
    // The shared text of the code.
    wxString GetResultText(int32_t code) override;
    int32_t SetFocus(const SFileLocation&) override { return kNotAllowed; }
    int32_t GetFocus(int32_t) override { return kNotAllowed; }
    wxString GetErrorText() override { return wxString(); }
    // No instrument.
    bool IsAvailable() override { return false; }
    int32_t GetPartitionCount() override { return int32_t(m_partitions.size()); }
    wxString GetSubFolderName(int32_t, int32_t, int32_t) override { return "GetSubFolderNameError"; }
    wxString GetUploadFolder() override { return m_uploadFolder; }
    void SetUploadFolder(const wxString& folder) override { m_uploadFolder = folder; }
    CPartition& GetPartition(int32_t partition) override { return *m_partitions.at(size_t(partition)); }
    const CPartition& GetPartitionConst(int32_t partition) override { return *m_partitions.at(size_t(partition)); }
    int32_t RefreshPartitionStates() override { return kNotAllowed; }
    // As for the oldest file-transfer version.
    bool HasProgress(int32_t command) override;
    bool IsUpdating() override { return false; }
    bool BeginUpdate() override { return false; }
    bool EndUpdate() override { return false; }
    bool CancelUpdate() override { return true; }
    // The utilities' extension check against the models.
    bool CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text) override;
    int32_t DownloadBank(const CLocalFileCollection&, int32_t, int32_t) override { return kNotAllowed; }

private:
    std::vector<std::unique_ptr<CPartition>> m_partitions;
    wxString m_uploadFolder;
};

}  // namespace Kivo::FileManager::Util
