#pragma once
// The host's model of one instrument partition: the descriptor the instrument reported,
// its usage in allocation blocks, and every file, found by location and by name. The file
// manager applies each completed request to it, so views and features read a model that
// follows the instrument without asking it again. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/records/PartitionInfo.h"
#include "kivo/product/Services.h"
#include "kivo/protocol/filetransfer/records/FileMap.h"

namespace Kivo::FileManager {

class CPartition {
public:
    using CFile = Kivo::Protocol::FileTransfer::CFile;
    using CFileMap = Kivo::Protocol::FileTransfer::CFileMap;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;
    using TDepList = Kivo::Protocol::FileTransfer::TDepList;
    using const_iterator = CFileMap::const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CPartition();
    // The snapshot: flags, descriptor, usage, Begin count, unique-names rule and hook are
    // copied, every file is copied into a map and name index of its own.
    CPartition(const CPartition& other);
    CPartition& operator=(const CPartition&) = delete;
    ~CPartition();

    // Stores the descriptor, then lets the hook (if any) change it in place.
    void SetDescriptor(const SPartitionInfo& info);
    const SPartitionInfo& GetDescriptor() const { return m_descriptor; }
    wxString GetName() const { return m_descriptor.m_name; }
    SPartitionInfo& GetBanks() { return m_descriptor; }
    const SPartitionInfo& GetBanks() const { return m_descriptor; }
    SPartitionUsage& GetUsage() { return m_descriptor.m_usage; }
    const SPartitionUsage& GetUsage() const { return m_descriptor.m_usage; }

    // Stores a copy. A file already at that location is deleted first, with its name;
    // with unique names, an older file of the same name is deleted too.
    void AddFile(const CFile& file);
    void SetFiles(const CFileMap& files);
    void ClearFiles();
    // 0 and the file, or 1.
    int32_t GetFileAtLocation(const SFileLocation& location, CFile*& file) const;
    // 0 and the file (the lowest location of that name when names may repeat), or 1.
    int32_t GetFile(const wxString& name, CFile*& file, bool ignoreCase) const;
    // 0, or 2 when the location is empty.
    int32_t DeleteFile(const SFileLocation& location);
    int32_t ReplaceFile(const CFile& file, bool add);
    // 1 when from is empty; a file at to is deleted first.
    int32_t MoveFile(const SFileLocation& from, const SFileLocation& to);
    int32_t SwapFiles(const SFileLocation& a, const SFileLocation& b);
    int32_t RenameFile(const SFileLocation& location, const wxString& name);
    int32_t SetFileCategory(const SFileLocation& location, int32_t category);
    int32_t SetFileDependencies(const SFileLocation& location, int32_t validity, const TDepList& dependencies);

    const_iterator FilesBegin() const { return m_files.begin(); }
    const_iterator FilesEnd() const { return m_files.end(); }
    const_reverse_iterator FilesReverseBegin() const { return const_reverse_iterator(m_files.end()); }
    const_reverse_iterator FilesReverseEnd() const { return const_reverse_iterator(m_files.begin()); }
    size_t GetFileCount() const { return m_files.GetCount(); }
    const CFileMap& GetFileMap() const { return m_files; }

    // Usage-keeping mutations; n is a number of blocks.
    int32_t AddFileUsage(const CFile& file, int32_t blocks);
    int32_t DeleteFileAndFree(const SFileLocation& location, int32_t blocks);
    // As DeleteFileAndFree, but with deferred freeing the blocks become deleted blocks.
    int32_t DeleteFileUsage(const SFileLocation& location, int32_t blocks);
    void ReleaseDeleted(int32_t blocks);
    void AddErased(int32_t blocks);

    bool IsValid() const { return m_valid; }
    void SetValid(bool value) { m_valid = value; }
    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool value) { m_dirty = value; }
    bool IsSynchronised() const { return m_synchronised; }
    void SetSynchronised(bool value) { m_synchronised = value; }
    bool IsWatched() const { return m_watched; }
    void SetWatched(bool value) { m_watched = value; }
    bool IsFileListStale() const { return m_fileListStale; }
    void MarkFileListStale()
    {
        m_fileListStale = true;
        m_synchronised = false;
    }
    void ClearFileListStale() { m_fileListStale = false; }
    // Asks the views to read the partition again when they next show it.
    bool GetRefreshFlag() const { return m_refresh; }
    void SetRefreshFlag(bool value) { m_refresh = value; }
    bool IsBankMode() const { return m_bankMode; }
    void SetBankMode(bool value) { m_bankMode = value; }
    bool IsInvalidateEnabled() const { return m_invalidateEnabled; }
    void SetInvalidateEnabled(bool value) { m_invalidateEnabled = value; }
    int32_t GetBeginCount() const { return m_beginCount; }
    void SetBeginCount(int32_t count) { m_beginCount = count; }
    bool HasNameIndex() const { return !m_descriptor.HasDuplicateNames(); }
    bool GetUniqueNames() const { return m_uniqueNames; }
    void SetUniqueNames(bool value) { m_uniqueNames = value; }
    void SetPostInfoHook(Kivo::Product::IPostInfoHook* hook) { m_postInfoHook = hook; }
    Kivo::Product::IPostInfoHook* GetPostInfoHook() const { return m_postInfoHook; }

private:
    void IndexName(CFile* file);
    void UnindexFile(const CFile* file);
    void Rekey(CFile* file, const SFileLocation& to);

    bool m_valid = false;
    bool m_dirty = false;
    bool m_synchronised = false;
    bool m_watched = false;
    bool m_fileListStale = false;
    bool m_bankMode = false;
    bool m_refresh = false;
    bool m_invalidateEnabled = false;
    SPartitionInfo m_descriptor;
    CFileMap m_files;
    // Not owning; kept only while names are unique in the partition.
    std::map<wxString, CFile*> m_namesIndex;
    int32_t m_beginCount = 0;
    bool m_uniqueNames = false;
    Kivo::Product::IPostInfoHook* m_postInfoHook = nullptr;
};

// The partition's files as the catalogue's content checks read them: the usage's file
// count and the files in location order, each with its type, version and status. Built
// over the partition as it is; rebuild it after the file set changes.
class CPartitionFiles final : public Kivo::Product::IPartitionFiles {
public:
    explicit CPartitionFiles(const CPartition& partition);
    uint32_t GetFileCount() const override;
    size_t GetListedFileCount() const override { return m_files.size(); }
    // The file at index; index must be below GetListedFileCount().
    Kivo::Product::IInstrumentFile& GetListedFile(size_t index) const override;

private:
    class CInstrumentFile final : public Kivo::Product::IInstrumentFile {
    public:
        explicit CInstrumentFile(Kivo::Protocol::FileTransfer::CFile& file) : m_file(file) {}
        Kivo::FileStream::CTag GetType() const override { return m_file.GetType(); }
        uint32_t GetVersion() const override { return static_cast<uint32_t>(m_file.GetVersion()); }
        int32_t GetStatus() const override { return m_file.GetStatus(); }
        void SetStatus(int32_t status) override { m_file.SetStatus(status); }

    private:
        Kivo::Protocol::FileTransfer::CFile& m_file;
    };

    const CPartition& m_partition;
    std::vector<std::unique_ptr<CInstrumentFile>> m_files;
};

}  // namespace Kivo::FileManager
