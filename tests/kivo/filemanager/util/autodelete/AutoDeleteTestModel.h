#pragma once
// The utilities' test instrument with helpers for the auto delete tests: sound files of a
// chosen size, programs that use them by name, room in allocation units, and a suggested
// file list whose library knows the names the test lists.

#include <cstring>
#include <memory>
#include <set>

#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/autodelete/SuggestedFileList.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tumo/NameHash.h"

namespace AutoDeleteTest {

inline constexpr int64_t kKiB = 1024;

using Kivo::FileManager::CPartition;
using Kivo::FileManager::Util::CSuggestedFileList;
using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

class CModel : public FmUtilTest::CUtilModel {
public:
    CModel()
    {
        // Room is counted in bytes on the sound partitions.
        for (int32_t p : {FmUtilTest::kPiano, FmUtilTest::kSampLib})
            m_command.GetPartition(p).GetBanks().m_flags[Kivo::FileManager::SPartitionInfo::kByteCountedInFiles] = false;
    }

    CPartition& Partition(int32_t index) { return m_command.GetPartition(index); }

    // Free, deleted and used allocation units.
    void SetRoom(int32_t partition, int32_t freeUnits, int32_t deletedUnits = 0, int32_t usedUnits = 0)
    {
        auto& usage = Partition(partition).GetUsage();
        usage.m_freeBlocks = freeUnits;
        usage.m_deletedBlocks = deletedUnits;
        usage.m_usedBlocks = usedUnits;
    }

    void Sound(const SFileLocation& at, const wxString& name, int32_t size)
    {
        CFile file = FmUtilTest::CFakeCommand::MakeFile(at, name);
        file.SetSize(size);
        Partition(at.m_partition).AddFile(file);
    }

    // A file with a read dependency list naming each sound of its partition.
    void User(const SFileLocation& at, const wxString& name, std::initializer_list<std::pair<int32_t, const char*>> uses)
    {
        CFile file = FmUtilTest::CFakeCommand::MakeFile(at, name);
        Kivo::Protocol::FileTransfer::TDepList deps;
        for (const auto& [partition, sound] : uses) {
            Kivo::Protocol::FileTransfer::SDepSpec spec;
            spec.m_state = Kivo::FileManager::Util::kDepNamed;
            spec.m_partition = partition;
            spec.m_mode = Kivo::FileManager::Util::kDepByName;
            spec.SetName(sound, uint32_t(std::strlen(sound)));
            spec.m_reserved = int32_t(Tumo::MurmurHash2(sound));
            deps.push_back(spec);
        }
        file.SetDependencies(deps);
        file.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        Partition(at.m_partition).AddFile(file);
    }

    const CFile* FileAt(const SFileLocation& at)
    {
        CFile* file = nullptr;
        Partition(at.m_partition).GetFileAtLocation(at, file);
        return file;
    }

    // Names the library can deliver again.
    std::unique_ptr<CSuggestedFileList> MakeList(std::set<wxString> inLibrary = {})
    {
        return std::make_unique<CSuggestedFileList>(
            [inLibrary](const wxString& name) { return inLibrary.count(name) > 0; });
    }
};

// Names of the suggested files in order.
inline std::vector<wxString> Names(const CSuggestedFileList& list)
{
    std::vector<wxString> names;
    for (const auto& entry : list.GetEntries())
        names.push_back(entry.m_file->GetName());
    return names;
}

}  // namespace AutoDeleteTest
