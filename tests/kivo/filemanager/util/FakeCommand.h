#pragma once
// A command interface over partition models, for the utilities' tests: partitions are
// added with a name, reply flags and banks; every queueing command answers 18.

#include <memory>
#include <stdexcept>
#include <vector>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/Partition.h"

namespace FmUtilTest {

class CFakeCommand : public Kivo::FileManager::ICommandEx {
public:
    using CPartition = Kivo::FileManager::CPartition;
    using TLocations = Kivo::FileManager::TLocations;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using CLocalFileCollection = Kivo::FileManager::CLocalFileCollection;

    // A partition with the given name, reply flags set and bank labels ("Bank A", ...).
    CPartition& AddPartition(const wxString& name, std::initializer_list<int> replyFlags = {}, int banks = 2)
    {
        auto partition = std::make_unique<CPartition>();
        Kivo::FileManager::SPartitionInfo info;
        info.m_index = int32_t(m_partitions.size());
        info.m_name = name;
        info.m_bankCount = banks;
        info.m_blockSize = 1024;
        for (int i = 0; i < banks; ++i) {
            info.m_banks[size_t(i)].SetLabel(wxString::Format("Bank %c", 'A' + i));
            info.m_banks[size_t(i)].SetLocationCount(16);
        }
        for (int flag : replyFlags)
            info.m_flags[size_t(ByteOfReplyFlag(flag))] = true;
        partition->SetDescriptor(info);
        m_partitions.push_back(std::move(partition));
        return *m_partitions.back();
    }

    // A file record at the location, as the instrument lists it.
    static Kivo::Protocol::FileTransfer::CFile MakeFile(const SFileLocation& at, const wxString& name, int32_t crc = 0,
                                                        int64_t timeMs = 0)
    {
        Kivo::Protocol::FileTransfer::CFile file(at, name, crc, 1000, Kivo::FileStream::CTag("vsmp"), timeMs, 0, 300,
                                                 1, 0);
        return file;
    }

    int32_t m_reportedCount = -1;  // -1: the number of partitions added

    // Reply flags 0 to 7 are bytes 0 to 7, 8 to 12 bytes 9 to 13.
    static int ByteOfReplyFlag(int flag) { return flag <= 7 ? flag : flag + 1; }

    int32_t AddCallback(int32_t, Kivo::FileManager::ICallback*) override { return kNotAllowed; }
    int32_t DownloadFiles(const SFileLocation&, const CLocalFileCollection&, int32_t) override { return kNotAllowed; }
    int32_t Download(const Kivo::FileManager::SDownloadDestination&, const CLocalFileCollection&, int32_t) override
    {
        return kNotAllowed;
    }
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
    int32_t SetDependency(const SFileLocation&, const Kivo::FileManager::TDepSpecs&) override { return kNotAllowed; }
    int32_t GetPartitionState(int32_t) override { return kNotAllowed; }
    wxString GetResultText(int32_t) override { return {}; }
    int32_t SetFocus(const SFileLocation&) override { return kNotAllowed; }
    int32_t GetFocus(int32_t) override { return kNotAllowed; }
    wxString GetErrorText() override { return {}; }

    bool IsAvailable() override { return true; }
    int32_t GetPartitionCount() override
    {
        return m_reportedCount >= 0 ? m_reportedCount : int32_t(m_partitions.size());
    }
    wxString GetSubFolderName(int32_t, int32_t, int32_t) override { return {}; }
    wxString GetUploadFolder() override { return m_uploadFolder; }
    void SetUploadFolder(const wxString& folder) override { m_uploadFolder = folder; }
    CPartition& GetPartition(int32_t partition) override { return *m_partitions.at(size_t(partition)); }
    const CPartition& GetPartitionConst(int32_t partition) override { return *m_partitions.at(size_t(partition)); }
    int32_t RefreshPartitionStates() override { return kNotAllowed; }
    bool HasProgress(int32_t) override { return false; }
    bool IsUpdating() override { return false; }
    bool BeginUpdate() override { return false; }
    bool EndUpdate() override { return false; }
    bool CancelUpdate() override { return true; }
    bool CheckFileExtensions(int32_t, const CLocalFileCollection&, wxString&) override { return false; }
    int32_t DownloadBank(const CLocalFileCollection&, int32_t, int32_t) override { return kNotAllowed; }

    wxString m_uploadFolder = "/uploads";

private:
    std::vector<std::unique_ptr<CPartition>> m_partitions;
};

}  // namespace FmUtilTest
