#pragma once
// A command interface over partition models, for the utilities' tests: partitions are
// added with a name, reply flags and banks; every queueing command answers 18.

#include <functional>
#include <initializer_list>

#include "kivo/filemanager/util/ModelsOnlyCommand.h"

namespace FmUtilTest {

class CFakeCommand : public Kivo::FileManager::Util::CModelsOnlyCommand {
public:
    using CPartition = Kivo::FileManager::CPartition;
    using CLocalFileCollection = Kivo::FileManager::CLocalFileCollection;

    CFakeCommand() { SetUploadFolder("/uploads"); }

    // A partition with the given name, reply flags set and bank labels ("Bank A", ...).
    CPartition& AddPartition(const wxString& name, std::initializer_list<int> replyFlags = {}, int banks = 2)
    {
        Kivo::FileManager::SPartitionInfo info;
        info.m_name = name;
        info.m_bankCount = banks;
        info.m_blockSize = 1024;
        for (int i = 0; i < banks; ++i) {
            info.m_banks[size_t(i)].SetLabel(wxString::Format("Bank %c", 'A' + i));
            info.m_banks[size_t(i)].SetLocationCount(16);
        }
        for (int flag : replyFlags)
            info.m_flags[size_t(ByteOfReplyFlag(flag))] = true;
        return CModelsOnlyCommand::AddPartition(info);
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
    // Answers Delete; null: refused like every queueing command.
    std::function<int32_t(const Kivo::FileManager::TLocations&)> m_onDelete;

    int32_t Delete(const Kivo::FileManager::TLocations& locations) override
    {
        return m_onDelete ? m_onDelete(locations) : CModelsOnlyCommand::Delete(locations);
    }

    // Reply flags 0 to 7 are bytes 0 to 7, 8 to 12 bytes 9 to 13.
    static int ByteOfReplyFlag(int flag) { return flag <= 7 ? flag : flag + 1; }

    wxString GetResultText(int32_t) override { return {}; }
    bool IsAvailable() override { return true; }
    int32_t GetPartitionCount() override
    {
        return m_reportedCount >= 0 ? m_reportedCount : CModelsOnlyCommand::GetPartitionCount();
    }
    wxString GetSubFolderName(int32_t, int32_t, int32_t) override { return {}; }
    bool HasProgress(int32_t) override { return false; }
    bool CheckFileExtensions(int32_t, const CLocalFileCollection&, wxString&) override { return false; }
};

}  // namespace FmUtilTest
