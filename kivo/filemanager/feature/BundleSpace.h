#pragma once
// The bundle's entries against the instrument's partitions: the partition folder of an
// entry, partitions by name, allocated sizes, whether a file is already there, and the
// per-partition sums that judge whether a bundle fits. A banked partition (one whose
// usage is counted in locations) counts 1 per file; any other counts allocated bytes.
// GUI thread.

#include <cstdint>
#include <map>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/BundleContent.h"

namespace Kivo::SoundLibrary {
class CSoundLibrary;
}
namespace Kivo::FileManager::Util {
class CRestore;
}

namespace Kivo::FileManager::Feature {

class CPartitionAmounts {
public:
    using TMap = std::map<wxString, uint64_t>;
    // Creates the name's entry at 0 first.
    void Add(const wxString& name, uint64_t amount) { m_amounts[name] += amount; }
    const TMap& Get() const { return m_amounts; }
    uint64_t GetAmount(const wxString& name) const
    {
        const auto it = m_amounts.find(name);
        return it == m_amounts.end() ? 0 : it->second;
    }

private:
    TMap m_amounts;
};

// What the required-space sum asks of the library and of the size estimates.
class IBundleSpaceLookup {
public:
    virtual ~IBundleSpaceLookup() = default;
    // The library's URL for a sound name (no folder, no extension); empty when unknown.
    virtual wxString GetFileUrl(const wxString& name) = 0;
    virtual bool IsOnInstrument(const wxString& url) = 0;
    // Bytes the file takes on the instrument; -1 when unknown.
    virtual int64_t GetLocalFileSize(const wxString& path) = 0;
    virtual int64_t GetLibraryFileSize(const wxString& nameWithExtension) = 0;
};

// The program's look-up: the restore helper's sizes and the given library.
class CRestoreSpaceLookup : public IBundleSpaceLookup {
public:
    CRestoreSpaceLookup(Util::CRestore& restore, Kivo::SoundLibrary::CSoundLibrary* library)
        : m_restore(restore), m_library(library)
    {
    }
    wxString GetFileUrl(const wxString& name) override;
    bool IsOnInstrument(const wxString& url) override;
    int64_t GetLocalFileSize(const wxString& path) override;
    int64_t GetLibraryFileSize(const wxString& nameWithExtension) override;

private:
    Util::CRestore& m_restore;
    Kivo::SoundLibrary::CSoundLibrary* m_library;  // may be null: nothing is known
};

// The first folder of an entry path; empty for a path without folder.
wxString GetEntryPartitionName(const wxString& entryPath);
// The first partition with that exact name, else one shared default partition ("Undefined",
// no banks, allocation unit 0).
const CPartition& FindPartitionByName(ICommandEx& command, const wxString& name);
bool FindPartitionIndex(ICommandEx& command, const wxString& entryPath, int32_t& index);
// ceil((bytes + overhead) / unit) * unit; 0 for a unit of 0.
uint64_t AllocatedSize(const CPartition& partition, uint64_t bytes);
bool IsBanked(const CPartition& partition);
// The allocated size of the local file's metadata size; false with its open error.
bool GetAllocatedSize(CLocalFileRef file, const CPartition& partition, uint64_t& size, wxString& error);
// Whether a file of the local file's name is on the partition; differs (when given) tells
// whether content or times differ. False when the comparison could not be made.
bool IsOnPartition(const CPartition& partition, CLocalFileRef file, bool* differs = nullptr);

// Per partition folder, what the entries need: 0 for a file already there, 1 on a banked
// partition, else its allocated size. False with the text, or without one when the library
// has no download for a dependency the bundle lacks; sums added so far stay.
bool ComputeRequiredSpace(IBundleSpaceLookup& lookup, const CBundleContent& content, ICommandEx& command,
                          CPartitionAmounts& amounts, wxString& error);
// The same through the restore helper and the process-wide sound library.
bool ComputeRequiredSpace(Util::CRestore& restore, const CBundleContent& content, ICommandEx& command,
                          CPartitionAmounts& amounts, wxString& error);
// Per partition, what the entries' instrument files take now.
void ComputeCurrentSpace(const CBundleContent& content, ICommandEx& command, CPartitionAmounts& amounts);

}  // namespace Kivo::FileManager::Feature
