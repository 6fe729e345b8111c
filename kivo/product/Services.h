#pragma once
// What the model catalogue needs of its neighbours (file manager, protocol
// manager, sample codec), as small interfaces. The higher layers implement
// them and install the process-wide services at start-up; tests install fakes.
// All of them are used on the GUI thread.

#include <array>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "kivo/filestream/Tag.h"

namespace Kivo::Product {

// An instrument file of a partition listing, as the content checks see it.
class IInstrumentFile {
public:
    virtual ~IInstrumentFile() = default;
    virtual Kivo::FileStream::CTag GetType() const = 0;
    // Format version; all bits set when the instrument reports none.
    virtual uint32_t GetVersion() const = 0;
    // 0 good, 2 broken, 3 and 4 unsupported format, other values broken otherwise.
    virtual int32_t GetStatus() const = 0;
    virtual void SetStatus(int32_t status) = 0;
};

// The file manager's model of one instrument partition, as the checks see it.
class IPartitionFiles {
public:
    virtual ~IPartitionFiles() = default;
    // The file count of the partition's usage record.
    virtual uint32_t GetFileCount() const = 0;
    // The partition's files in location order.
    virtual size_t GetListedFileCount() const = 0;
    virtual IInstrumentFile& GetListedFile(size_t index) const = 0;
};

// The bank table of a partition descriptor, which a post-info hook may change.
class IPartitionDescriptor {
public:
    virtual ~IPartitionDescriptor() = default;
    virtual uint32_t GetBankCount() const = 0;  // at most 32
    virtual wxString GetBankLabel(uint32_t bank) const = 0;
    virtual void SetBankLabel(uint32_t bank, const wxString& label) = 0;
};

// Called by a file-manager partition each time it has stored a new descriptor.
class IPostInfoHook {
public:
    virtual ~IPostInfoHook() = default;
    virtual void OnPartitionInfo(IPartitionDescriptor& descriptor) = 0;
};

// The instrument's partition list as the file manager holds it.
class IPartitionList {
public:
    virtual ~IPartitionList() = default;
    virtual int32_t GetPartitionCount() const = 0;  // at most 32
    virtual wxString GetPartitionName(int32_t index) const = 0;
    // Attaches a hook to partition index (null detaches); the partition does not own it.
    virtual void SetPostInfoHook(int32_t index, IPostInfoHook* hook) const = 0;
};

// The three flags of an instrument partition descriptor that the view record copies.
struct SDescriptorFlags {
    bool m_first = false;
    bool m_second = false;
    bool m_third = false;
};

// What a peek of a sample file's header sections found.
struct SSampleFilePeek {
    int32_t m_format = 0;  // 1 to 4; 0 when not a recognised sample file
    bool m_factoryLibrary = false;
};

class ISampleFilePeek {
public:
    virtual ~ISampleFilePeek() = default;
    // False when the file could not be read as a sample file.
    virtual bool Peek(const wxString& path, SSampleFilePeek& out) = 0;
};

// Local-file services of the file manager and its features.
class ILocalFileServices {
public:
    virtual ~ILocalFileServices() = default;
    // Bank and location from the file's header (read with the current converter).
    virtual bool ReadBankLocation(const wxString& path, int32_t& bank, int32_t& location) = 0;
    // The byte at offset 24 of the file's package header; false for plain or unreadable files.
    virtual bool GetPackageMainType(const wxString& path, int32_t& mainType) = 0;
    // Rewrites bank and location in the file's header; 0 done or unchanged.
    virtual int32_t SetLocalFileLocation(const wxString& path, int32_t bank, int32_t location) = 0;
    // Renames files with non-standard characters in folder/subFolder, recursively.
    virtual bool SanitizeFileNames(const wxString& folder, const wxString& subFolder) = 0;
    // The files of a folder (recursive: sub-folders too), junk files dropped, in order.
    virtual std::vector<wxString> CollectFiles(const wxString& folder, bool recursive) = 0;
    // Loads a backup meta document; false unless it is valid.
    virtual bool LoadBackupMeta(const wxString& path, std::array<uint32_t, 8>& values) = 0;
};

// Services of the registry (kivo/app/Services.h); without an installed one, a stand-in
// answers failure.
void SetSampleFilePeek(ISampleFilePeek* peek);
ISampleFilePeek& GetSampleFilePeek();
void SetLocalFileServices(ILocalFileServices* services);
ILocalFileServices& GetLocalFileServices();

}  // namespace Kivo::Product
